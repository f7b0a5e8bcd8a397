#include "platform/file_names.h"

#include <dirent.h>
#include <sys/stat.h>

#include <memory>
#include <optional>

namespace korvel {

namespace {

char foldAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

struct DirCloser {
  void operator()(DIR* d) const { closedir(d); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

bool exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// The entry of `dir` (a prefix of a path, "" for the current directory) equal to `name` without
// regard to case; none when the directory cannot be read or holds no such entry.
std::optional<std::string> findIgnoringCase(const std::string& dir, std::string_view name) {
  DirHandle d(opendir(dir.empty() ? "." : dir.c_str()));
  if (!d) return std::nullopt;
  std::optional<std::string> best;
  while (const dirent* e = readdir(d.get())) {
    std::string_view entry(e->d_name);
    if (!equalIgnoringAsciiCase(entry, name)) continue;
    if (!best || entry < *best) best = std::string(entry);
  }
  return best;
}

}  // namespace

bool equalIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (foldAscii(a[i]) != foldAscii(b[i])) return false;
  }
  return true;
}

std::string resolveNameCase(std::string_view path) {
  std::string out;
  bool missing = false;  // once a component is missing, nothing below it can exist
  size_t start = 0;
  while (true) {
    size_t slash = path.find('/', start);
    std::string_view part = path.substr(start, slash == std::string_view::npos ? slash : slash - start);
    if (missing || part.empty() || part == "." || part == ".." || exists(out + std::string(part))) {
      out += part;
    } else if (std::optional<std::string> found = findIgnoringCase(out, part)) {
      out += *found;
    } else {
      out += part;
      missing = true;
    }
    if (slash == std::string_view::npos) return out;
    out += '/';
    start = slash + 1;
  }
}

}  // namespace korvel

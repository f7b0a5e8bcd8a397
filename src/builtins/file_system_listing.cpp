#include "builtins/file_system_listing.h"

#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "base/errors.h"
#include "platform/file_names.h"
#include "platform/host_paths.h"

namespace korvel {

namespace {

constexpr ErrorCode kCannotStat = -11270;

// unique_ptr does not call its deleter for null, so a failed opendir leads to no closedir.
struct DirCloser {
  void operator()(DIR* d) const { closedir(d); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

// Remembers only the latest star and, on a mismatch, lets it take one more byte. For "aab" against
// "*ab" the star first takes nothing, the second "a" fails against "b", and the retry from offset
// 1 matches.
bool globMatch(std::string_view name, std::string_view pattern) {
  size_t n = 0, p = 0;
  size_t starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++n, ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starP = p++, starN = n;
    } else if (starP != std::string_view::npos) {
      p = starP + 1, n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// The directory a pattern scans ("" for the current one, else ending in "/") and its name part.
std::pair<std::string, std::string_view> splitPattern(std::string_view pattern) {
  size_t slash = pattern.rfind('/');
  if (slash == std::string_view::npos) return {"", pattern};
  return {std::string(pattern.substr(0, slash + 1)), pattern.substr(slash + 1)};
}

bool statEntry(const std::string& path, struct stat* st) {
  // A dangling symbolic link is still an entry of the directory: report the link itself.
  return stat(path.c_str(), st) == 0 || lstat(path.c_str(), st) == 0;
}

// stat follows symbolic links, so a link to a directory counts as a directory.
bool isDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Folds ASCII letters only and compares as unsigned, so bytes above 127 sort after ASCII. When one
// name begins the other, the shorter comes first.
int compareFolded(std::string_view a, std::string_view b) {
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    auto fold = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    unsigned char x = static_cast<unsigned char>(fold(a[i]));
    unsigned char y = static_cast<unsigned char>(fold(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool listedBefore(const ListedEntry& a, const ListedEntry& b) {
  int c = compareFolded(a.name, b.name);
  // The tie-break gives "A" and "a" a fixed order, whatever order the directory returns them in.
  return c != 0 ? c < 0 : a.name < b.name;
}

bool isDotEntry(std::string_view name) { return name == "." || name == ".."; }

bool listedIgnoringCase(const std::vector<ListedEntry>& entries, std::string_view name) {
  return std::any_of(entries.begin(), entries.end(),
                     [&](const ListedEntry& e) { return equalIgnoringAsciiCase(e.name, name); });
}

}  // namespace

bool matchesNamePattern(std::string_view name, std::string_view pattern) {
  if (globMatch(name, pattern)) return true;
  // "README" against "*.*" fails at first for want of a dot; with the ending cut off, the pattern
  // is "*" and matches.
  return pattern.ends_with(".*") && name.find('.') == std::string_view::npos &&
         globMatch(name, pattern.substr(0, pattern.size() - 2));
}

std::string calendarText(time_t t) {
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  tm local{};
  if (!localtime_r(&t, &local)) local = tm{};
  char text[64];
  std::snprintf(text, sizeof text, "%.3s %.3s%3d %.2d:%.2d:%.2d %d", kDays[local.tm_wday % 7],
                kMonths[local.tm_mon % 12], local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                local.tm_year + 1900);
  return text;
}

std::string detailLine(const ListedEntry& entry, const struct stat& st) {
  char type = '-';
  if (S_ISDIR(st.st_mode)) type = entry.fromSubdirectoryScan ? 'D' : 'd';
  char write = (st.st_mode & S_IWUSR) ? 'w' : '-';
  char head[32];
  std::snprintf(head, sizeof head, "%cr%c%c%10ld  ", type, write, '-', static_cast<long>(st.st_size));
  return head + calendarText(st.st_mtime) + "  " + programNameBytes(entry.name);
}

std::vector<ListedEntry> scanDirectory(std::string_view pattern, bool withSubdirectories) {
  auto [dir, namePattern] = splitPattern(pattern);
  std::vector<ListedEntry> entries;
  // An empty dir is opened as ".", but stays empty where paths are joined, so they are plain names
  // relative to the current directory.
  DirHandle d(opendir(dir.empty() ? "." : dir.c_str()));
  if (!d) return entries;
  std::vector<std::string> directories;
  while (const dirent* e = readdir(d.get())) {
    std::string name(e->d_name);
    if (isDotEntry(name)) continue;
    if (!namePattern.empty() && matchesNamePattern(name, namePattern)) {
      entries.push_back({name, false});
    } else if (withSubdirectories && isDirectory(dir + name)) {
      directories.push_back(name);
    }
  }
  // Done after the whole scan because readdir gives no useful order: a matching "sub" may turn up
  // after a directory "Sub" that did not match, and must still keep it out.
  for (const std::string& name : directories) {
    if (!listedIgnoringCase(entries, name)) entries.push_back({name, true});
  }
  std::sort(entries.begin(), entries.end(), listedBefore);
  return entries;
}

Listing listDirectory(std::string_view pattern, bool withSubdirectories) {
  std::string dir = splitPattern(pattern).first;
  Listing listing;
  for (const ListedEntry& entry : scanDirectory(pattern, withSubdirectories)) {
    struct stat st;
    if (!statEntry(dir + entry.name, &st)) RaiseError(kCannotStat);
    listing.names += programNameBytes(entry.name) + "\r\n";
    listing.details += detailLine(entry, st) + "\r\n";
  }
  return listing;
}

}  // namespace korvel

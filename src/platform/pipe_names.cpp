#include "platform/pipe_names.h"

#include <cstdlib>

namespace korvel {

namespace {
constexpr std::string_view kPrefix = "korvel-pipe-";
}  // namespace

std::string pipeRuntimeDirectory() {
  const char* dir = std::getenv("XDG_RUNTIME_DIR");
  // A relative setting would depend on the current directory; the convention says to ignore it.
  if (dir && dir[0] == '/') return dir;
  return "/tmp";
}

bool isSafePipeName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

PipePaths pipePaths(std::string_view name) {
  std::string base = pipeRuntimeDirectory();
  base += '/';
  base += kPrefix;
  base += name;
  return {base + ".sock", base + ".lock"};
}

}  // namespace korvel

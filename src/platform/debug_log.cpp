#include "platform/debug_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "platform/file_output.h"
#include "platform/unique_fd.h"

namespace korvel {

namespace {
// Absolute, so that a later change of directory by the program keeps logging to the same file.
std::string logPath;
bool logging = false;
bool lossReported = false;

// Diagnostics are no business of the program, so a log that cannot be written raises nothing; but
// the developer who asked for it learns, once, that lines are missing from it. Later lines are
// still tried: the disk may have room again.
void reportLostLine(int error) {
  if (lossReported) return;
  lossReported = true;
  std::fprintf(stderr, "debug log %s: %s; its lines are lost\n", logPath.c_str(), std::strerror(error));
}
}  // namespace

void debugLogInit() {
  logging = false;
  lossReported = false;
  if (access("debug", F_OK) != 0) return;
  char* cwd = getcwd(nullptr, 0);
  if (!cwd) return;
  logPath = std::string(cwd) + "/debug";
  free(cwd);
  UniqueFd fd(open(logPath.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
  if (!fd.valid()) return reportLostLine(errno);
  logging = true;
}

void DebugLog(const char* format, ...) {
  if (!logging) return;
  va_list args;
  va_start(args, format);
  char small[512];
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(small, sizeof small, format, copy);
  va_end(copy);
  std::string line;
  if (n < 0) {
    va_end(args);
    return;
  }
  if (static_cast<size_t>(n) < sizeof small) {
    line.assign(small, static_cast<size_t>(n));
  } else {
    line.resize(static_cast<size_t>(n) + 1);
    std::vsnprintf(line.data(), line.size(), format, args);
    line.resize(static_cast<size_t>(n));
  }
  va_end(args);
  line += '\n';
  UniqueFd fd(open(logPath.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC));
  if (!fd.valid()) return reportLostLine(errno);
  const int written = writeAll(fd.get(), line.data(), line.size());
  const int closed = closeWritten(std::move(fd));
  if (written != 0 || closed != 0) reportLostLine(written != 0 ? written : closed);
}

}  // namespace korvel

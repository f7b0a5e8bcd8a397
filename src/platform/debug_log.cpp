/*
 * Appends printf-style lines to a file that must already exist: start-up looks for it, empties it
 * and sets the path and on/off flag that later calls read.
 */
#include "platform/debug_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <string>

namespace korvel {

namespace {
// Absolute, so that a later change of directory by the program keeps logging to the same file.
std::string logPath;
bool logging = false;
}  // namespace

void debugLogInit() {
  logging = false;
  if (access("debug", F_OK) != 0) return;
  char* cwd = getcwd(nullptr, 0);
  if (!cwd) return;
  logPath = std::string(cwd) + "/debug";
  free(cwd);
  int fd = open(logPath.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) return;
  close(fd);
  logging = true;
}

void DebugLog(const char* format, ...) {
  if (!logging) return;
  va_list args;
  va_start(args, format);
  char small[512];
  va_list copy;
  // The first vsnprintf uses up the list it is given, so it gets the copy and args stays fresh for
  // a second pass.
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
    // One byte more for vsnprintf's NUL, cut off again below: a 600-byte line is formatted into
    // 601 bytes.
    line.resize(static_cast<size_t>(n) + 1);
    std::vsnprintf(line.data(), line.size(), format, args);
    line.resize(static_cast<size_t>(n));
  }
  va_end(args);
  line += '\n';
  int fd = open(logPath.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0) return;
  for (size_t done = 0; done < line.size();) {
    ssize_t w = write(fd, line.data() + done, line.size() - done);
    if (w <= 0) break;
    done += static_cast<size_t>(w);
  }
  close(fd);
}

}  // namespace korvel

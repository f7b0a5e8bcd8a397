// An Xvfb server of a test's own, and finding programs on PATH, for the tests that run bound
// programs on a real X display.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>

namespace korvel::test {

inline constexpr int kXvfbStartSeconds = 15;

// The full path of a program on PATH, or nothing.
inline std::optional<std::string> onPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string candidate = dirs.substr(start, end - start) + "/" + program;
    if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return std::nullopt;
}

// An Xvfb server on a display number it chose itself (-displayfd), so that it meets no other
// server on the machine; stopped when this goes. failure() says why it did not start.
class XvfbServer {
 public:
  XvfbServer() {
    std::optional<std::string> xvfb = onPath("Xvfb");
    if (!xvfb) {
      failure_ = "Xvfb is not installed";
      return;
    }
    int numberPipe[2];
    if (pipe2(numberPipe, O_CLOEXEC) != 0) {
      failure_ = "no pipe for the display number";
      return;
    }
    pid_ = fork();
    if (pid_ == 0) {
      fcntl(numberPipe[1], F_SETFD, 0);  // the one descriptor Xvfb is to keep
      int quiet = open("/dev/null", O_WRONLY);
      dup2(quiet, 1);
      dup2(quiet, 2);
      std::string fd = std::to_string(numberPipe[1]);
      execl(xvfb->c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x480x24", "-nolisten", "tcp",
            "-noreset", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(numberPipe[1]);
    if (pid_ < 0) {
      close(numberPipe[0]);
      failure_ = "fork failed";
      return;
    }
    std::string number = readNumber(numberPipe[0]);
    close(numberPipe[0]);
    if (number.empty()) {
      failure_ = "Xvfb gave no display number within " + std::to_string(kXvfbStartSeconds) + " seconds";
      return;
    }
    display_ = ":" + number;
  }
  ~XvfbServer() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  const std::string& display() const { return display_; }
  const std::string& failure() const { return failure_; }

 private:
  // The digits Xvfb writes, once it accepts connections, up to the newline; empty when it ends or
  // the time runs out first.
  static std::string readNumber(int fd) {
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kXvfbStartSeconds);
    for (;;) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd p{fd, POLLIN, 0};
      if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) return {};
      char c;
      if (read(fd, &c, 1) != 1) return {};
      if (c == '\n') return number;
      number += c;
    }
  }

  pid_t pid_ = -1;
  std::string display_;
  std::string failure_;
};

}  // namespace korvel::test

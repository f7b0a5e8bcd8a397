// Helpers of the pipe and socket tests: a partner written with plain host calls, run in a thread,
// a message step that counts, and the debug log of a scratch directory.
#pragma once

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "builtins/scratch_dir.h"
#include "platform/debug_log.h"
#include "vm/dispatch.h"

namespace korvel::testing {

// Counts the message steps that waits run, so that a partner can hold back until the run-time is
// waiting for it.
inline std::atomic<int> messageSteps{0};

inline void countMessageStep(bool) { messageSteps += 1; }

inline void awaitMessageStep() {
  while (messageSteps.load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The debug log on in a scratch directory that is current while it lives.
class DebugLogHere {
 public:
  explicit DebugLogHere(const ScratchDir& dir) : dir_(dir), current_(dir.path()) {
    std::ofstream("debug").flush();
    debugLogInit();
  }
  ~DebugLogHere() {
    std::remove("debug");
    debugLogInit();
  }
  std::string text() const { return dir_.read("debug"); }

 private:
  const ScratchDir& dir_;
  MadeCurrent current_;
};

// All n bytes into fd, as a partner program's write would send them.
inline bool writeAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Exactly n bytes from fd (fewer when the other end closes first).
inline std::string readExactly(int fd, size_t n) {
  std::string got(n, '\0');
  size_t done = 0;
  while (done < n) {
    ssize_t r = recv(fd, got.data() + done, n - done, 0);
    if (r <= 0) break;
    done += static_cast<size_t>(r);
  }
  got.resize(done);
  return got;
}

inline sockaddr_un unixAddress(const std::string& path) {
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  std::memcpy(a.sun_path, path.data(), std::min(path.size(), sizeof a.sun_path - 1));
  return a;
}

}  // namespace korvel::testing

// Starting other programs. A child gets the run-time's environment, current directory and standard
// streams (descriptors 0 to 2) and no other descriptor: everything from 3 up is closed in the child
// before its program runs, whatever flags the descriptors carry, so a file the run-time has open
// never leaks into a program it starts. Signal dispositions and the signal mask start at their
// defaults.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace korvel {

class ChildProcess {
 public:
  // Starts the program argv[0] (looked up on PATH when it holds no '/') with the words of argv;
  // nothing when it cannot be started (no such program, not executable, no process to be had).
  static std::optional<ChildProcess> start(const std::vector<std::string>& argv);

  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&&) = delete;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  // A child that has not ended is let go: it runs on, and the run-time collects its exit later.
  ~ChildProcess();

  // True once the child has ended; never blocks.
  bool hasEnded();
  // Blocks for at most `milliseconds` or until the child ends; true when it has ended.
  bool waitFor(int milliseconds);
  // The exit status as waitpid reports it; meaningful once hasEnded() is true.
  int status() const { return status_; }
  pid_t pid() const { return pid_; }

 private:
  explicit ChildProcess(pid_t pid) : pid_(pid) {}
  pid_t pid_;
  bool ended_ = false;
  int status_ = 0;
};

// Collects the exits of children that were let go and have ended since, so that none of them stays
// behind as a zombie. Called at every start; tests call it too.
void collectReleasedChildren();

// How many children were let go and have not been collected yet.
size_t releasedChildCount();

}  // namespace korvel

#include "platform/child_process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>

#include <algorithm>
#include <cerrno>

extern char** environ;

namespace korvel {

namespace {

// Children that were let go before they ended; their exits are collected at later starts.
std::vector<pid_t> releasedChildren;

// The spawn attributes and file actions, released whatever happens.
struct SpawnSetup {
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_t actions;

  SpawnSetup() {
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_init(&actions);
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    // Ignored signals (a broken pipe, say) would stay ignored across exec; the child starts clean.
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
};

void sleepMilliseconds(int milliseconds) {
  timespec t{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  while (nanosleep(&t, &t) != 0 && errno == EINTR) {
  }
}

// How long one blocking step of waitFor lasts at most: short enough that the end of a child is
// noticed at once, long enough that waiting costs no processor to speak of.
constexpr int kWaitStepMilliseconds = 2;

}  // namespace

std::optional<ChildProcess> ChildProcess::start(const std::vector<std::string>& argv) {
  collectReleasedChildren();
  if (argv.empty() || argv[0].empty()) return std::nullopt;
  std::vector<char*> words;
  for (const std::string& w : argv) words.push_back(const_cast<char*>(w.c_str()));
  words.push_back(nullptr);
  SpawnSetup setup;
  pid_t pid = 0;
  // glibc reports a program that cannot be executed as the failure of the spawn itself.
  if (posix_spawnp(&pid, words[0], &setup.actions, &setup.attributes, words.data(), environ) != 0) {
    return std::nullopt;
  }
  return ChildProcess(pid);
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(other.pid_), ended_(other.ended_), status_(other.status_) {
  other.pid_ = 0;
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0 && !hasEnded()) releasedChildren.push_back(pid_);
}

bool ChildProcess::hasEnded() {
  if (ended_ || pid_ <= 0) return true;
  pid_t r;
  do {
    r = waitpid(pid_, &status_, WNOHANG);
  } while (r < 0 && errno == EINTR);
  // An error means there is no such child any more (someone else collected it).
  ended_ = r != 0;
  return ended_;
}

bool ChildProcess::waitFor(int milliseconds) {
  for (int left = milliseconds; !hasEnded(); left -= kWaitStepMilliseconds) {
    if (left <= 0) return false;
    sleepMilliseconds(std::min(left, kWaitStepMilliseconds));
  }
  return true;
}

void collectReleasedChildren() {
  std::erase_if(releasedChildren, [](pid_t pid) {
    int status;
    pid_t r = waitpid(pid, &status, WNOHANG);
    return r != 0;
  });
}

size_t releasedChildCount() { return releasedChildren.size(); }

}  // namespace korvel

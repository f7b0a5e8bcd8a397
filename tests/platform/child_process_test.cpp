// Starting and following child processes.
#include "platform/child_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace korvel {
namespace {

// Gives -1 if the program did not start, its exit code if it ended by itself, or 128 plus the
// signal that killed it, as shells do.
int exitCodeOf(std::vector<std::string> argv) {
  std::optional<ChildProcess> child = ChildProcess::start(argv);
  if (!child) return -1;
  // waitFor gives up after a second, so it is repeated until the child has ended and its status
  // can be read.
  while (!child->waitFor(1000)) {
  }
  return WIFEXITED(child->status()) ? WEXITSTATUS(child->status()) : 128 + WTERMSIG(child->status());
}

TEST(ChildProcess, RunsAProgramFoundOnThePath) {
  EXPECT_EQ(exitCodeOf({"sh", "-c", "exit 7"}), 7);
  EXPECT_EQ(exitCodeOf({"/bin/sh", "-c", "exit 0"}), 0);
}

// The failure must show in start itself, as an empty result, and not later as a child's exit code.
TEST(ChildProcess, ReportsAProgramThatCannotStart) {
  EXPECT_FALSE(ChildProcess::start({"korvel-no-such-program.exe"}));
  EXPECT_FALSE(ChildProcess::start({"/nonexistent/x"}));
  EXPECT_FALSE(ChildProcess::start({"/etc/passwd"}));  // not executable
  EXPECT_FALSE(ChildProcess::start({}));
  EXPECT_FALSE(ChildProcess::start({""}));
}

TEST(ChildProcess, WaitsOnlyAsLongAsAsked) {
  std::optional<ChildProcess> child = ChildProcess::start({"sleep", "0.3"});
  ASSERT_TRUE(child);
  auto before = std::chrono::steady_clock::now();
  EXPECT_FALSE(child->waitFor(20));
  EXPECT_FALSE(child->hasEnded());
  // The limit lies below the child's 300 ms, so a wait that lasted until its end would fail.
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(250));
  EXPECT_TRUE(child->waitFor(5000));
  EXPECT_TRUE(child->hasEnded());
}

// Holds a descriptor without close-on-exec at a fixed number, as a careless library might.
class InheritableDescriptor {
 public:
  static constexpr int kNumber = 57;
  InheritableDescriptor() {
    int fd = open("/dev/null", O_RDONLY);
    // The copy made by dup2 does not have close-on-exec set.
    dup2(fd, kNumber);
    close(fd);
  }
  ~InheritableDescriptor() { close(kNumber); }
};

TEST(ChildProcess, PassesOnNoDescriptorButTheStandardOnes) {
  InheritableDescriptor held;
  // Without this check, a descriptor that had not been opened would also give the expected 1.
  ASSERT_NE(fcntl(InheritableDescriptor::kNumber, F_GETFD), -1);
  // The shell's test is a built-in, so /proc/self is the child itself.
  EXPECT_EQ(exitCodeOf({"sh", "-c", "test -e /proc/self/fd/57"}), 1);
  // Shows that the lookup finds a descriptor that was passed on.
  EXPECT_EQ(exitCodeOf({"sh", "-c", "test -e /proc/self/fd/2"}), 0);
}

TEST(ChildProcess, StartsWithDefaultSignalHandling) {
  struct sigaction ignore {};
  struct sigaction saved {};
  // An ignored signal stays ignored across exec, so unless start resets it the shell would survive
  // the kill and exit with 0.
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGUSR1, &ignore, &saved);
  int code = exitCodeOf({"sh", "-c", "kill -USR1 $$; exit 0"});
  sigaction(SIGUSR1, &saved, nullptr);
  EXPECT_EQ(code, 128 + SIGUSR1);
}

TEST(ChildProcess, CollectsAChildItLetGo) {
  collectReleasedChildren();
  size_t before = releasedChildCount();
  pid_t pid;
  {
    std::optional<ChildProcess> child = ChildProcess::start({"sleep", "0.2"});
    ASSERT_TRUE(child);
    pid = child->pid();
  }
  // The child is still sleeping when its object goes, so it is kept on a list to be collected
  // later.
  EXPECT_EQ(releasedChildCount(), before + 1);
  // Tries for up to 250 × 20 ms = 5 seconds.
  for (int i = 0; i < 250 && releasedChildCount() > before; i++) {
    usleep(20000);
    collectReleasedChildren();
  }
  EXPECT_EQ(releasedChildCount(), before);
  // Collected: no zombie of it is left.
  EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), -1);
}

}  // namespace
}  // namespace korvel

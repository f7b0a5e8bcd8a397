// Keys typed on a real X display reach a bound program: under an Xvfb server of the test's own,
// xdotool types into the default window once it is mapped and has the focus, and the program
// (on_display/typed_keys.kbs) logs the codes of the keys it gets. Nothing else may reach the
// debug log: a key in a window is the window's, and no toolkit error is reported for it.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"

namespace {

using namespace korvel::test;

constexpr int kStartSeconds = 15;

// The full path of a program on PATH, or nothing.
std::optional<std::string> onPath(const std::string& program) {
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
      failure_ = "Xvfb gave no display number within " + std::to_string(kStartSeconds) + " seconds";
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
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kStartSeconds);
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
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

std::string fileText(const fs::path& file) {
  std::string all;
  for (const std::string& line : readLines(file)) all += line + "\n";
  return all;
}

TEST(TypedKeys, KeysTypedIntoTheDefaultWindowArriveWithoutAToolkitError) {
  ASSERT_FALSE(buildDir().empty()) << "KORVEL_BUILD_DIR is not set";
  XvfbServer server;
  if (!server.failure().empty()) GTEST_SKIP() << "no X display: " << server.failure();
  const std::optional<std::string> xdotool = onPath("xdotool");
  ASSERT_TRUE(xdotool) << "xdotool is not installed (scripts/setup.sh installs it)";

  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  const std::string kbc = (buildDir() / "tools/kbc/kbc").string();
  const std::string image = (dir.path() / "image.kbi").string();
  const std::string source = std::string(KORVEL_PROGRAM_TESTS_DIR) + "/on_display/typed_keys.kbs";
  ASSERT_EQ(runChild({kbc, "asm", source, "-o", image}, dir.path(), "asm", 60).status, 0);
  const std::string program = (dir.path() / "program").string();
  const std::string korvel = (buildDir() / "src/korvel").string();
  ASSERT_EQ(runChild({kbc, "bind", image, "-o", program, "--runtime", korvel}, dir.path(), "bind", 60).status, 0);
  std::ofstream(dir.path() / "debug").flush();

  const std::vector<std::pair<std::string, std::string>> onDisplay{{"DISPLAY", server.display()}};
  // The window appears when the program first waits for a key; xdotool waits for it to be mapped
  // and focused before it types.
  ChildResult typed, arrow;
  std::thread typist([&] {
    typed = runChild({*xdotool, "search", "--sync", "--onlyvisible", "--name", "^Korvel BASIC Amber Edition$",
                      "windowfocus", "--sync", "type", "--delay", "20", "Kv7"},
                     dir.path(), "type", 20, onDisplay);
    if (typed.status == 0) arrow = runChild({*xdotool, "key", "Up"}, dir.path(), "key", 20, onDisplay);
  });
  ChildResult ran = runChild({program}, dir.path(), "run", 30,
                             {{"DISPLAY", server.display()}, {"QT_QPA_PLATFORM", "xcb"}, {"XDG_RUNTIME_DIR", dir.path()}});
  typist.join();

  EXPECT_EQ(typed.status, 0) << "xdotool type: " << fileText(dir.path() / "type.stderr");
  EXPECT_EQ(arrow.status, 0) << "xdotool key: " << fileText(dir.path() / "key.stderr");
  ASSERT_FALSE(ran.timedOut) << "the program did not end";
  EXPECT_EQ(ran.status, 0) << fileText(dir.path() / "run.stderr");
  const std::vector<std::string> logged = readLines(dir.path() / "debug");
  EXPECT_EQ(std::count_if(logged.begin(), logged.end(), [](const std::string& l) { return l.starts_with("API name:"); }), 0)
      << "a toolkit error was reported:\n" << fileText(dir.path() / "debug");
  EXPECT_EQ(logged, (std::vector<std::string>{"key 75", "key 118", "key 55", "key 301"}));
}

}  // namespace

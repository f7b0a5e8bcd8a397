// A bound program that ends with a pipe still open, through End or through a fatal error, leaves
// nothing of the pipe in its runtime directory: neither the lock file its open held nor the
// socket. The partner is this test, connecting as any other program on the host would.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"

namespace {

using namespace korvel::test;

constexpr auto kPartnerPatience = std::chrono::seconds(15);

struct PartnerView {
  bool connected = false;
  std::string received;
  bool lockWhileOpen = false;
  bool sawEnd = false;
};

int connectedSocket(const fs::path& path) {
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
  close(fd);
  return -1;
}

// One byte within the time left, or nothing when the stream ends or the time runs out.
std::string receiveByte(int fd, std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  pollfd p{fd, POLLIN, 0};
  if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) return {};
  char c;
  return recv(fd, &c, 1, 0) == 1 ? std::string(1, c) : std::string();
}

// Connects once the program listens, takes its "x", looks for the lock file, answers and waits
// for the stream to end with the program.
PartnerView partner(const fs::path& runtimeDir) {
  PartnerView view;
  const auto deadline = std::chrono::steady_clock::now() + kPartnerPatience;
  int fd = -1;
  while (fd < 0 && std::chrono::steady_clock::now() < deadline) {
    fd = connectedSocket(runtimeDir / "korvel-pipe-held.sock");
    if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (fd < 0) return view;
  view.connected = true;
  view.received = receiveByte(fd, deadline);
  view.lockWhileOpen = fs::exists(runtimeDir / "korvel-pipe-held.lock");
  send(fd, "end", 3, MSG_NOSIGNAL);
  char c;
  pollfd p{fd, POLLIN, 0};
  view.sawEnd = poll(&p, 1, 15000) == 1 && recv(fd, &c, 1, 0) == 0;
  close(fd);
  return view;
}

std::vector<std::string> pipeFilesIn(const fs::path& dir) {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator(dir)) {
    std::string name = entry.path().filename().string();
    if (name.starts_with("korvel-pipe-")) found.push_back(name);
  }
  return found;
}

TEST(PipeFiles, AProgramEndingWithAPipeOpenLeavesNoPipeFiles) {
  ASSERT_FALSE(buildDir().empty()) << "KORVEL_BUILD_DIR is not set";
  const std::string kbc = (buildDir() / "tools/kbc/kbc").string();
  const std::string korvel = (buildDir() / "src/korvel").string();
  const std::string source = std::string(KORVEL_PROGRAM_TESTS_DIR) + "/with_partner/pipe_left_open.kbs";
  struct Case {
    const char* argument;
    const char* stderrLine;
  } cases[] = {{"end", nullptr}, {"fatal", "illegal op"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    const std::string image = (dir.path() / "image.kbi").string();
    ASSERT_EQ(runChild({kbc, "asm", source, "-o", image}, dir.path(), "asm", 60).status, 0);
    const std::string program = (dir.path() / "program").string();
    ASSERT_EQ(runChild({kbc, "bind", image, "-o", program, "--runtime", korvel}, dir.path(), "bind", 60).status, 0);

    PartnerView view;
    std::thread other([&] { view = partner(dir.path()); });
    ChildResult ran = runChild({program, c.argument}, dir.path(), "run", 30, {{"XDG_RUNTIME_DIR", dir.path()}});
    other.join();

    ASSERT_FALSE(ran.timedOut);
    ASSERT_TRUE(view.connected) << "the program never listened";
    EXPECT_EQ(view.received, "x");
    EXPECT_TRUE(view.lockWhileOpen) << "the open pipe's lock file is there while the program runs";
    EXPECT_TRUE(view.sawEnd) << "the stream ends with the program";
    if (c.stderrLine) {
      EXPECT_EQ(readLines(dir.path() / "run.stderr"), std::vector<std::string>{c.stderrLine});
    } else {
      EXPECT_EQ(ran.status, 0);
    }
    EXPECT_EQ(pipeFilesIn(dir.path()), std::vector<std::string>{});
  }
}

}  // namespace

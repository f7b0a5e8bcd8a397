// The pipe built-in against partners written with plain host calls in a thread: the partner side
// of the stream is what any other program on the host would see.
#include "builtins/pipes.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <thread>

#include "builtins/comm_testing.h"
#include "platform/pipe_names.h"
#include "platform/process_exit.h"
#include "platform/unique_fd.h"
#include "support/value_testing.h"

namespace korvel {
namespace {

using testing::awaitMessageStep;
using testing::DebugLogHere;
using testing::readExactly;
using testing::ScratchDir;
using testing::Var;
using testing::writeAll;

// Pipes live in a runtime directory of the test's own, and the log is on.
class PipeTest : public testing::BlockBalanceTest {
 protected:
  void SetUp() override {
    BlockBalanceTest::SetUp();
    // The old value is copied into a string, because the pointer from getenv may not survive the
    // setenv that follows.
    if (const char* old = std::getenv("XDG_RUNTIME_DIR")) savedRuntimeDir_ = old;
    setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1);
    // The counter is cleared before the hook goes in, so that a test counts only the steps made
    // during its own calls.
    testing::messageSteps = 0;
    setMessageStep(testing::countMessageStep);
  }
  void TearDown() override {
    setMessageStep(nullptr);
    if (savedRuntimeDir_.empty()) {
      unsetenv("XDG_RUNTIME_DIR");
    } else {
      setenv("XDG_RUNTIME_DIR", savedRuntimeDir_.c_str(), 1);
    }
    // A pipe that is still open would carry over into the next test, so a forgotten close is
    // reported here.
    EXPECT_EQ(openPipeCount(), 0u) << "a test left a pipe open";
    BlockBalanceTest::TearDown();
  }

  // One call with a handle kept between calls.
  void call(const char* operation, const char* name, int32_t count, StringSlot* data) {
    // The calls of a test share handle_: open and connect store a handle in it, the other
    // operations use it, and a failed open or connect leaves -1.
    pipeOperation(operation, name, count, data, &handle_);
  }
  int32_t handle() const { return static_cast<int32_t>(handle_.low); }
  void setHandle(int32_t h) { SetInteger(&handle_, h); }
  std::string socketPath(const char* name) const { return pipePaths(name).socket; }

  ScratchDir runtime_;
  ScratchDir work_;
  // Members are built in the order they are declared, so work_ has to come before the log that
  // uses it. The log has a directory apart from runtime_, which lets a test demand that runtime_
  // stays empty.
  DebugLogHere log_{work_};
  NumericValue handle_{};

 private:
  std::string savedRuntimeDir_;
};

// Connects as a partner program would, once the opener has started to wait.
UniqueFd connectWhenWaiting(const std::string& path) {
  awaitMessageStep();
  UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_un a = testing::unixAddress(path);
  // The socket may not accept connections yet, so the attempt is repeated every millisecond. The
  // loop has no limit and relies on an opener that does arrive.
  while (connect(fd.get(), reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return fd;
}

TEST_F(PipeTest, OpenWaitsForThePartnerAndBothDirectionsCarryData) {
  std::string fromPartner;
  std::thread partner([&, path = socketPath("demo")] {
    UniqueFd fd = connectWhenWaiting(path);
    writeAll(fd.get(), "0123456789abcdefghijklmno");
    fromPartner = readExactly(fd.get(), 5);
  });
  Var data;
  call("open", "demo", 0, data.slot());
  EXPECT_GT(handle(), 0);
  EXPECT_GT(testing::messageSteps.load(), 0) << "the windows were not kept live while waiting";
  // One instance: once the partner is there nobody else can connect.
  EXPECT_FALSE(runtime_.exists("korvel-pipe-demo.sock"));
  EXPECT_TRUE(runtime_.exists("korvel-pipe-demo.lock")) << "the opener holds the name";
  // 25 bytes are waiting: a read of 10 takes the first 10 and leaves the rest for the next.
  call("read", "", 10, data.slot());
  EXPECT_EQ(data.text(), "0123456789");
  call("READ", "", 100, data.slot());
  EXPECT_EQ(data.text(), "abcdefghijklmno");
  Var hello("hello");
  call("Write", "", 0, hello.slot());
  call("flush", "", 0, hello.slot());
  partner.join();
  EXPECT_EQ(fromPartner, "hello");
  call("close", "", 0, data.slot());
  EXPECT_EQ(handle(), 0);
  EXPECT_EQ(log_.text(), "");
  EXPECT_TRUE(std::filesystem::is_empty(runtime_.path())) << "the closed pipe left a file behind";
}

TEST_F(PipeTest, ConnectReachesTheOpenerAndDoesNotWait) {
  std::string path = socketPath("echo");
  // The test itself plays the opener here. The socket has to be listening before connect is
  // called, because connect does not wait for one to appear.
  UniqueFd listener(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_un a = testing::unixAddress(path);
  ASSERT_EQ(bind(listener.get(), reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(listen(listener.get(), 1), 0);
  std::thread opener([&] {
    UniqueFd partner(accept(listener.get(), nullptr, nullptr));
    writeAll(partner.get(), readExactly(partner.get(), 4) + "!");
  });
  Var data("ping");
  call("connect", "echo", 0, data.slot());
  EXPECT_GT(handle(), 0);
  call("write", "", 0, data.slot());
  call("read", "", 100, data.slot());
  // The partner's descriptor is closed when its thread ends, so after the join the next read is
  // certain to meet a closed stream.
  opener.join();
  EXPECT_EQ(data.text(), "ping!");
  // The partner has gone: a read reports the broken pipe and gives nothing.
  call("read", "", 100, data.slot());
  EXPECT_EQ(data.text(), "");
  // The number is saved because close resets the handle, while the expected log line names the old
  // value.
  int32_t h = handle();
  call("close", "", 0, data.slot());
  EXPECT_EQ(log_.text(), "ReadFile error: " + std::to_string(EPIPE) + " " + std::to_string(h) + "\n");
}

TEST_F(PipeTest, ReadNeverTakesMoreThanTheVariableHolds) {
  std::thread partner([path = socketPath("small")] {
    UniqueFd fd = connectWhenWaiting(path);
    writeAll(fd.get(), "abcdef");
    readExactly(fd.get(), 1);  // until the opener closes
  });
  // The variable has room for 4 bytes, so a read of 10 takes "abcd" and leaves "ef" in the stream
  // for the next call.
  Var data(4);
  call("open", "small", 0, data.slot());
  call("read", "", 10, data.slot());
  EXPECT_EQ(data.text(), "abcd");
  call("read", "", 10, data.slot());
  EXPECT_EQ(data.text(), "ef");
  call("close", "", 0, data.slot());
  // The partner waits for a byte that never comes and ends only when the pipe is closed, so
  // joining before the close would hang.
  partner.join();
}

TEST_F(PipeTest, NamesThatWouldLeaveTheRuntimeDirectoryAreRefused) {
  struct Case {
    const char* operation;
    const char* logged;
  } cases[] = {{"open", "CreateNamedPipe error"}, {"connect", "CreateFile error"}};
  const char* names[] = {"", ".", "..", "a/b", "../escape"};
  std::string expected;
  for (const Case& c : cases) {
    for (const char* name : names) {
      Var data;
      // The handle starts at 5, so the -1 checked below must have been stored by the refused call.
      setHandle(5);
      call(c.operation, name, 0, data.slot());
      EXPECT_EQ(handle(), -1) << c.operation << " " << name;
      expected += std::string(c.logged) + ": " + std::to_string(EINVAL) + " \\\\.\\pipe\\" + name + "\n";
    }
  }
  EXPECT_EQ(log_.text(), expected);
  EXPECT_TRUE(std::filesystem::is_empty(runtime_.path()));
}

TEST_F(PipeTest, ConnectToANameNobodyOpenedFails) {
  Var data;
  call("connect", "nobody", 0, data.slot());
  EXPECT_EQ(handle(), -1);
  // Connecting where no socket exists fails with ENOENT straight away, in contrast to open, which
  // waits for its partner.
  EXPECT_EQ(log_.text(), "CreateFile error: " + std::to_string(ENOENT) + " " + socketPath("nobody") + "\n");
}

TEST_F(PipeTest, ANameIsOpenedOnceAndASocketLeftBehindIsReplaced) {
  // What an opener that was killed while waiting leaves.
  runtime_.write("korvel-pipe-twice.sock", "");
  std::thread partner([path = socketPath("twice")] {
    UniqueFd fd = connectWhenWaiting(path);
    readExactly(fd.get(), 1);
  });
  Var data;
  call("open", "twice", 0, data.slot());
  int32_t first = handle();
  EXPECT_GT(first, 0);
  call("open", "twice", 0, data.slot());
  EXPECT_EQ(handle(), -1);
  EXPECT_EQ(log_.text(), "CreateNamedPipe error: " + std::to_string(EADDRINUSE) + " " + socketPath("twice") + "\n");
  EXPECT_TRUE(runtime_.exists("korvel-pipe-twice.lock")) << "the refused open took the holder's lock file";
  setHandle(first);
  call("close", "", 0, data.slot());
  partner.join();
  EXPECT_TRUE(std::filesystem::is_empty(runtime_.path()));
}

TEST_F(PipeTest, ClosingAllPipesEndsTheOpenEndsAndRemovesTheirFiles) {
  std::string partnerSaw = "unset";
  std::thread partner([&, path = socketPath("kept")] {
    UniqueFd fd = connectWhenWaiting(path);
    partnerSaw = readExactly(fd.get(), 1);
  });
  Var data;
  call("open", "kept", 0, data.slot());
  ASSERT_GT(handle(), 0);
  closeAllPipes();
  partner.join();
  EXPECT_EQ(partnerSaw, "") << "the partner sees the end of the stream";
  EXPECT_EQ(openPipeCount(), 0u);
  EXPECT_TRUE(std::filesystem::is_empty(runtime_.path()));
}

// The program may end while an open still waits for its partner: the window is closed, say,
// during the wait's message step. The process ends there, and the pipe's files go with it.
TEST_F(PipeTest, TheProgramsEndDuringTheWaitForAPartnerRemovesTheFiles) {
  EXPECT_EXIT(
      {
        setExitHook(nullptr);  // the fixture's hook fails an end it did not expect
        addExitCleanup(closeAllPipes);
        setMessageStep([](bool) {
          if (std::filesystem::exists(pipePaths("waiting").socket)) exitProcess(3);
        });
        Var data;
        call("open", "waiting", 0, data.slot());
      },
      ::testing::ExitedWithCode(3), "");
  EXPECT_TRUE(std::filesystem::is_empty(runtime_.path())) << "the ended program left a file behind";
}

TEST_F(PipeTest, HandlesThatNameNoPipe) {
  Var data("left");
  setHandle(12345);
  // A failed read empties the variable instead of leaving its old text.
  call("read", "", 10, data.slot());
  EXPECT_EQ(data.text(), "");
  call("write", "", 0, data.slot());
  // Flush on an unknown handle adds no line to the log, while read, write and close each report
  // EBADF.
  call("flush", "", 0, data.slot());
  EXPECT_EQ(handle(), 12345);
  call("close", "", 0, data.slot());
  EXPECT_EQ(handle(), -1);
  std::string bad = std::to_string(EBADF);
  EXPECT_EQ(log_.text(), "ReadFile error: " + bad + " 12345\nWriteFile error: " + bad +
                             " 12345\nCloseHandle error: " + bad + " 12345\n");
}

TEST_F(PipeTest, OperationWordsAndCounts) {
  Var data("kept");
  setHandle(7);
  // An unknown word is logged and leaves the handle as it was.
  call("peek", "", 0, data.slot());
  EXPECT_EQ(handle(), 7);
  // Counts of 0 and less give nothing at once, whatever the handle.
  call("read", "", 0, data.slot());
  EXPECT_EQ(data.text(), "");
  // A negative count is logged as too large, while the count of 0 above adds no line, and neither
  // does the empty operation word below.
  call("read", "", -5, data.slot());
  call("", "demo", 0, data.slot());
  EXPECT_EQ(handle(), -1);
  EXPECT_EQ(log_.text(), "unknown operation peek\nReadFile buf too large: -5\n");
}

}  // namespace
}  // namespace korvel

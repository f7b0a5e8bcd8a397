/*
 * Checks which pipe names are accepted, which directory the paths are built in and what the socket
 * and lock paths look like. The directory depends on the process environment, so the tests that
 * need it hold a scoped setting while they call the functions. Without an absolute path there,
 * /tmp is expected.
 */
#include "platform/pipe_names.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace korvel {
namespace {

// Sets XDG_RUNTIME_DIR (or removes it) for one test and puts back what was there.
class RuntimeDirSetting {
 public:
  explicit RuntimeDirSetting(const char* value) {
    // Copied before the variable changes, since setenv or unsetenv may invalidate the pointer
    // getenv returned.
    if (const char* old = std::getenv("XDG_RUNTIME_DIR")) saved_ = old;
    if (value) {
      setenv("XDG_RUNTIME_DIR", value, 1);
    } else {
      unsetenv("XDG_RUNTIME_DIR");
    }
  }
  ~RuntimeDirSetting() {
    if (saved_) {
      setenv("XDG_RUNTIME_DIR", saved_->c_str(), 1);
    } else {
      unsetenv("XDG_RUNTIME_DIR");
    }
  }

 private:
  // Empty when the variable did not exist, so the destructor removes it instead of leaving an
  // empty value.
  std::optional<std::string> saved_;
};

TEST(PipeNames, OnlyNamesThatStayInTheDirectory) {
  // The name with a NUL is built with its length, 5, because a plain literal would be cut to
  // "nul".
  struct Case {
    std::string name;
    bool safe;
  } cases[] = {
      {"demo", true},       {"a.b", true},    {"..x", true},          {"back\\slash", true},
      {"with space", true}, {"", false},      {".", false},           {"..", false},
      {"a/b", false},       {"../up", false}, {"/etc/passwd", false}, {std::string("nul\0x", 5), false},
  };
  for (const Case& c : cases) EXPECT_EQ(isSafePipeName(c.name), c.safe) << c.name;
}

TEST(PipeNames, RuntimeDirectoryFromTheEnvironment) {
  {
    RuntimeDirSetting set("/run/user/1234");
    EXPECT_EQ(pipeRuntimeDirectory(), "/run/user/1234");
  }
  {
    RuntimeDirSetting relative("relative/dir");
    EXPECT_EQ(pipeRuntimeDirectory(), "/tmp");
  }
  {
    RuntimeDirSetting unset(nullptr);
    EXPECT_EQ(pipeRuntimeDirectory(), "/tmp");
  }
}

TEST(PipeNames, SocketAndLockNeverCoincide) {
  RuntimeDirSetting set("/run/user/1");
  PipePaths plain = pipePaths("x");
  EXPECT_EQ(plain.socket, "/run/user/1/korvel-pipe-x.sock");
  EXPECT_EQ(plain.lock, "/run/user/1/korvel-pipe-x.lock");
  // A pipe whose name ends like another's lock still gets a socket of its own.
  EXPECT_NE(pipePaths("x.lock").socket, plain.lock);
  EXPECT_NE(pipePaths("x.sock").lock, plain.socket);
}

}  // namespace
}  // namespace korvel

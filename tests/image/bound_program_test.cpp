// The run-time as a real executable: a copy of korvel with bytes appended, started in a child
// process in a directory of its own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "image/image_builder.h"

extern char** environ;

namespace korvel {
namespace {

namespace fs = std::filesystem;

// What a fatal error's message box writes before its text, without a display.
const std::string kBox = "message box \"Korvel BASIC Amber Edition\": ";

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

struct Outcome {
  int exitCode;
  std::string standardError;
};

class BoundProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* build = std::getenv("KORVEL_BUILD_DIR");
    ASSERT_NE(build, nullptr) << "run through ctest, which sets KORVEL_BUILD_DIR";
    runtime_ = fs::path(build) / "src" / "korvel";
    ASSERT_TRUE(fs::exists(runtime_));
    char pattern[] = "/tmp/korvel-bound-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // korvel followed by `appended`, made executable.
  fs::path bind(const std::string& appended) {
    fs::path program = dir_ / "program";
    std::string bytes = readFile(runtime_) + appended;
    std::ofstream(program, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    fs::permissions(program, fs::perms::owner_all);
    return program;
  }

  static std::string withTrailer(const std::vector<uint8_t>& image, uint32_t statedLength) {
    std::string s(image.begin(), image.end());
    char trailer[kTrailerSize] = {};
    writeLe32(reinterpret_cast<uint8_t*>(trailer), statedLength);
    std::memcpy(trailer + 5, kTrailerMagic, 9);
    return s + std::string(trailer, kTrailerSize);
  }

  Outcome run(const fs::path& program) {
    fs::path errors = dir_ / "stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, dir_.c_str());
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::string path = program.string();
    char* argv[] = {path.data(), nullptr};
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(spawned, 0);
    int status = 0;
    waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(errors)};
  }

  fs::path runtime_;
  fs::path dir_;
};

TEST_F(BoundProgram, TheRuntimeAloneHasNoImage) {
  Outcome o = run(bind(""));
  EXPECT_EQ(o.exitCode, 0);
  EXPECT_EQ(o.standardError, kBox + "version error -> Ok\n");
}

TEST_F(BoundProgram, AGoodImageLoads) {
  std::vector<uint8_t> image = testing::ImageBuilder().build();
  Outcome o = run(bind(withTrailer(image, static_cast<uint32_t>(image.size()))));
  EXPECT_EQ(o.exitCode, 0);
  EXPECT_EQ(o.standardError, "");
}

TEST_F(BoundProgram, BadImagesStop) {
  std::vector<uint8_t> good = testing::ImageBuilder().build();
  std::vector<uint8_t> oldVersion = good;
  writeLe32(oldVersion.data() + 4, 2100);
  std::vector<uint8_t> padded = good;
  padded.resize(good.size() + 4);
  struct {
    const char* name;
    std::string appended;
    std::string expected;
  } cases[] = {
      {"other version", withTrailer(oldVersion, static_cast<uint32_t>(good.size())), kBox + "version error -> Ok\n"},
      {"stated length beyond the file", withTrailer(good, 0x7FFFFFFF),
       kBox + "Internal error: the trailer gives an image of 2147483647 bytes"},
      {"stated length short of the image", withTrailer(good, static_cast<uint32_t>(good.size()) - 8),
       kBox + "version error -> Ok\n"},
      {"stray bytes behind the image", withTrailer(padded, static_cast<uint32_t>(padded.size())),
       kBox + "Internal error: the header's area sizes add up"},
  };
  for (const auto& c : cases) {
    Outcome o = run(bind(c.appended));
    EXPECT_EQ(o.exitCode, 0) << c.name;
    EXPECT_EQ(o.standardError.rfind(c.expected, 0), 0u) << c.name << ": " << o.standardError;
  }
}

TEST_F(BoundProgram, AnExistingDebugLogIsEmptiedAtStart) {
  std::ofstream(dir_ / "debug") << "left from an earlier run\n";
  run(bind(""));
  EXPECT_TRUE(fs::exists(dir_ / "debug"));
  EXPECT_EQ(readFile(dir_ / "debug"), "");
  fs::remove(dir_ / "debug");
  run(bind(""));
  EXPECT_FALSE(fs::exists(dir_ / "debug")) << "logging stays off when there is no file";
}

}  // namespace
}  // namespace korvel

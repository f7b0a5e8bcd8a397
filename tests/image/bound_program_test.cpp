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
#include "platform/process_exit.h"

// POSIX leaves this declaration to the program. run() passes it to posix_spawn, so the child
// inherits the environment of the test.
extern char** environ;

namespace korvel {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, just as an empty file does. Where the
// difference matters, as for the debug log, a test also asks fs::exists.
std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

struct Outcome {
  // The child's exit status, or -1 when it ended in another way, such as by a signal.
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
    // mkdtemp writes the chosen name over the X's, so the pattern is a writable array and dir_ is
    // set only after the call.
    char pattern[] = "/tmp/korvel-bound-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // korvel followed by `appended`, made executable.
  fs::path bind(const std::string& appended) {
    fs::path program = dir_ / "program";
    std::string bytes = readFile(runtime_) + appended;
    // The temporary stream closes at the end of this statement, so the bytes are written out and
    // no writer is open when run() starts the program; Linux refuses to execute a file that is
    // open for writing.
    std::ofstream(program, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    fs::permissions(program, fs::perms::owner_all);
    return program;
  }

  // The stated length is separate from the image, so that a case can give a false one. The trailer
  // holds it little-endian in bytes 0..3 and the magic in bytes 5..13; its other bytes stay zero.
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
    // The child starts in dir_, where the debug log test puts its file.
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

// The fatal text stays first and as it is, for whoever matches it; the next line says what the
// run-time lacks and how to give it a program.
TEST_F(BoundProgram, TheRuntimeAloneHasNoImage) {
  Outcome o = run(bind(""));
  EXPECT_EQ(o.exitCode, kFatalErrorExitCode);
  EXPECT_EQ(o.standardError,
            "version error\n"
            "korvel: no program is bound to this run-time; bind one with 'kbc bind PROGRAM.kbs -o PROGRAM', "
            "or run one with 'kbc run PROGRAM.kbs'\n");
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
  // Four zero bytes that the trailer's length will include but the header's sizes do not, so only
  // the header's sum is off.
  padded.resize(good.size() + 4);
  // A stated length 8 too small places the start of the image 8 bytes late, behind its magic and
  // version, so that case ends in the version error.
  struct {
    const char* name;
    std::string appended;
    const char* expected;
  } cases[] = {
      {"other version", withTrailer(oldVersion, static_cast<uint32_t>(good.size())), "version error\n"},
      {"stated length beyond the file", withTrailer(good, 0x7FFFFFFF),
       "Internal error: the trailer gives an image of 2147483647 bytes"},
      {"stated length short of the image", withTrailer(good, static_cast<uint32_t>(good.size()) - 8),
       "version error\n"},
      {"stray bytes behind the image", withTrailer(padded, static_cast<uint32_t>(padded.size())),
       "Internal error: the header's area sizes add up"},
  };
  for (const auto& c : cases) {
    Outcome o = run(bind(c.appended));
    EXPECT_EQ(o.exitCode, kFatalErrorExitCode) << c.name;
    // rfind from position 0 is a prefix test, since the internal errors go on after the quoted
    // part.
    EXPECT_EQ(o.standardError.rfind(c.expected, 0), 0u) << c.name << ": " << o.standardError;
  }
}

TEST_F(BoundProgram, AnExistingDebugLogIsEmptiedAtStart) {
  std::ofstream(dir_ / "debug") << "left from an earlier run\n";
  // This run ends with the fatal error for a missing image, yet must have emptied the log by then.
  run(bind(""));
  EXPECT_TRUE(fs::exists(dir_ / "debug"));
  EXPECT_EQ(readFile(dir_ / "debug"), "");
  fs::remove(dir_ / "debug");
  run(bind(""));
  EXPECT_FALSE(fs::exists(dir_ / "debug")) << "logging stays off when there is no file";
}

}  // namespace
}  // namespace korvel

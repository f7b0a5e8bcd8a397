// KORVEL_SNAPSHOT_DIR at the end of a real bound program: the default window stays hidden in a
// program that draws nothing, so it leaves no snapshot, and a directory that does not exist
// does not disturb the program's end. A program that wrote text leaves its window's snapshot
// however it ends, a fatal error included, and says so when the snapshot cannot be written.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "child_process.h"

namespace fs = std::filesystem;

namespace {

using namespace korvel::test;

class WindowSnapshotProgram : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(buildDir().empty()) << "KORVEL_BUILD_DIR is not set";
    ASSERT_FALSE(dir_.path().empty());
    const std::string kbc = (buildDir() / "tools/kbc/kbc").string();
    const std::string image = (dir_.path() / "image.kbi").string();
    const std::string source = std::string(KORVEL_PROGRAM_TESTS_DIR) + "/window_metrics.kbs";
    ASSERT_EQ(runChild({kbc, "asm", source, "-o", image}, dir_.path(), "asm", 60).status, 0);
    program_ = (dir_.path() / "program").string();
    const std::string korvel = (buildDir() / "src/korvel").string();
    ASSERT_EQ(runChild({kbc, "bind", image, "-o", program_, "--runtime", korvel}, dir_.path(), "bind", 60).status, 0);
  }

  ChildResult runWithSnapshots(const fs::path& snapshots) {
    return runChild({program_}, dir_.path(), "run", 20, {{"KORVEL_SNAPSHOT_DIR", snapshots.string()}});
  }

  TempDir dir_;
  std::string program_;
};

TEST_F(WindowSnapshotProgram, AWindowNeverShownLeavesNoSnapshot) {
  const fs::path snapshots = dir_.path() / "snapshots";
  fs::create_directory(snapshots);
  ChildResult ran = runWithSnapshots(snapshots);
  ASSERT_FALSE(ran.timedOut);
  EXPECT_EQ(ran.status, 0);
  EXPECT_TRUE(readLines(dir_.path() / "run.stderr").empty());
  EXPECT_TRUE(fs::is_empty(snapshots));
}

TEST_F(WindowSnapshotProgram, AMissingDirectoryIsNoError) {
  ChildResult ran = runWithSnapshots(dir_.path() / "missing");
  ASSERT_FALSE(ran.timedOut);
  EXPECT_EQ(ran.status, 0);
  EXPECT_TRUE(readLines(dir_.path() / "run.stderr").empty());
  EXPECT_FALSE(fs::exists(dir_.path() / "missing"));
}

struct EndCase {
  const char* name;
  const char* ending;  // what the program does after writing its text
  int exitCode;
};

void PrintTo(const EndCase& c, std::ostream* out) { *out << c.name; }

const EndCase kEndings[] = {
    {"End", "    End #0\n", 0},
    {"End with code 1", "    End #1\n", 0},
    {"built-in 114", "    Builtin 114, #0\n", 0},
    {"the main program returns", "    Return\n", 0},
    {"a fatal error", "    .byte 0x81\n", 70},
    {"an uncaught exception", "    NumDivOp #1, #0, x\n    End #0\n", 70},
};

class SnapshotAtEveryEnd : public testing::TestWithParam<EndCase> {};

// Binds a program that writes text in the default window and then ends as `c` says.
void bindEndingProgram(const EndCase& c, const fs::path& dir) {
  ASSERT_FALSE(buildDir().empty()) << "KORVEL_BUILD_DIR is not set";
  std::ofstream(dir / "program.kbs") << ".block main\n.entry start\n    .num x\n    .finish unit\n"
                                     << "    Builtin 44, #1, #1, \"WWWW\"\n"
                                     << c.ending;
  const std::string kbc = (buildDir() / "tools/kbc/kbc").string();
  const std::string korvel = (buildDir() / "src/korvel").string();
  ASSERT_EQ(runChild({kbc, "asm", "program.kbs", "-o", "image.kbi"}, dir, "asm", 60).status, 0);
  ASSERT_EQ(runChild({kbc, "bind", "image.kbi", "-o", "program", "--runtime", korvel}, dir, "bind", 60).status, 0);
}

TEST_P(SnapshotAtEveryEnd, ShowsTheWrittenText) {
  const EndCase& c = GetParam();
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  ASSERT_NO_FATAL_FAILURE(bindEndingProgram(c, dir.path()));
  const std::string program = (dir.path() / "program").string();
  const fs::path snapshots = dir.path() / "snapshots";
  fs::create_directory(snapshots);
  ChildResult ran = runChild({program}, dir.path(), "run", 20, {{"KORVEL_SNAPSHOT_DIR", snapshots.string()}});
  ASSERT_FALSE(ran.timedOut);
  EXPECT_EQ(ran.status, c.exitCode);
  QImage snapshot;
  ASSERT_TRUE(snapshot.load(QString::fromStdString((snapshots / "window-0.png").string()))) << "no snapshot";
  int ink = 0;
  for (int y = 0; y < snapshot.height(); y++) {
    for (int x = 0; x < snapshot.width(); x++) ink += (snapshot.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
  }
  EXPECT_GT(ink, 0) << "the text is in the snapshot";
}

// A snapshot that cannot be written is output lost where no error reaches the program: standard
// error names the file and why, and an end that would have been 0 exits with 74 (a fatal error
// keeps its own code).
TEST_P(SnapshotAtEveryEnd, ThatCannotBeWrittenIsReported) {
  const EndCase& c = GetParam();
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  ASSERT_NO_FATAL_FAILURE(bindEndingProgram(c, dir.path()));
  const fs::path snapshots = dir.path() / "snapshots";
  fs::create_directory(snapshots);
  fs::create_symlink("/dev/full", snapshots / "window-0.png");
  ChildResult ran = runChild({(dir.path() / "program").string()}, dir.path(), "run", 20,
                             {{"KORVEL_SNAPSHOT_DIR", snapshots.string()}});
  ASSERT_FALSE(ran.timedOut);
  EXPECT_EQ(ran.status, c.exitCode == 0 ? 74 : c.exitCode);
  const std::vector<std::string> errors = readLines(dir.path() / "run.stderr");
  const std::string told = "window snapshot " + (snapshots / "window-0.png").string() + ": No space left on device";
  EXPECT_NE(std::find(errors.begin(), errors.end(), told), errors.end())
      << "standard error: " << errors.size() << " lines";
}

std::string caseName(const testing::TestParamInfo<EndCase>& info) {
  std::string name = info.param.name;
  for (char& ch : name) {
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Endings, SnapshotAtEveryEnd, testing::ValuesIn(kEndings), caseName);

}  // namespace

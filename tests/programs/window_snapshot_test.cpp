// KORVEL_SNAPSHOT_DIR at the end of a real bound program: the default window stays hidden in a
// program that draws nothing, so it leaves no snapshot, and a directory that cannot be written
// does not disturb the program's end.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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

}  // namespace

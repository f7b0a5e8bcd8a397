// A debug log that cannot be written is no error of the program: it runs to its end as it would,
// and standard error says once, naming the log, that its lines are lost.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "child_process.h"

namespace {

using namespace korvel::test;

TEST(DebugLogProgram, ALogOnAFullDiskIsReportedOnceAndTheProgramGoesOn) {
  ASSERT_FALSE(buildDir().empty()) << "KORVEL_BUILD_DIR is not set";
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  std::ofstream(dir.path() / "program.kbs") << ".block main\n.entry start\n    .finish unit\n"
                                            << "    Builtin 437, \"DEBUG\", \"one\", #0\n"
                                            << "    Builtin 437, \"DEBUG\", \"two\", #0\n"
                                            << "    End #3\n";
  const std::string kbc = (buildDir() / "tools/kbc/kbc").string();
  const std::string korvel = (buildDir() / "src/korvel").string();
  ASSERT_EQ(runChild({kbc, "asm", "program.kbs", "-o", "image.kbi"}, dir.path(), "asm", 60).status, 0);
  ASSERT_EQ(runChild({kbc, "bind", "image.kbi", "-o", "program", "--runtime", korvel}, dir.path(), "bind", 60).status,
            0);
  std::filesystem::create_symlink("/dev/full", dir.path() / "debug");
  ChildResult ran = runChild({(dir.path() / "program").string()}, dir.path(), "run", 20);
  ASSERT_FALSE(ran.timedOut);
  EXPECT_EQ(ran.status, 0);
  const std::string log = std::filesystem::canonical(dir.path()).string() + "/debug";
  EXPECT_EQ(readLines(dir.path() / "run.stderr"),
            std::vector<std::string>{"debug log " + log + ": No space left on device; its lines are lost"});
}

}  // namespace

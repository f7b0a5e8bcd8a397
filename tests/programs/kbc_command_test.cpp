// The kbc command line and the loader as a user meets them: exit statuses, what is written and
// what is not, a bound program's bytes, the run-time without an image.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "child_process.h"

namespace {

using namespace korvel::test;

class KbcCommand : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(buildDir().empty()) << "KORVEL_BUILD_DIR is not set";
    ASSERT_FALSE(dir_.path().empty());
  }
  fs::path write(const std::string& name, const std::string& text) {
    fs::path p = dir_.path() / name;
    std::ofstream(p) << text;
    return p;
  }
  ChildResult kbc(std::vector<std::string> args, const std::string& name = "kbc") {
    args.insert(args.begin(), kbc_);
    return runChild(args, dir_.path(), name, 60, {{"TMPDIR", (dir_.path() / "tmp").string()}});
  }
  std::vector<std::string> err(const std::string& name = "kbc") { return readLines(dir_.path() / (name + ".stderr")); }
  std::string bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  TempDir dir_;
  std::string kbc_ = (buildDir() / "tools/kbc/kbc").string();
  std::string korvel_ = (buildDir() / "src/korvel").string();
  const std::string minimal_ = ".block b\n.entry main\n.finish unit\nEnd #0\n";
};

TEST_F(KbcCommand, AsmErrorsWriteNothing) {
  fs::path src = write("bad.kbs", ".block b\n.entry main\n.finish unit\nNumMove\n");
  ChildResult r = kbc({"asm", src.string(), "-o", "out.kbi"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(err(), std::vector<std::string>{src.string() + ":4: NumMove takes num, num; 0 given"});
  EXPECT_FALSE(fs::exists(dir_.path() / "out.kbi"));
}

TEST_F(KbcCommand, BindWritesRuntimeImageAndTrailerExecutable) {
  fs::path src = write("p.kbs", minimal_);
  ASSERT_EQ(kbc({"asm", src.string(), "-o", "p.kbi"}).status, 0);
  ASSERT_EQ(kbc({"bind", "p.kbi", "-o", "prog", "--runtime", korvel_}).status, 0);
  std::string runtime = bytes(korvel_), image = bytes(dir_.path() / "p.kbi"), program = bytes(dir_.path() / "prog");
  ASSERT_EQ(program.size(), runtime.size() + image.size() + 14);
  EXPECT_EQ(program.substr(0, runtime.size()), runtime);
  EXPECT_EQ(program.substr(runtime.size(), image.size()), image);
  uint32_t length = static_cast<uint8_t>(program[program.size() - 14]) | (static_cast<uint8_t>(program[program.size() - 13]) << 8);
  EXPECT_EQ(length, image.size());
  EXPECT_EQ(program.substr(program.size() - 10), std::string("\0OS2Magic\0", 10));
  struct stat st {};
  ASSERT_EQ(stat((dir_.path() / "prog").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);
}

// A built-in defined by the image that korvel also has natively stops the start with "DUP n"
// and exit status 1: kbc run passes that status on and leaves no temporary program behind.
TEST_F(KbcCommand, RunPassesTheExitStatusAndCleansUp) {
  fs::create_directory(dir_.path() / "tmp");
  fs::path src = write("dup.kbs", ".builtin 65 helper\n" + minimal_ + ".entry helper\n.finish unit\nReturn\n");
  ChildResult r = kbc({"run", src.string(), "--runtime", korvel_, "--", "a", "b c"}, "run");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(err("run"), std::vector<std::string>{"DUP 65"});
  EXPECT_TRUE(fs::is_empty(dir_.path() / "tmp"));
  fs::path ok = write("ok.kbs", minimal_);
  EXPECT_EQ(kbc({"run", ok.string(), "--runtime", korvel_}, "ok").status, 0);
}

TEST_F(KbcCommand, DisReportsMalformedImagesAndReadsBoundPrograms) {
  fs::path src = write("p.kbs", minimal_);
  ASSERT_EQ(kbc({"asm", src.string(), "-o", "p.kbi"}).status, 0);
  std::string image = bytes(dir_.path() / "p.kbi");
  std::ofstream(dir_.path() / "short.kbi", std::ios::binary) << image.substr(0, 2100);
  EXPECT_EQ(kbc({"dis", "short.kbi"}, "short").status, 1);
  EXPECT_EQ(err("short"), std::vector<std::string>{"kbc dis: short.kbi: image offset 0x8: the header's area sizes add up to " +
                                                   std::to_string(image.size()) + " bytes, but the image has 2100"});
  ASSERT_EQ(kbc({"bind", "p.kbi", "-o", "prog", "--runtime", korvel_}).status, 0);
  ASSERT_EQ(kbc({"dis", "p.kbi", "-o", "p.txt"}).status, 0);
  ASSERT_EQ(kbc({"dis", "prog", "-o", "prog.txt"}).status, 0);
  EXPECT_EQ(bytes(dir_.path() / "p.txt"), bytes(dir_.path() / "prog.txt"));
  ASSERT_EQ(kbc({"asm", "p.txt", "-o", "again.kbi"}).status, 0);
  EXPECT_EQ(bytes(dir_.path() / "again.kbi"), image);
}

TEST_F(KbcCommand, UsageMistakesExitWithTwo) {
  EXPECT_EQ(kbc({"frobnicate"}).status, 2);
  EXPECT_EQ(kbc({"asm"}).status, 2);
  EXPECT_EQ(kbc({"bind", "x.kbi"}).status, 2);
  EXPECT_EQ(kbc({"dis", "--bogus"}).status, 2);
  EXPECT_EQ(kbc({"run", "--help"}).status, 0);
}

// The run-time on its own carries no trailer: it starts nothing and says so.
TEST_F(KbcCommand, RuntimeWithoutImageSaysVersionError) {
  ChildResult r = runChild({korvel_}, dir_.path(), "bare", 20);
  EXPECT_EQ(r.status, 70);  // the fatal exit code
  std::vector<std::string> lines = readLines(dir_.path() / "bare.stderr");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "version error");
  EXPECT_EQ(lines[1].rfind("korvel: no program is bound to this run-time; bind one with 'kbc bind", 0), 0u) << lines[1];
}

}  // namespace

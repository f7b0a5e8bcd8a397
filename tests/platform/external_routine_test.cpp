// External routines end to end: a program calls procedures of the test library through routines
// whose templates end with the external-routine code. The library's path is known only to the
// build, so the program's source is written here with the path filled in, then assembled, bound
// and run in a directory of its own.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/child_process.h"

namespace korvel {
namespace {

namespace fs = std::filesystem;

// Each step leaves its result in a cell that check then compares, and check writes the label with
// " ok" or " bad", so a wrong value changes a line and does not stop the program. The numbers
// build on each other: x goes 41 to 42; subtract puts 10 - 3 = 7 in y and leaves x at 10;
// addOneElsewhere makes x 11, and two addOneShortName calls make it 13.
constexpr const char* kProgram = R"(
.block main
.entry start
    .num x, y, n
    .finish unit
    NumMove #41, x
    Call addOne, x
    Call check, x, #42, "add one"
    Call countCalls, n
    Call countCalls, n
    Call check, n, #2, "second call"
    NumMove #10, x
    NumMove #3, y
    Call subtract, x, y
    Call check, y, #7, "last parameter lowest"
    Call addOneElsewhere, "a by-value string", x
    Call check, x, #11, "second record of one procedure"
    Call addOneShortName, x
    Call addOneShortName, x
    Call check, x, #13, "short procedure name"
    End #0

.entry addOne
    .ref num value
    .finish external "korvel_test_add_one", "LIBRARY"
; A by-value string before the reference: the reference's slot is still the lowest.
.entry addOneElsewhere
    .param str unused
    .ref num value
    .finish external "korvel_test_add_one", "LIBRARY"
.entry countCalls
    .out num count
    .finish external "korvel_test_count_calls", "LIBRARY"
.entry subtract
    .ref num a
    .ref num b
    .finish external "korvel_test_subtract", "LIBRARY"
; The procedure name with its NUL is shorter than the resolved form, whose rewrite runs into the
; library name: the second call must go by the resolved form alone.
.entry addOneShortName
    .ref num value
    .finish external "k1", "LIBRARY"

.entry check
    .param num actual
    .param num expected
    .param str label
    .str line
    .num v
    .finish unit
    NumEqualTest actual, expected
    JumpIfSet good
    StrConcat label, " bad", line
    Builtin 437, "DEBUG", line, v
    Return
good:
    StrConcat label, " ok", line
    Builtin 437, "DEBUG", line, v
    Return
)";

// The search starts again from the front after each replacement, so the library's path must not
// contain the placeholder word itself. The 7 is that word's length.
std::string withLibrary(std::string text, const std::string& library) {
  for (size_t at; (at = text.find("LIBRARY")) != std::string::npos;) text.replace(at, 7, library);
  return text;
}

// Gives -1 when the child cannot be started, its exit status when it ends by itself, and 128 plus
// the signal number when a signal ends it, so a program killed by signal 11 shows as 139. The
// status is read only after waitFor has returned true.
int run(const std::vector<std::string>& argv) {
  std::optional<ChildProcess> child = ChildProcess::start(argv);
  if (!child) return -1;
  while (!child->waitFor(1000)) {
  }
  return WIFEXITED(child->status()) ? WEXITSTATUS(child->status()) : 128 + WTERMSIG(child->status());
}

// A file that cannot be opened gives an empty list, which then fails the comparison in the test.
std::vector<std::string> lines(const fs::path& file) {
  std::vector<std::string> out;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

class ExternalRoutine : public testing::Test {
 protected:
  void SetUp() override {
    const char* build = std::getenv("KORVEL_BUILD_DIR");
    ASSERT_NE(build, nullptr) << "run through ctest, which sets KORVEL_BUILD_DIR";
    kbc_ = fs::path(build) / "tools/kbc/kbc";
    korvel_ = fs::path(build) / "src/korvel";
    ASSERT_TRUE(fs::exists(kbc_) && fs::exists(korvel_));
    // mkdtemp replaces the X's in place, so this has to be a writable array, and dir_ may take the
    // name only after the call.
    char pattern[] = "/tmp/korvel-external-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  // gtest calls this even when SetUp failed; dir_ may then still be empty, and remove_all finds
  // nothing to delete.
  void TearDown() override { fs::remove_all(dir_); }

  fs::path kbc_, korvel_, dir_;

  // The lines the program logs, the library named in its source as `library` (kbc's string
  // syntax); a line naming the step that failed instead. It runs without drive settings.
  std::vector<std::string> runWith(const std::string& library) {
    fs::path source = dir_ / "external.kbs";
    std::ofstream(source) << withLibrary(kProgram, library);
    fs::path image = dir_ / "external.kbi";
    fs::path program = dir_ / "program";
    if (run({kbc_, "asm", source, "-o", image}) != 0) return {"asm failed"};
    if (run({kbc_, "bind", image, "-o", program, "--runtime", korvel_}) != 0) return {"bind failed"};
    std::ofstream(dir_ / "debug").flush();
    if (run({"/bin/sh", "-c", "unset KORVEL_DRIVE_C KORVEL_CURRENT_DRIVE; cd \"$0\" && ./program", dir_}) != 0)
      return {"run failed"};
    return lines(dir_ / "debug");
  }
};

const std::vector<std::string> kAllCalled{"add one ok", "second call ok", "last parameter lowest ok",
                                          "second record of one procedure ok", "short procedure name ok"};

TEST_F(ExternalRoutine, CallsProceduresOfALibraryWithTheParameterSlots) {
  EXPECT_EQ(runWith(KORVEL_TEST_PROCEDURES), kAllCalled);
}

// "C:\DIR\LIB.DLL": the current drive is the host's root, and "\" separates the components.
TEST_F(ExternalRoutine, ALibraryNamedAsTheOriginalNamesFilesIsLoadedFromWhereTheNameLeads) {
  std::string windowsName = "C:";
  for (char c : std::string(KORVEL_TEST_PROCEDURES)) windowsName += c == '/' ? std::string("\\\\") : std::string(1, c);
  EXPECT_EQ(runWith(windowsName), kAllCalled);
}

}  // namespace
}  // namespace korvel

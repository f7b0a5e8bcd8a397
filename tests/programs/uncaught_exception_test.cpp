// What "uncaught exception" says about an error that no handler traps: the code, the text (the
// raiser's own message, else the image's message table's line), and the line and routine name of
// the innermost position with a line number. Each part the run-time does not know is left out.
#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "child_process.h"

namespace {

using namespace korvel::test;

// Runs small assembly programs that each end in an untrapped error and compares what they write to
// standard error with one expected line. Each row of the case table pairs a program with that line
// and says whether the message table goes in front of the source. The parameterised test writes
// the source to a fresh directory, then assembles, binds and runs it in that order, since each
// step needs the file the one before it made. The rows share no state, so they can run in any
// order.
const char* const kMessages = R"(.messages messages
    3001 Division by zero.
    5001 Array too large.
.end
)";

struct UncaughtCase {
  const char* name;
  // When false, the .messages block is left out of the source, so error 3001 is reported by its
  // number alone.
  bool messageTable;
  const char* program;
  // The whole of standard error, without the line end; one more line of output fails the case.
  const char* expected;
};

const UncaughtCase kCases[] = {
    {"code, table text, line and name", true, R"(
.block main
.entry start
    .num x
    .finish unit
    .name "START"
    .line 20
    NumDivOp #1, #0, x
    End #0
)",
     R"(uncaught exception: error 3001 "Division by zero." at line 20 in START)"},
    {"no message table: no text", false, R"(
.block main
.entry start
    .num x
    .finish unit
    .name "START"
    .line 20
    NumDivOp #1, #0, x
    End #0
)",
     "uncaught exception: error 3001 at line 20 in START"},
    {"no line table: no position", true, R"(
.block main
.entry start
    .num x
    .finish unit
    NumDivOp #1, #0, x
    End #0
)",
     R"(uncaught exception: error 3001 "Division by zero.")"},
    {"line numbers without a name", true, R"(
.block main
.entry start
    .num x
    .finish unit
    .line 7
    NumDivOp #1, #0, x
    End #0
)",
     R"(uncaught exception: error 3001 "Division by zero." at line 7)"},
    {"the innermost routine with line numbers", true, R"(
.block main
.entry start
    .num x
    .finish unit
    .name "START"
    .line 10
    Call divide
    End #0
.entry divide
    .num y
    .finish unit
    .name "divide"
    .line 3
    NumDivOp #1, #0, y
    Return
)",
     R"(uncaught exception: error 3001 "Division by zero." at line 3 in divide)"},
    {"library code without line numbers: its caller's line", true, R"(
.block main
.entry start
    .finish unit
    .name "START"
    .line 30
    Call divide
    End #0
.block library
.entry divide
    .num y
    .finish unit
    NumDivOp #1, #0, y
    Return
)",
     R"(uncaught exception: error 3001 "Division by zero." at line 30 in START)"},
    {"an inner name", true, R"(
.block main
.entry start
    .finish unit
    .name "START"
    .line 10
    Call helper
    End #0
.entry helper
    .num y
    .finish internal
    .inner "helper"
    .line 2
    NumDivOp #1, #0, y
    Return
)",
     R"(uncaught exception: error 3001 "Division by zero." at line 2 in helper)"},
    {"CauseException: the program's code and message", true, R"(
.block main
.entry start
    .finish unit
    .name "START"
    .line 10
    CauseException #4242, "my message"
    End #0
)",
     R"(uncaught exception: error 4242 "my message" at line 10 in START)"},
    {"CauseException without a message: the table's text", true, R"(
.block main
.entry start
    .finish unit
    .name "START"
    .line 10
    CauseException #3001, ""
    End #0
)",
     R"(uncaught exception: error 3001 "Division by zero." at line 10 in START)"},
    {"CauseException of a code the table lacks", true, R"(
.block main
.entry start
    .finish unit
    .name "START"
    .line 10
    CauseException #4242, ""
    End #0
)",
     "uncaught exception: error 4242 at line 10 in START"},
    {"re-raised to no outer handler: where it first arose", true, R"(
.block main
.entry start
    .num x
    .finish unit
    .name "START"
    .line 1
    EnterHandlerBlock body
    End #0
body:
    .protect
    .line 5
    Call divide
    .line 6
    LeaveHandlerBlock
    .handler
    .line 7
    Builtin 345
    LeaveHandlerBlock
.entry divide
    .num y
    .finish unit
    .name "divide"
    .line 40
    NumDivOp #1, #0, y
    Return
)",
     R"(uncaught exception: error 3001 "Division by zero." at line 40 in divide)"},
    {"raised while the first frame is built", true, R"(
.block main
.entry start
    .numarray big(1 to 100000, 1 to 100000)
    .finish unit
    .name "START"
    .line 1
    End #0
)",
     R"(uncaught exception: error 5001 "Array too large.")"},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// UncaughtCase. Without it a failure would print the struct's raw bytes, which are mostly
// pointers.
void PrintTo(const UncaughtCase& c, std::ostream* out) { *out << c.name; }

class UncaughtException : public testing::TestWithParam<UncaughtCase> {};

TEST_P(UncaughtException, SaysWhatTheRunTimeKnows) {
  const UncaughtCase& c = GetParam();
  ASSERT_FALSE(buildDir().empty()) << "KORVEL_BUILD_DIR is not set";
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  const fs::path source = dir.path() / "program.kbs";
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the assembler opens it.
  std::ofstream(source) << (c.messageTable ? kMessages : "") << c.program;
  const std::string kbc = (buildDir() / "tools/kbc/kbc").string();
  const std::string korvel = (buildDir() / "src/korvel").string();
  const std::string program = (dir.path() / "program").string();
  // The check for no lines guards front(), which is undefined on an empty vector.
  ASSERT_EQ(runChild({kbc, "asm", source.string(), "-o", "image.kbi"}, dir.path(), "asm", 60).status, 0)
      << (readLines(dir.path() / "asm.stderr").empty() ? "" : readLines(dir.path() / "asm.stderr").front());
  ASSERT_EQ(runChild({kbc, "bind", "image.kbi", "-o", program, "--runtime", korvel}, dir.path(), "bind", 60).status, 0);
  ChildResult ran = runChild({program}, dir.path(), "run", 20);
  ASSERT_FALSE(ran.timedOut);
  // The exit status is 70 whatever the error code, for 3001 as for a program's own 4242.
  EXPECT_EQ(ran.status, 70);
  EXPECT_EQ(readLines(dir.path() / "run.stderr"), std::vector<std::string>{c.expected});
}

// GoogleTest accepts only letters, digits and underscores here and requires unique names: "an
// inner name" becomes "an_inner_name". Two rows whose names differ only in punctuation would
// therefore clash.
std::string caseName(const testing::TestParamInfo<UncaughtCase>& info) {
  std::string name = info.param.name;
  for (char& ch : name) {
    // The cast matters because isalnum is undefined for negative values, which a plain char can
    // hold.
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Forms, UncaughtException, testing::ValuesIn(kCases), caseName);

}  // namespace

// Mistakes in source are reported as file:line: message, and no image is produced.
#include <gtest/gtest.h>

#include "kbc_support.h"

namespace korvel::kbc {
namespace {

// A case that starts with this prefix has its own first line at 6. x and s give it one numeric and
// one string slot, so that mistakes of type can be told from unknown names.
const std::string kFrame = ".block b\n.entry main\n.num x\n.str s\n.finish unit\n";  // lines 1..5

struct ErrorCase {
  std::string source;
  std::string message;  // the first error, exactly
};

TEST(KbcAsmErrors, ReportedWithFileAndLine) {
  // Names match with their case: nummove is unknown, though close enough for a suggestion, while
  // Frobnicate resembles nothing and gets none. The bytes 0x01 and 0xE9 reach the assembler raw
  // and are printed as escapes; in the .name case the source itself spells the escape, and the
  // name fails once that is decoded. For .finish external, "f" and "l" with their NULs make 4
  // bytes, one short of the 5 needed.
  const ErrorCase cases[] = {
      {kFrame + "nummove x, x\n", "t.kbs:6: unknown instruction 'nummove'; did you mean NumMove?"},
      {kFrame + "Frobnicate\n", "t.kbs:6: unknown instruction 'Frobnicate'"},
      {kFrame + "NumMove x\n", "t.kbs:6: NumMove takes num, num; 1 given"},
      {kFrame + "NumMove x, nothere\n", "t.kbs:6: unknown name 'nothere' in entry 'main'"},
      {kFrame + "NumMove s, x\n", "t.kbs:6: 's' is a string, but this operand is numeric"},
      {kFrame + "StrAssignOp #1, s\n", "t.kbs:6: a numeric constant stands where a string operand is expected"},
      {kFrame + "Jump nowhere\n", "t.kbs:6: unknown label 'nowhere'"},
      {kFrame + "a:\na:\n", "t.kbs:7: label 'a' is already defined"},
      {kFrame + "Builtin 512\n", "t.kbs:6: built-in numbers lie in 0..511"},
      {kFrame + "Builtin 200, [FrameCell 8]\n",
       "t.kbs:6: cannot tell which table this operand belongs to: write n:, s:, na: or sa: before it"},
      {kFrame + "Call nobody\n", "t.kbs:6: unknown entry 'nobody'"},
      {kFrame + "NumMvoe x, x\n", "t.kbs:6: unknown instruction 'NumMvoe'; did you mean NumMove?"},
      {kFrame + "JumpIfSte top\ntop:\n", "t.kbs:6: unknown instruction 'JumpIfSte'; did you mean JumpIfSet?"},
      {kFrame + ".blokc c\n", "t.kbs:6: unknown directive .blokc; did you mean .block?"},
      {kFrame + ".protcet\n", "t.kbs:6: unknown directive .protcet; did you mean .protect?"},
      {kFrame + ".header versoin 1\n", "t.kbs:6: unknown header field 'versoin'; did you mean version?"},
      {kFrame + "Nu\x01m x\n", "t.kbs:6: unexpected character '\\x01'"},
      {kFrame + "NumMove x, \xE9t\xE9\n", "t.kbs:6: unexpected character '\\xE9'"},
      {"", "t.kbs:1: nothing to run: the source has no .block with an .entry, and an image needs a main entry"},
      {"; only a comment\n\n",
       "t.kbs:1: nothing to run: the source has no .block with an .entry, and an image needs a main entry"},
      {"; a block\n.block b\nNop\n", "t.kbs:2: block 'b' has no .entry, and an image needs a main entry to start at"},
      {kFrame + "Builtin 27, x, x\n",
       "t.kbs:6: built-in 27 (scale by power of two) takes 3 operands (N x, I n, out N); 2 given"},
      {kFrame + "Builtin 240, x\n", "t.kbs:6: built-in 240 (reseed random numbers) takes no operands; 1 given"},
      {kFrame + "Builtin 94, #1\n",
       "t.kbs:6: built-in 94 (call routine) takes at least 2 operands (I routine, I offset, ...); 1 given"},
      {kFrame + "Builtin 27, x, s, x\n",
       "t.kbs:6: operand 2 of built-in 27 (scale by power of two) is I n, a number; 's' is a string"},
      {kFrame + "Builtin 19, #5, s\n",
       "t.kbs:6: operand 1 of built-in 19 (uppercase) is S s, a string; the constant #5 is a number"},
      {kFrame + "Builtin 10, n:[FrameCell 8], x\n",
       "t.kbs:6: operand 1 of built-in 10 (length) is S s, a string; the operand marked num: is a number"},
      {kFrame + "Builtin 10, s, nothere\n", "t.kbs:6: unknown name 'nothere' in entry 'main'"},
      {kFrame + ".line 10\nNop\n.line 5\n",
       "t.kbs:8: line 5 follows line 10: line numbers only grow until the next .name or .inner"},
      {kFrame + "NumMove \"text\n", "t.kbs:6: string literal is not closed"},
      {".block b\n.entry main\n.num x\nNop\n", "t.kbs:4: the template of entry 'main' (line 2) has no .finish"},
      {".entry main\n", "t.kbs:1: code and tables belong to a block: write .block NAME first"},
      {kFrame + ".num y\n", "t.kbs:6: .num belongs to a frame template, right after .entry"},
      {kFrame + ".bogus\n", "t.kbs:6: unknown directive .bogus"},
      {kFrame + ".name \"caf\\xE9\"\n", "t.kbs:6: a name holds bytes 0x01..0x7F only"},
      {kFrame + ".header colour 3\n", "t.kbs:6: unknown header field 'colour'"},
      {kFrame + "NumMove [Nowhere 8], x\n", "t.kbs:6: unknown operand mode 'Nowhere'"},
      {kFrame + ".messages m\n12x oops\n.end\n", "t.kbs:7: a message line is CODE TEXT, and '12x' is not a code"},
      {kFrame + ".messages m\n1 a\n1 b\n.end\n", "t.kbs:9: message code 1 is listed twice"},
      {".block b\n.entry main\n.ref num r\n.finish unit\nNumMove outer.r, r\n",
       "t.kbs:5: 'outer.r' is a reference slot and outer. has no indirect mode: write [Mode offset] for the slot "
       "itself"},
      {kFrame + ".entry other\n.param num p\n.finish unit\nCall other, x, x\n",
       "t.kbs:9: the callee takes 1 operand(s) (num); 2 given"},
      {kFrame + ".builtin 3 main\n.builtin 3 main\n", "t.kbs:7: built-in 3 is defined twice"},
      {".block b\n.entry e\n.ref num r\n.param str s\n.finish unit\n",
       "t.kbs:4: a slot the frame owns (string or array) cannot follow a reference slot (.ref, .out, .reserve)"},
      {".block b\n.entry e\n.channel 1\n.param num n\n.finish unit\n",
       "t.kbs:4: .param num cannot follow .channel: channel cells are the last cells of a frame"},
      // Bounds at the ends of the 64-bit range: the extent must not be formed before they are checked.
      {".block b\n.entry e\n.numarray a(-9223372036854775808 to 0)\n.finish unit\n",
       "t.kbs:3: array bounds out of range"},
      {".block b\n.entry e\n.numarray a(0 to 9223372036854775807)\n.finish unit\n",
       "t.kbs:3: array bounds out of range"},
      {".block b\n.entry e\n.numarray a(-2147483648 to 9223372036854775807)\n.finish unit\n",
       "t.kbs:3: array bounds out of range"},
      {".block b\n.entry e\n.numarray a(5 to 3)\n.finish unit\n", "t.kbs:3: array bounds out of range"},
      {".block b\n.entry e\n.numarray a(-2147483648 to 2147483648)\n.finish unit\n",
       "t.kbs:3: array bounds out of range"},
      {".block b\n.entry e\n.finish external \"f\", \"l\"\n",
       "t.kbs:3: the procedure and library names with their NULs take fewer than the 5 bytes the resolved record "
       "needs"},
  };
  for (const auto& c : cases) {
    AsmResult r = assembleText(c.source, "t.kbs");
    // An assertion, since front() on an empty vector is undefined. It ends the whole test, so the
    // cases behind a failing one do not run.
    ASSERT_FALSE(r.errors.empty()) << c.source;
    // Only the first error is compared; the tests further down look at complete lists.
    EXPECT_EQ(r.errors.front(), c.message) << c.source;
    EXPECT_TRUE(r.image.empty()) << c.source;
  }
}

// The extent is upper - lower + 1. The first shape gives 2147483646 + 2147483648 + 1 = 4294967295.
// The second has an upper bound beyond the signed 32-bit range, which is accepted with an extent
// of 2147483647. The third is an empty array, its upper bound one below the lower. Close
// neighbours fail in the table above: (-2147483648 to 2147483648) has 2^32 + 1 elements, and (5 to
// 3) would have -1.
TEST(KbcAsmErrors, ArrayBoundsAtTheEdgesOfTheirRangeAreTaken) {
  // The widest shapes the range check lets through: extents of 2^32 - 1 and of 0.
  for (const char* shape : {"(-2147483648 to 2147483646)", "(2147483647 to 4294967293)", "(4 to 3)"}) {
    AsmResult r =
        assembleText(std::string(".block b\n.entry e\n.numarray a") + shape + "\n.finish unit\nEnd\n", "t.kbs");
    EXPECT_TRUE(r.errors.empty()) << shape << ": " << (r.errors.empty() ? "" : r.errors.front());
  }
}

TEST(KbcAsmErrors, EveryBadLineIsReported) {
  AsmResult r = assembleText(kFrame + "Bad1\nNumMove x, x\nBad2\n", "t.kbs");
  ASSERT_EQ(r.errors.size(), 2u);
  EXPECT_EQ(r.errors[0], "t.kbs:6: unknown instruction 'Bad1'");
  EXPECT_EQ(r.errors[1], "t.kbs:8: unknown instruction 'Bad2'");
}

// Labels are resolved when the block is laid out, after every operand: their errors still take
// their places by line, and every unknown label is reported, not the first alone.
TEST(KbcAsmErrors, ErrorsOfEveryKindComeInLineOrder) {
  AsmResult r = assembleText(kFrame +
                                 "Jump one\n"                 // 6
                                 "NumMove x, nothere\n"       // 7
                                 "JumpIfSet two\n"            // 8
                                 "OnGoto x, 1, (three, 6)\n"  // 9
                                 "Builtin 27, x\n",           // 10
                             "t.kbs");
  const std::vector<std::string> want = {
      "t.kbs:6: unknown label 'one'",
      "t.kbs:7: unknown name 'nothere' in entry 'main'",
      "t.kbs:8: unknown label 'two'",
      "t.kbs:9: unknown label 'three'",
      "t.kbs:10: built-in 27 (scale by power of two) takes 3 operands (N x, I n, out N); 1 given",
  };
  // Comparing the whole list also catches an extra, missing or misplaced error.
  EXPECT_EQ(r.errors, want);
}

// A mistake inside a template or a message table is reported once, not again as the template or
// table left open behind it.
TEST(KbcAsmErrors, AFailedLineIsNotReportedAgainAsWhatItLeftOpen) {
  // Each source leaves something open that could bring a second error. The failed .finish leaves
  // the template of e without an end when End follows; the .end that finds code 1 twice still has
  // to close its table; and the template that Nop breaks into has no .finish up to the end of the
  // source.
  const ErrorCase cases[] = {
      {".block b\n.entry e\n.finish external \"f\", \"l\"\nEnd\n",
       "t.kbs:3: the procedure and library names with their NULs take fewer than the 5 bytes the resolved record "
       "needs"},
      {kFrame + ".messages m\n1 a\n1 b\n.end\nEnd\n", "t.kbs:9: message code 1 is listed twice"},
      {".block b\n.entry main\n.num x\nNop\n", "t.kbs:4: the template of entry 'main' (line 2) has no .finish"},
  };
  for (const auto& c : cases) {
    AsmResult r = assembleText(c.source, "t.kbs");
    // The list must hold this message alone. A check of the first error only would miss a repeat.
    EXPECT_EQ(r.errors, std::vector<std::string>{c.message}) << c.source;
  }
}

// Protected blocks are found through the line table, which kbc writes for .line directives only.
TEST(KbcAsmWarnings, ProtectedBlocksThatTheLineScanCannotServe) {
  const std::string start = ".block b\n.entry main\n.num i, x\n.finish unit\n";  // lines 1..4
  struct Case {
    std::string source;
    std::vector<std::string> warnings;
  } cases[] = {
      {start + ".protect\nNumDivOp #1, i, x\n.handler\nEnd\n",
       {"t.kbs:5: warning: this protected block has no .line inside it, so the line scan never finds it and its "
        "handler never runs: give its first line a .line after .protect"}},
      {start + ".line 10\n.protect\nNumDivOp #1, i, x\n.handler\nEnd\n",
       {"t.kbs:6: warning: this protected block has no .line inside it, so the line scan never finds it and its "
        "handler never runs: give its first line a .line after .protect"}},
      {start + ".protect\n.line 20\nNumDivOp #1, i, x\n.handler\n.line 30\nEnd\n",
       {"t.kbs:8: warning: the handler starts on line 20, the protected block's last line: an error raised on "
        "line 20 reaches it with no exception recorded (error code 0); give the handler's first .line before "
        ".handler"}},
      {start + ".protect\n.line 20\nNumDivOp #1, i, x\n.line 30\n.handler\nEnd\n", {}},
      // The block's last line leaves the block and nothing else: no error can arise on it.
      {start + ".protect\n.line 20\nNumDivOp #1, i, x\n.line 21\nLeaveHandlerBlock\n.handler\n.line 22\nEnd\n", {}},
      {start + ".protect\n.handler\nEnd\n", {}},
      {start + ".line 10\nNumDivOp #1, i, x\nEnd\n", {}},
  };
  for (const Case& c : cases) {
    AsmResult r = assembleText(c.source, "t.kbs");
    // A warning does not fail the assembly: ok() stays true and the image is produced, so only the
    // list of warnings tells these cases apart.
    EXPECT_TRUE(r.ok()) << c.source;
    EXPECT_FALSE(r.image.empty()) << c.source;
    EXPECT_EQ(r.warnings, c.warnings) << c.source;
  }
}

}  // namespace
}  // namespace korvel::kbc

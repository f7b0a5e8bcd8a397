// How run program reads a command text: the marks, the choice of start and the buffer bounds.
#include "builtins/run_program_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvel {
namespace {

using Words = std::vector<std::string>;

// One command text and the whole plan expected from it. A text without the leading ! is no command
// and leaves every other field false or empty. shellCommand is filled for direct plans too, while
// directWords stays empty unless direct is set.
struct PlanCase {
  std::string text;
  bool isCommand;
  bool noWait;
  bool direct;
  Words directWords;
  std::string shellCommand;
};

class PlanCommand : public testing::TestWithParam<PlanCase> {};

TEST_P(PlanCommand, ReadsMarksAndKind) {
  const PlanCase& c = GetParam();
  CommandPlan plan = planCommand(c.text);
  EXPECT_EQ(plan.isCommand, c.isCommand);
  EXPECT_EQ(plan.noWait, c.noWait);
  EXPECT_EQ(plan.direct, c.direct);
  EXPECT_EQ(plan.directWords, c.directWords);
  EXPECT_EQ(plan.shellCommand, c.shellCommand);
}

// The & mark is replaced by a space in the shell text instead of being dropped: "!&dir" gives "
// dir" and "!&" alone gives " ". The direct words do not show that space. Texts with a zero byte
// are built with an explicit length, since a plain literal would stop at the zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlanCommand,
    testing::Values(
        PlanCase{"notepad.exe", false, false, false, {}, ""}, PlanCase{"", false, false, false, {}, ""},
        PlanCase{"!notepad.exe", true, false, true, {"notepad.exe"}, "notepad.exe"},
        PlanCase{"!&notepad.exe", true, true, true, {"notepad.exe"}, " notepad.exe"},
        PlanCase{"!dir", true, false, false, {}, "dir"}, PlanCase{"!&dir", true, true, false, {}, " dir"},
        // The kind is searched without regard to case, anywhere in the text.
        PlanCase{"!  tool.Bat a \"b c\"", true, false, true, {"tool.Bat", "a", "b c"}, "  tool.Bat a \"b c\""},
        PlanCase{"!/bin/sh -c x x.com", true, false, true, {"/bin/sh", "-c", "x", "x.com"}, "/bin/sh -c x x.com"},
        PlanCase{"!echo .exe-less", true, false, true, {"echo", ".exe-less"}, "echo .exe-less"},
        PlanCase{"!x.ex", true, false, false, {}, "x.ex"},
        // A zero byte ends the text as the buffers hold it.
        PlanCase{std::string("!x.exe\0y", 8), true, false, true, {"x.exe"}, "x.exe"},
        PlanCase{std::string("\0!x.exe", 7), false, false, false, {}, ""}, PlanCase{"!", true, false, false, {}, ""},
        PlanCase{"!&", true, true, false, {}, " "}));

TEST(PlanCommand, SearchesTheKindInTheFirst99BytesOnly) {
  // With the mark, 94 letters and the four bytes of .EXE the text is 99 bytes long; one letter
  // more pushes the last E out of the searched part.
  std::string pad(97, 'a');
  EXPECT_TRUE(planCommand("!" + pad.substr(0, 94) + ".EXE").direct);   // ends at byte 99
  EXPECT_FALSE(planCommand("!" + pad.substr(0, 95) + ".EXE").direct);  // ends at byte 100
}

TEST(PlanCommand, CutsTheCommandToItsBuffers) {
  std::string longText = "!" + std::string(400, 'w');
  CommandPlan plan = planCommand(longText);
  EXPECT_EQ(plan.shellCommand, std::string(kShellCommandLimit, 'w'));
  // The mark, "a.exe" and the space use 7 bytes of the copy, so 329 - 7 = 322 of the 400 letters
  // remain in the second word.
  plan = planCommand("!a.exe " + std::string(400, 'w'));
  ASSERT_EQ(plan.directWords.size(), 2u);
  // 329 bytes are copied; the command line starts after the mark.
  EXPECT_EQ(plan.directWords[1].size(), kCommandCopyLimit - 7);
}

struct SplitCase {
  std::string line;
  Words words;
};

class SplitCommandWords : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitCommandWords, SplitsAtSpacesOutsideQuotes) {
  EXPECT_EQ(splitCommandWords(GetParam().line), GetParam().words);
}

// Quotes join with the text around them, so a"b c"d is the one word "ab cd". An empty pair makes
// an empty word when it stands alone but adds nothing to x"". Runs of spaces make no empty words,
// and a quote left open reaches to the end of the line.
INSTANTIATE_TEST_SUITE_P(Cases, SplitCommandWords,
                         testing::Values(SplitCase{"a \"b c\" d", {"a", "b c", "d"}}, SplitCase{"  a   b ", {"a", "b"}},
                                         SplitCase{"", {}}, SplitCase{"x\"\"", {"x"}}, SplitCase{"\"\" x", {"", "x"}},
                                         SplitCase{"a\"b c\"d", {"ab cd"}}, SplitCase{"\"open", {"open"}}));

}  // namespace
}  // namespace korvel

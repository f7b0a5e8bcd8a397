// Wrapping and measuring with made-up widths: every character is 1 pixel wide except "W" (3), and
// tab stops are 4 pixels apart.
#include "toolkit/textedit_wrap.h"

#include <gtest/gtest.h>

namespace korvel {
namespace {

// The cases hand the wrapping functions a TextMeasure that needs no font, so every expected break
// and pixel can be worked out by hand. A measure joins a width function for a piece of text with
// the distance between tab stops. Tables cover measuring, wrapping and hit testing; the search for
// the longest fitting prefix is compared with a plain count, and the cost of wrapping with a limit
// on the characters measured.
TextMeasure unitMeasure() {
  TextMeasure measure;
  measure.width = [](std::string_view text) {
    int32_t width = 0;
    // Knows nothing of tabs and would count one as 1; expandedWidth applies the tab interval.
    for (char c : text) width += c == 'W' ? 3 : 1;
    return width;
  };
  measure.tabInterval = 4;
  return measure;
}

struct WidthCase {
  const char* text;
  int32_t width;
};

TEST(TextEditMeasure, TabsAdvanceToTheNextStop) {
  // In "a\tb" the tab goes from 1 to the stop at 4, and "b" ends at 5. A tab that begins on a
  // stop, as in "abcd\t", goes on to the next one, 8.
  const WidthCase cases[] = {{"", 0}, {"ab", 2}, {"W", 3}, {"\t", 4}, {"a\tb", 5}, {"abcd\t", 8}, {"\t\tx", 9}};
  for (const WidthCase& c : cases) EXPECT_EQ(expandedWidth(c.text, unitMeasure()), c.width) << c.text;
}

struct WrapCase {
  const char* name;
  const char* text;
  int32_t limit;
  ParagraphLines expected;
};

// Spaces at the end of a line count towards its width. At limit 9 "abc def g" would fit, but the
// break goes back behind the last space. "ab\tc" is 5 wide and fits too, and there the break goes
// behind the tab.
const WrapCase kWrapCases[] = {
    // A window exactly as wide as the first two words and their spaces.
    {"three_words_in_two_lines", "abc def ghi", 8, {"abc def ", "ghi"}},
    {"fits_in_one_line", "abc def ghi", 11, {"abc def ghi"}},
    {"breaks_after_the_last_space_that_fits", "abc def ghi", 9, {"abc def ", "ghi"}},
    {"a_long_word_breaks_at_the_last_character_that_fits", "abcdefghij", 4, {"abcd", "efgh", "ij"}},
    {"a_tab_is_a_break_too", "ab\tcd", 5, {"ab\t", "cd"}},
    {"wide_characters_count_their_width", "WWW", 7, {"WW", "W"}},
    {"every_line_holds_one_character_at_least", "abc", 0, {"a", "b", "c"}},
    {"a_character_wider_than_the_window", "Wa", 2, {"W", "a"}},
    {"spaces_only", "      ", 3, {"   ", "   "}},
    {"empty", "", 5, {""}},
};

class TextEditWrap : public testing::TestWithParam<WrapCase> {};

TEST_P(TextEditWrap, BreaksLinesToTheWidth) {
  const WrapCase& c = GetParam();
  EXPECT_EQ(wrapLines(c.text, c.limit, unitMeasure()), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, TextEditWrap, testing::ValuesIn(kWrapCases),
                         [](const testing::TestParamInfo<WrapCase>& i) { return i.param.name; });

TEST(TextEditWrap, FittingCharactersIsTheGreatestCountThatFits) {
  const TextMeasure measure = unitMeasure();
  const std::string text = "aaaWaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa";
  for (int32_t limit = 0; limit <= 40; limit++) {
    int32_t expected = 0;
    // Lengthens the prefix by one character until it no longer fits. At limit 5 this stops at 3,
    // because the "W" takes the width from 3 to 6.
    while (expected < static_cast<int32_t>(text.size()) &&
           expandedWidth(std::string_view(text).substr(0, static_cast<size_t>(expected) + 1), measure) <= limit) {
      expected++;
    }
    EXPECT_EQ(fittingCharacters(text, limit, measure), expected) << limit;
  }
  EXPECT_EQ(fittingCharacters("abc", -1, measure), 0);
}

// A paragraph far longer than a line is measured a line at a time, not in whole every time.
TEST(TextEditWrap, ALongParagraphCostsInProportionToItsLength) {
  int64_t measured = 0;
  TextMeasure measure = unitMeasure();
  // Adds up the length of each text it is asked to measure, which makes the cost countable without
  // a clock.
  measure.width = [&measured](std::string_view text) {
    measured += static_cast<int64_t>(text.size());
    return static_cast<int32_t>(text.size());
  };
  const std::string text(100000, 'x');
  EXPECT_EQ(wrapLines(text, 100, measure).size(), 1000u);
  // Measuring the whole rest for each of the 1000 lines would come to about 50 million characters,
  // five times this limit.
  EXPECT_LT(measured, int64_t{100} * 100000) << "measuring grew with the square of the length";
}

struct HitCase {
  int32_t x, character;
};

TEST(TextEditWrap, CharacterAtTakesTheNearestBoundary) {
  // "aWb": boundaries at 0, 1, 4 and 5 pixels.
  const HitCase cases[] = {{-5, 0}, {0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 3}, {60, 3}};
  for (const HitCase& c : cases) EXPECT_EQ(characterAt("aWb", c.x, unitMeasure()), c.character) << c.x;
  EXPECT_EQ(characterAt("", 10, unitMeasure()), 0);
}

}  // namespace
}  // namespace korvel

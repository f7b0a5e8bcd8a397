// The text edit's text: positions, offsets within paragraphs and the edits, without a window.
#include "toolkit/textedit_text.h"

#include <gtest/gtest.h>

namespace korvel {
namespace {

// Two paragraphs: "abc def " + "gh" wrapped into two lines, and "xyz" in one.
TextModel sample() {
  // insertParagraph takes a single string, so the wrapped paragraph goes in empty and gets its two
  // lines from setLines.
  TextModel text;
  text.insertParagraph(0, "");
  text.setLines(0, 0, ParagraphLines{"abc def ", "gh"});
  text.insertParagraph(1, "xyz");
  return text;
}

// Keeps the lines of each paragraph apart, so a comparison checks where the lines break as well as
// their text.
std::vector<ParagraphLines> contents(const TextModel& text) {
  std::vector<ParagraphLines> all;
  for (int32_t p = 0; p < text.paragraphCount(); p++) all.push_back(text.lines(p));
  return all;
}

TEST(TextModel, Counts) {
  const TextModel text = sample();
  EXPECT_EQ(text.paragraphCount(), 2);
  EXPECT_EQ(text.lineCount(0), 2);
  EXPECT_EQ(text.totalLines(), 3);
  // 8 + 2 + 3: the breaks between lines and between paragraphs count as no character.
  EXPECT_EQ(text.characterCount(), 13);
  EXPECT_EQ(text.paragraphLength(0), 10);
  EXPECT_EQ(TextModel().totalLines(), 0);
}

struct ClampCase {
  const char* name;
  TextPosition given, expected;
};

const ClampCase kClampCases[] = {
    {"inside", {0, 1, 1}, {0, 1, 1}},
    {"character_past_the_line", {0, 0, 99}, {0, 0, 8}},
    {"line_past_the_paragraph", {0, 5, 0}, {0, 1, 2}},
    {"paragraph_past_the_text", {7, 0, 0}, {1, 0, 3}},
    {"negative_parts", {-1, -2, -3}, {0, 0, 0}},
};

class TextClamp : public testing::TestWithParam<ClampCase> {};

TEST_P(TextClamp, KeepsPositionsInsideTheText) { EXPECT_EQ(sample().clamp(GetParam().given), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(Cases, TextClamp, testing::ValuesIn(kClampCases),
                         [](const testing::TestParamInfo<ClampCase>& i) { return i.param.name; });

// With no paragraph there is nothing to clamp to, so each query answers {0, 0, 0}. That position
// names no existing line.
TEST(TextModel, AnEmptyTextHasOnlyTheFirstPosition) {
  const TextModel empty;
  EXPECT_EQ(empty.clamp(TextPosition{3, 2, 1}), TextPosition{});
  EXPECT_EQ(empty.endOfText(), TextPosition{});
  EXPECT_EQ(empty.lineAt(4), TextPosition{});
}

struct OffsetCase {
  TextPosition position;
  int32_t offset;
  TextPosition back;  // the position the offset gives
};

// An offset at a line break belongs to the start of the next line; the end of the last line is
// the end of the paragraph.
const OffsetCase kOffsetCases[] = {
    {{0, 0, 0}, 0, {0, 0, 0}}, {{0, 0, 5}, 5, {0, 0, 5}},  {{0, 0, 8}, 8, {0, 1, 0}},
    {{0, 1, 0}, 8, {0, 1, 0}}, {{0, 1, 2}, 10, {0, 1, 2}}, {{1, 0, 3}, 3, {1, 0, 3}},
};

TEST(TextModel, PositionsAndOffsetsConvert) {
  const TextModel text = sample();
  for (const OffsetCase& c : kOffsetCases) {
    // An offset is the length of the earlier lines of the same paragraph plus the character: {0,
    // 1, 2} gives 8 + 2 = 10. Earlier paragraphs add nothing, so {1, 0, 3} gives 3.
    const ParagraphOffset at = text.toOffset(c.position);
    EXPECT_EQ(at.paragraph, c.position.paragraph);
    EXPECT_EQ(at.offset, c.offset);
    EXPECT_EQ(text.fromOffset(at), c.back) << c.offset;
  }
}

TEST(TextModel, GlobalLinesCountOverParagraphs) {
  const TextModel text = sample();
  EXPECT_EQ(text.globalLine(0, 1), 1);
  EXPECT_EQ(text.globalLine(1, 0), 2);
  EXPECT_EQ(text.lineAt(2), (TextPosition{1, 0, 0}));
  EXPECT_EQ(text.lineAt(1), (TextPosition{0, 1, 0}));
  EXPECT_EQ(text.lineAt(50), (TextPosition{1, 0, 0})) << "past the end: the last line";
  EXPECT_EQ(text.lineAt(-3), (TextPosition{0, 0, 0}));
}

// `keptLines` is the number of leading lines of the first paragraph that keep their breaks; the
// text after them becomes one line, ready to be wrapped again. `after` is the offset just behind
// the inserted text.
struct ReplaceCase {
  const char* name;
  ParagraphOffset from, to;
  const char* text;
  int32_t keptLines;
  std::vector<ParagraphLines> expected;
  ParagraphOffset after;
};

// Offset 9 of "abc def gh" lies between "g" and "h", so inserting "XY" there ends at 9 + 2 = 11.
// Deleting from {0, 8} to {1, 1} drops "gh" and "x" and leaves "abc def yz" as one paragraph.
const ReplaceCase kReplaceCases[] = {
    {"insert_joins_the_lines_from_the_kept_ones_on", {0, 9}, {0, 9}, "XY", 0, {{"abc def gXYh"}, {"xyz"}}, {0, 11}},
    {"keeps_lines_before_the_kept_count", {0, 9}, {0, 9}, "!", 1, {{"abc def ", "g!h"}, {"xyz"}}, {0, 10}},
    {"delete_inside_a_paragraph", {0, 1}, {0, 4}, "", 0, {{"adef gh"}, {"xyz"}}, {0, 1}},
    {"delete_across_paragraphs_joins_them", {0, 8}, {1, 1}, "", 0, {{"abc def yz"}}, {0, 8}},
    {"replace_across_paragraphs", {0, 10}, {1, 0}, "-", 1, {{"abc def ", "gh-xyz"}}, {0, 11}},
};

class TextReplace : public testing::TestWithParam<ReplaceCase> {};

TEST_P(TextReplace, ChangesTheTextBetweenTwoOffsets) {
  const ReplaceCase& c = GetParam();
  TextModel text = sample();
  EXPECT_EQ(text.replace(c.from, c.to, c.text, c.keptLines), c.after);
  EXPECT_EQ(contents(text), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, TextReplace, testing::ValuesIn(kReplaceCases),
                         [](const testing::TestParamInfo<ReplaceCase>& i) { return i.param.name; });

TEST(TextModel, SplitMovesTheRestIntoANewParagraph) {
  TextModel text = sample();
  EXPECT_EQ(text.split(ParagraphOffset{0, 5}), (ParagraphOffset{1, 0}));
  // The halves come out as one line each, without the old break after "abc def ". The paragraphs
  // behind move up by one, which is why the next split finds "xyz" at index 2.
  EXPECT_EQ(contents(text), (std::vector<ParagraphLines>{{"abc d"}, {"ef gh"}, {"xyz"}}));
  EXPECT_EQ(text.split(ParagraphOffset{2, 3}), (ParagraphOffset{3, 0}));
  EXPECT_EQ(contents(text).back(), ParagraphLines{""}) << "a split at the end leaves an empty paragraph";
}

TEST(TextModel, JoinAndRemove) {
  TextModel text = sample();
  text.joinLines(0, 0);
  EXPECT_EQ(text.lines(0), ParagraphLines{"abc def gh"});
  text.removeParagraph(0);
  EXPECT_EQ(contents(text), (std::vector<ParagraphLines>{{"xyz"}}));
  text.setLines(0, 0, ParagraphLines{});
  EXPECT_EQ(text.lines(0), ParagraphLines{""}) << "a paragraph always has a line";
}

}  // namespace
}  // namespace korvel

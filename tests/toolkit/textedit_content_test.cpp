// Paragraphs added, appended to and removed by the caller, the counts, the selection as the caller
// sets it, and the settings that move line breaks.
#include <gtest/gtest.h>

#include "support/error_capture.h"
#include "support/textedit_testing.h"
#include "toolkit/keys.h"

namespace korvel {
namespace {

using test::Editor;
using test::Paragraphs;

// Changes a text edit through the xp_tx calls and compares its paragraphs, its counts and its
// selection. Each paragraph is listed as its lines, and a position is a paragraph, a line in it
// and a character in that line. Without wrapping a paragraph is one line; with it, lines break
// after a space, or inside a word too long for a line. The error tests capture the reports and
// tell two codes apart: a bad object and a bad argument.
constexpr uint32_t kIllegalWindow = 0x20000001, kInvalidParameter = 0x20000007;

TEST(TextEditParagraphs, AddInsertsAtTheIndexOrAppends) {
  Editor editor(0);
  EXPECT_TRUE(xp_tx_add_par(editor.object(), 0, "b"));
  EXPECT_TRUE(xp_tx_add_par(editor.object(), 0, "a"));
  // Index 9 lies beyond the two paragraphs present, so the text is appended rather than refused.
  EXPECT_TRUE(xp_tx_add_par(editor.object(), 9, "d"));
  // Index 2 is where "d" stands after the append, so "c" goes in before it.
  EXPECT_TRUE(xp_tx_add_par(editor.object(), 2, "c"));
  EXPECT_TRUE(xp_tx_add_par(editor.object(), kTextEditAppend, "e"));
  EXPECT_EQ(editor.paragraphs(), (Paragraphs{{"a"}, {"b"}, {"c"}, {"d"}, {"e"}}));
  EXPECT_EQ(xp_tx_get_num_pars(editor.object()), 5);
  EXPECT_EQ(xp_tx_get_num_lines(editor.object()), 5);
  // Five one-letter paragraphs count as 5 characters, so the breaks between paragraphs are not
  // counted.
  EXPECT_EQ(xp_tx_get_num_chars(editor.object()), 5);
}

TEST(TextEditParagraphs, AddWrapsTheNewParagraph) {
  Editor editor(kTextEditWrap, 8);
  // The first text breaks after the space that ends its eighth column; the second has no space and
  // is cut every 8 characters, as 8 + 8 + 1.
  editor.add({"abc def ghi", "abcdefghijklmnopq"});
  EXPECT_EQ(editor.paragraphs(), (Paragraphs{{"abc def ", "ghi"}, {"abcdefgh", "ijklmnop", "q"}}));
  EXPECT_EQ(xp_tx_get_num_par_lines(editor.object(), 1), 3);
  EXPECT_EQ(xp_tx_get_num_lines(editor.object()), 5);
  // 11 characters and 17 make 28: line breaks made by wrapping add nothing to the count.
  EXPECT_EQ(xp_tx_get_num_chars(editor.object()), 28);
}

// Three words in a window exactly as wide as "abc def ", measured in a
// proportional font this time.
TEST(TextEditParagraphs, ThreeWordsWrapToTheWidthOfTheFirstTwoAndTheirSpaces) {
  Editor editor(kTextEditWrap);
  ToolkitFont sans;
  sans.family = "helvetica";
  sans.size = 10;
  xp_tx_set_font(editor.object(), &sans);
  // The width is measured in the editor's own font, so it must be taken after the font is set.
  const int32_t width = xp_dwin_get_text_width(editor.object(), "abc def ", -1);
  ASSERT_GT(width, 0);
  editor.resize(width, 50);
  editor.add({"abc def ghi"});
  EXPECT_EQ(editor.paragraphs(), (Paragraphs{{"abc def ", "ghi"}}));
  // The space after a word counts towards the line's width, so with one pixel less "def " moves
  // down and "abc " stays alone.
  editor.resize(width - 1, 50);
  EXPECT_EQ(editor.paragraphs()[0][0], "abc ") << "one pixel less";
}

TEST(TextEditParagraphs, TheSelectionStaysWithItsCharactersWhenParagraphsComeAndGo) {
  Editor editor(0);
  editor.add({"aa", "bb", "cc"});
  // The selection runs from inside "bb" to the end of "cc", so that each removal below hits a
  // different end of it.
  editor.select(TextPosition{1, 0, 1}, TextPosition{2, 0, 2});
  // A paragraph put in front moves both ends down by one paragraph and leaves their characters
  // alone.
  xp_tx_add_par(editor.object(), 0, "new");
  EXPECT_EQ(editor.start(), (TextPosition{2, 0, 1}));
  EXPECT_EQ(editor.end(), (TextPosition{3, 0, 2}));
  xp_tx_rem_par(editor.object(), 0);
  EXPECT_EQ(editor.start(), (TextPosition{1, 0, 1}));
  // This removes "bb", which holds the start. The start goes to character 0 of "cc", now paragraph
  // 1, and the end keeps its character 2 while its paragraph number drops from 2 to 1.
  xp_tx_rem_par(editor.object(), 1);
  EXPECT_EQ(editor.start(), (TextPosition{1, 0, 0})) << "a removed paragraph's position goes to its successor";
  EXPECT_EQ(editor.end(), (TextPosition{1, 0, 2}));
  // Now "cc" goes as well and nothing follows it, so the start falls back to the end of "aa".
  xp_tx_rem_par(editor.object(), 1);
  EXPECT_EQ(editor.start(), (TextPosition{0, 0, 2})) << "or to the end of the text";
  EXPECT_EQ(editor.paragraphs(), (Paragraphs{{"aa"}}));
}

TEST(TextEditParagraphs, AppendWithoutWrapExtendsTheLastLine) {
  Editor editor(0);
  editor.add({"ab", "cd"});
  // The caret stands before the place where the text is added, which shows that an append does not
  // take it along.
  editor.caretAt(TextPosition{0, 0, 1});
  EXPECT_TRUE(xp_tx_append(editor.object(), 0, "XY"));
  EXPECT_EQ(editor.paragraphs(), (Paragraphs{{"abXY"}, {"cd"}}));
  EXPECT_EQ(editor.start(), (TextPosition{0, 0, 1}));
}

TEST(TextEditParagraphs, AppendWithWrapStartsAFurtherLine) {
  Editor editor(kTextEditWrap, 8);
  editor.add({"ab", ""});
  // "cd " would still fit beside "ab" in 8 columns, yet the append begins a new line. Its 9
  // characters are then wrapped themselves, after "cd ".
  EXPECT_TRUE(xp_tx_append(editor.object(), 0, "cd efghij"));
  EXPECT_EQ(editor.paragraphs(), (Paragraphs{{"ab", "cd ", "efghij"}, {""}}));
  EXPECT_TRUE(xp_tx_append(editor.object(), 1, "xy"));
  EXPECT_EQ(editor.paragraphs()[1], (std::vector<std::string>{"xy"})) << "an empty last line takes the text";
}

TEST(TextEditParagraphs, ClearEmptiesTextSelectionAndOrigin) {
  Editor editor(0, 20, 2);
  editor.add({"a", "b", "c", "d"});
  editor.caretAt(TextPosition{3, 0, 1});
  // The view must be scrolled first, or the check that clearing resets the origin would prove
  // nothing.
  xp_tx_scroll_vert(editor.object(), 2);
  ASSERT_EQ(editor.origin().firstLine, 2);
  EXPECT_TRUE(xp_tx_clear(editor.object()));
  EXPECT_EQ(xp_tx_get_num_pars(editor.object()), 0);
  EXPECT_EQ(xp_tx_get_num_lines(editor.object()), 0);
  EXPECT_EQ(editor.start(), TextPosition{});
  EXPECT_EQ(editor.end(), TextPosition{});
  EXPECT_EQ(editor.origin().firstLine, 0);
}

// One selection as asked for, from and to, and as it must read back, start and end. The name
// becomes part of the test's name, so it may hold only letters, digits and underscores.
struct SelectionCase {
  const char* name;
  TextPosition from, to, start, end;
};

// The text: "abc" / "defgh" / "ij".
const SelectionCase kSelectionCases[] = {
    {"inside", {0, 0, 1}, {1, 0, 2}, {0, 0, 1}, {1, 0, 2}},
    {"ends_are_ordered", {2, 0, 1}, {0, 0, 2}, {0, 0, 2}, {2, 0, 1}},
    {"an_end_paragraph_beyond_the_last_selects_to_the_end", {1, 0, 1}, {9, 0, 0}, {1, 0, 1}, {2, 0, 2}},
    {"a_character_past_the_line_is_its_end", {0, 0, 40}, {1, 0, 40}, {0, 0, 3}, {1, 0, 5}},
    {"a_line_past_the_paragraph_is_its_end", {1, 4, 0}, {1, 4, 0}, {1, 0, 5}, {1, 0, 5}},
    {"negative_parts_are_0", {-1, -1, -1}, {0, 0, -5}, {0, 0, 0}, {0, 0, 0}},
};

class TextEditSetSelection : public testing::TestWithParam<SelectionCase> {};

TEST_P(TextEditSetSelection, ClampsAndOrders) {
  const SelectionCase& c = GetParam();
  Editor editor(0);
  // The text must be in place before the selection is set, because the limits are taken from it.
  editor.add({"abc", "defgh", "ij"});
  editor.select(c.from, c.to);
  EXPECT_EQ(editor.start(), c.start);
  EXPECT_EQ(editor.end(), c.end);
}

// The last argument names each test after its case, so a failure shows the case's name instead of
// an index.
INSTANTIATE_TEST_SUITE_P(Cases, TextEditSetSelection, testing::ValuesIn(kSelectionCases),
                         [](const testing::TestParamInfo<SelectionCase>& i) { return i.param.name; });

TEST(TextEditSettings, TurningWrapOnAndOffMovesTheLineBreaksAndKeepsTheSelection) {
  Editor editor(0, 8);
  editor.add({"abc def ghi"});
  // Character 9 is just before the "h" of "ghi", which lies beyond the first 8 columns.
  editor.caretAt(TextPosition{0, 0, 9});
  xp_tx_set_attr(editor.object(), kTextEditWrap | kTextEditBorder);
  EXPECT_EQ(xp_tx_get_attr(editor.object()), kTextEditWrap | kTextEditBorder);
  EXPECT_EQ(editor.paragraphs(), (Paragraphs{{"abc def ", "ghi"}}));
  EXPECT_EQ(editor.start(), (TextPosition{0, 1, 1}));
  xp_tx_set_attr(editor.object(), 0);
  EXPECT_EQ(editor.paragraphs(), (Paragraphs{{"abc def ghi"}}));
  // Joining the lines again gives 8 + 1 = 9, the place where the caret began.
  EXPECT_EQ(editor.start(), (TextPosition{0, 0, 9}));
}

TEST(TextEditSettings, ANarrowerMarginWrapsThereAndAWiderOneChangesNothing) {
  Editor editor(kTextEditWrap, 12);
  editor.add({"abc def ghi jkl"});
  EXPECT_EQ(editor.paragraphs(), (Paragraphs{{"abc def ghi ", "jkl"}}));
  // The margin is given in pixels, so it is computed from the character width. At 8 columns "abc
  // def " fills the first line, and the remaining 7 characters fit on the second.
  xp_tx_set_margin(editor.object(), 8 * editor.charWidth());
  EXPECT_EQ(editor.paragraphs(), (Paragraphs{{"abc def ", "ghi jkl"}}));
  // A margin of 100 columns lies outside the 12-column window, so the window's width decides and
  // the first line breaks return.
  xp_tx_set_margin(editor.object(), 100 * editor.charWidth());
  EXPECT_EQ(editor.paragraphs(), (Paragraphs{{"abc def ghi ", "jkl"}}));
}

TEST(TextEditSettings, ALargerFontWrapsAgain) {
  Editor editor(kTextEditWrap, 12);
  editor.add({"abc def ghi jkl"});
  ToolkitFont large;
  large.family = "fixed";
  large.size = 20;
  xp_tx_set_font(editor.object(), &large);
  const int32_t wide = xp_dwin_get_text_width(editor.object(), "x", 1);
  ASSERT_GT(wide, editor.charWidth());
  // The window keeps its pixel width, so the larger characters get fewer columns; the division
  // drops a partly visible one.
  const int32_t perLine = 12 * editor.charWidth() / wide;
  ASSERT_LT(perLine, 8) << "the test wants fewer characters per line than \"abc def \"";
  // At most 7 characters fit on a line, so the text's 15 characters need at least three lines.
  EXPECT_GT(xp_tx_get_num_lines(editor.object()), 2);
}

TEST(TextEditSettings, DataWord) {
  Editor editor;
  xp_tx_set_data(editor.object(), 4711);
  EXPECT_EQ(xp_tx_get_data(editor.object()), 4711);
  // The general object call reads the same word that the text-edit call wrote.
  EXPECT_EQ(xp_vobj_get_data(editor.object()), 4711) << "one data word for the object";
}

TEST(TextEditLines, GetLineCopiesOneLineAndRefusesOthers) {
  test::ErrorCapture errors;
  Editor editor(kTextEditWrap, 8);
  editor.add({"abc def ghi"});
  std::string line = "old";
  // The old contents of the string are replaced, not added to.
  EXPECT_TRUE(xp_tx_get_line(editor.object(), 0, 1, &line));
  EXPECT_EQ(line, "ghi");
  EXPECT_FALSE(xp_tx_get_line(editor.object(), 0, 2, &line));
  EXPECT_FALSE(xp_tx_get_line(editor.object(), 1, 0, &line));
  EXPECT_FALSE(xp_tx_get_line(editor.object(), 0, 0, nullptr));
  EXPECT_EQ(line, "ghi");
  EXPECT_EQ(errors.codes(), (std::vector<uint32_t>{kInvalidParameter, kInvalidParameter, kInvalidParameter}));
}

TEST(TextEditErrors, MisusedArgumentsAreReportedAndChangeNothing) {
  test::ErrorCapture errors;
  Editor editor(0);
  editor.add({"a"});
  EXPECT_FALSE(xp_tx_add_par(editor.object(), 0, nullptr));
  // An index beyond the end appends, but this negative one is refused.
  EXPECT_FALSE(xp_tx_add_par(editor.object(), -2, "x"));
  // Unlike adding, appending and removing need a paragraph that exists: with one paragraph, index
  // 1 is already out of range.
  EXPECT_FALSE(xp_tx_append(editor.object(), 1, "x"));
  EXPECT_FALSE(xp_tx_append(editor.object(), 0, nullptr));
  EXPECT_FALSE(xp_tx_rem_par(editor.object(), 1));
  EXPECT_FALSE(xp_tx_rem_par(editor.object(), -1));
  EXPECT_EQ(xp_tx_get_num_par_lines(editor.object(), 3), 0);
  // Two missing results still make one report, as the total of eleven for eleven calls shows.
  EXPECT_FALSE(xp_tx_get_sel(editor.object(), nullptr, nullptr));
  EXPECT_FALSE(xp_tx_get_origin(editor.object(), nullptr));
  xp_tx_set_font(editor.object(), nullptr);
  // The right and bottom edges lie before the left and top ones, so the editor is not moved.
  xp_tx_move(editor.object(), Rect{10, 10, 0, 0});
  EXPECT_EQ(errors.codes(), std::vector<uint32_t>(11, kInvalidParameter));
  EXPECT_EQ(editor.paragraphs(), (Paragraphs{{"a"}}));
  for (const test::CapturedError& e : errors.errors()) EXPECT_EQ(e.family, "tx") << e.operation;
}

// A destroyed editor, another kind of object and no object at all: every operation reports an
// illegal window under its own name and does nothing.
TEST(TextEditErrors, EveryOperationChecksItsEditor) {
  Editor editor;
  // This second editor is created only to be destroyed, giving a pointer that no longer names a
  // live object.
  ToolkitObject* gone = xp_tx_create(editor.host(), Rect{0, 0, 10, 10}, 0, nullptr, 0, 0);
  xp_tx_destroy(gone);
  EXPECT_FALSE(isLiveObject(gone));
  test::ErrorCapture errors;
  for (ToolkitObject* bad : {gone, editor.host(), static_cast<ToolkitObject*>(nullptr)}) {
    TextPosition p;
    TextEditOrigin o;
    std::string line;
    // The entries hold references to the current bad object and to the result variables, so the
    // table is built anew for each object. Its names must match the operations' own, because they
    // are compared with the reported ones.
    const std::vector<std::pair<std::string, std::function<void()>>> operations = {
        {"xp_tx_destroy", [&] { xp_tx_destroy(bad); }},
        {"xp_tx_add_par", [&] { EXPECT_FALSE(xp_tx_add_par(bad, 0, "x")); }},
        {"xp_tx_append", [&] { EXPECT_FALSE(xp_tx_append(bad, 0, "x")); }},
        {"xp_tx_rem_par", [&] { EXPECT_FALSE(xp_tx_rem_par(bad, 0)); }},
        {"xp_tx_clear", [&] { EXPECT_FALSE(xp_tx_clear(bad)); }},
        {"xp_tx_get_num_pars", [&] { EXPECT_EQ(xp_tx_get_num_pars(bad), 0); }},
        {"xp_tx_get_num_par_lines", [&] { EXPECT_EQ(xp_tx_get_num_par_lines(bad, 0), 0); }},
        {"xp_tx_get_num_lines", [&] { EXPECT_EQ(xp_tx_get_num_lines(bad), 0); }},
        {"xp_tx_get_num_chars", [&] { EXPECT_EQ(xp_tx_get_num_chars(bad), 0); }},
        {"xp_tx_get_line", [&] { EXPECT_FALSE(xp_tx_get_line(bad, 0, 0, &line)); }},
        {"xp_tx_get_sel", [&] { EXPECT_FALSE(xp_tx_get_sel(bad, &p, &p)); }},
        {"xp_tx_set_sel", [&] { xp_tx_set_sel(bad, p, p); }},
        {"xp_tx_get_origin", [&] { EXPECT_FALSE(xp_tx_get_origin(bad, &o)); }},
        {"xp_tx_scroll_vert", [&] { xp_tx_scroll_vert(bad, 1); }},
        {"xp_tx_scroll_hor", [&] { xp_tx_scroll_hor(bad, 1); }},
        {"xp_tx_get_rect", [&] { EXPECT_EQ(xp_tx_get_rect(bad), Rect{}); }},
        {"xp_tx_move",
         [&] {
           xp_tx_move(bad, Rect{0, 0, 5, 5});
         }},
        {"xp_tx_get_view", [&] { EXPECT_EQ(xp_tx_get_view(bad), Rect{}); }},
        {"xp_tx_set_active", [&] { xp_tx_set_active(bad, true); }},
        {"xp_tx_suspend", [&] { xp_tx_suspend(bad); }},
        {"xp_tx_resume", [&] { xp_tx_resume(bad); }},
        {"xp_tx_set_font", [&] { xp_tx_set_font(bad, nullptr); }},
        {"xp_tx_set_colors", [&] { xp_tx_set_colors(bad, 0, 0, 0); }},
        {"xp_tx_set_margin", [&] { xp_tx_set_margin(bad, 0); }},
        {"xp_tx_set_limit", [&] { xp_tx_set_limit(bad, 0); }},
        {"xp_tx_get_limit", [&] { EXPECT_EQ(xp_tx_get_limit(bad), 0); }},
        {"xp_tx_set_attr", [&] { xp_tx_set_attr(bad, 0); }},
        {"xp_tx_get_attr", [&] { EXPECT_EQ(xp_tx_get_attr(bad), 0u); }},
        {"xp_tx_set_data", [&] { xp_tx_set_data(bad, 1); }},
        {"xp_tx_get_data", [&] { EXPECT_EQ(xp_tx_get_data(bad), 0); }},
        {"xp_tx_set_scroll_callback", [&] { xp_tx_set_scroll_callback(bad, nullptr); }},
        {"xp_tx_process_event", [&] { xp_tx_process_event(bad, ToolkitEvent{}); }},
    };
    for (const auto& [name, call] : operations) {
      const size_t before = errors.errors().size();
      call();
      // Exactly one new report is required before the last one is examined; otherwise the lines
      // below might look at an earlier call's report.
      ASSERT_EQ(errors.errors().size(), before + 1) << name;
      EXPECT_EQ(errors.errors().back().operation, name);
      // Some calls in the table also pass a null font or callback. The code must still be the
      // illegal window, so the editor is checked before the other arguments.
      EXPECT_EQ(errors.errors().back().code, kIllegalWindow) << name;
      EXPECT_EQ(errors.errors().back().family, "tx") << name;
    }
  }
  // The table stores 1 as the data word through each bad object, so a 0 here shows that it did not
  // land in this editor.
  EXPECT_EQ(xp_tx_get_data(editor.object()), 0) << "the live editor was not touched";
}

TEST(TextEditErrors, CreateNeedsAHostWindowAndASaneRectangle) {
  test::ErrorCapture errors;
  Editor editor;
  EXPECT_EQ(xp_tx_create(nullptr, Rect{0, 0, 10, 10}, 0, nullptr, 0, 0), nullptr);
  EXPECT_EQ(xp_tx_create(editor.object(), Rect{0, 0, 10, 10}, 0, nullptr, 0, 0), nullptr) << "not in a text edit";
  EXPECT_EQ(xp_tx_create(screenObject(), Rect{0, 0, 10, 10}, 0, nullptr, 0, 0), nullptr);
  // The host is good this time, but the right edge, 5, lies left of the left edge, 10, so the code
  // differs from the three before.
  EXPECT_EQ(xp_tx_create(editor.host(), Rect{10, 10, 5, 20}, 0, nullptr, 0, 0), nullptr);
  EXPECT_EQ(errors.codes(), (std::vector<uint32_t>{kIllegalWindow, kIllegalWindow, kIllegalWindow, kInvalidParameter}));
}

// A long paragraph wraps into many lines and stays editable at its far end.
TEST(TextEditParagraphs, ALongParagraphWrapsAndEdits) {
  Editor editor(kTextEditWrap, 20, 4);
  // The string is a named variable because only a pointer to its characters is handed on, and it
  // must outlive the call.
  const std::string words = [] {
    std::string text;
    for (int i = 0; i < 5000; i++) text += "word ";
    return text;
  }();
  editor.add({words.c_str()});
  // Four words fill the 20 columns exactly, so 5000 words make 1250 full lines with no room left
  // on the last.
  EXPECT_EQ(xp_tx_get_num_par_lines(editor.object(), 0), 5000 / 4) << "four words of five characters a line";
  editor.key(kKeyTextEnd);
  editor.type("!");
  // 5000 words of 5 characters, the space included, and the one just typed.
  EXPECT_EQ(xp_tx_get_num_chars(editor.object()), 25001);
  EXPECT_EQ(editor.origin().firstLine, 5000 / 4 - 4 + 1) << "the last page, with the new line";
}

TEST(TextEditLifetime, AnEditorGoesWithItsHostWindow) {
  // The pointer is declared outside the block so that it can still be checked after the fixture
  // and its host window are gone.
  ToolkitObject* editor = nullptr;
  {
    Editor fixture;
    editor = fixture.object();
    EXPECT_EQ(fixture.host()->children, std::vector<ToolkitObject*>{editor});
    EXPECT_EQ(xp_vobj_get_type(editor), 23);
  }
  EXPECT_FALSE(isLiveObject(editor));
}

}  // namespace
}  // namespace korvel

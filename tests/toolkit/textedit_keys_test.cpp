// The editing and movement keys, given to the editor as the host window's handler passes them on.
#include <gtest/gtest.h>

#include <QKeyEvent>

#include "support/error_capture.h"
#include "support/textedit_testing.h"
#include "toolkit/keys.h"

namespace korvel {
namespace {

using test::Editor;
using test::Paragraphs;

// Sends key codes to a text edit and checks the text and selection they leave. A table of cases
// covers single keys: each row sets up flags, paragraphs and a selection, sends its keys in order
// and states the outcome. Separate tests cover paging, wrapping and the character limit. Most of
// this calls the editor directly through the fixture, whereas the window tests send Qt key events
// to the editor's own window, from where they pass through the host's handler and back to the
// editor.
struct Key {
  int32_t code;
  bool shift = false;
};

// Makes one unshifted key per byte, without the closing zero. The cast keeps bytes above 127
// positive where char is signed.
std::vector<Key> typed(const char* text) {
  std::vector<Key> keys;
  for (const char* c = text; *c; c++) keys.push_back(Key{static_cast<unsigned char>(*c)});
  return keys;
}

// These are the ASCII control codes; the keys without a character, such as the arrows, come from
// toolkit/keys.h.
constexpr int32_t kBackspace = 8, kEnter = 13, kEscape = 27;

// One row of the key table. Equal from and to mean a caret without a selection, and an empty text
// means an editor with no paragraph at all.
struct KeyCase {
  const char* name;
  uint32_t flags;
  // The inner list must hold at least one string, and only its first is added to the editor.
  Paragraphs text;
  TextPosition from, to;  // the selection before the keys
  std::vector<Key> keys;
  // This is compared with all lines of each paragraph, so an unexpected line break would fail the
  // case.
  Paragraphs expected;
  TextPosition start, end;  // the selection afterwards
};

// Paragraphs are given as one line each; the editor is 20 characters wide, so nothing wraps.
const KeyCase kKeyCases[] = {
    {"typing_inserts_at_the_caret", 0, {{"abc"}}, {0, 0, 1}, {0, 0, 1}, typed("XY"), {{"aXYbc"}}, {0, 0, 3}, {0, 0, 3}},
    {"typing_into_an_empty_text_makes_a_paragraph", 0, {}, {}, {}, typed("hi"), {{"hi"}}, {0, 0, 2}, {0, 0, 2}},
    {"typing_replaces_the_selection",
     0,
     {{"abcdef"}},
     {0, 0, 1},
     {0, 0, 4},
     typed("Z"),
     {{"aZef"}},
     {0, 0, 2},
     {0, 0, 2}},
    {"overwrite_replaces_the_next_character",
     kTextEditOverwrite,
     {{"abc"}},
     {0, 0, 1},
     {0, 0, 1},
     typed("XYZ"),
     {{"aXYZ"}},
     {0, 0, 4},
     {0, 0, 4}},
    {"a_tab_is_typed", 0, {{"ab"}}, {0, 0, 1}, {0, 0, 1}, typed("\t"), {{"a\tb"}}, {0, 0, 2}, {0, 0, 2}},
    {"codes_beyond_a_byte_type_nothing",
     0,
     {{"ab"}},
     {0, 0, 1},
     {0, 0, 1},
     {{332}, {0}},
     {{"ab"}},
     {0, 0, 1},
     {0, 0, 1}},
    {"backspace_deletes_the_character_before",
     0,
     {{"abc"}},
     {0, 0, 2},
     {0, 0, 2},
     {{kBackspace}},
     {{"ac"}},
     {0, 0, 1},
     {0, 0, 1}},
    {"backspace_at_a_paragraph_start_joins_it_to_the_previous",
     0,
     {{"ab"}, {"cd"}},
     {1, 0, 0},
     {1, 0, 0},
     {{kBackspace}},
     {{"abcd"}},
     {0, 0, 2},
     {0, 0, 2}},
    {"backspace_at_the_start_of_the_text_does_nothing", 0, {{"ab"}}, {}, {}, {{kBackspace}}, {{"ab"}}, {}, {}},
    {"backspace_deletes_the_selection",
     0,
     {{"abcdef"}},
     {0, 0, 1},
     {0, 0, 5},
     {{kBackspace}},
     {{"af"}},
     {0, 0, 1},
     {0, 0, 1}},
    {"delete_deletes_the_character_at_the_caret",
     0,
     {{"abc"}},
     {0, 0, 1},
     {0, 0, 1},
     {{kKeyDelete}},
     {{"ac"}},
     {0, 0, 1},
     {0, 0, 1}},
    {"delete_at_a_paragraph_end_joins_the_next",
     0,
     {{"ab"}, {"cd"}},
     {0, 0, 2},
     {0, 0, 2},
     {{kKeyDelete}},
     {{"abcd"}},
     {0, 0, 2},
     {0, 0, 2}},
    {"delete_at_the_end_of_the_text_does_nothing",
     0,
     {{"ab"}},
     {0, 0, 2},
     {0, 0, 2},
     {{kKeyDelete}},
     {{"ab"}},
     {0, 0, 2},
     {0, 0, 2}},
    {"delete_takes_a_selection_over_paragraphs",
     0,
     {{"abc"}, {"def"}, {"ghi"}},
     {0, 0, 1},
     {2, 0, 1},
     {{kKeyDelete}},
     {{"ahi"}},
     {0, 0, 1},
     {0, 0, 1}},
    {"enter_in_the_last_paragraph_makes_a_new_last_one",
     0,
     {{"ab"}, {"cdef"}},
     {1, 0, 2},
     {1, 0, 2},
     {{kEnter}},
     {{"ab"}, {"cd"}, {"ef"}},
     {2, 0, 0},
     {2, 0, 0}},
    {"enter_replaces_the_selection",
     0,
     {{"abcdef"}},
     {0, 0, 1},
     {0, 0, 3},
     {{kEnter}},
     {{"a"}, {"def"}},
     {1, 0, 0},
     {1, 0, 0}},
    {"enter_in_an_empty_text", 0, {}, {}, {}, {{kEnter}}, {{""}, {""}}, {1, 0, 0}, {1, 0, 0}},
    {"escape_and_insert_do_nothing",
     0,
     {{"ab"}},
     {0, 0, 1},
     {0, 0, 1},
     {{kEscape}, {kKeyInsert}},
     {{"ab"}},
     {0, 0, 1},
     {0, 0, 1}},
    {"read_only_ignores_the_editing_keys",
     kTextEditReadOnly,
     {{"abc"}},
     {0, 0, 1},
     {0, 0, 1},
     {{'x'}, {kBackspace}, {kKeyDelete}, {kEnter}},
     {{"abc"}},
     {0, 0, 1},
     {0, 0, 1}},
    {"read_only_still_moves",
     kTextEditReadOnly,
     {{"abc"}},
     {0, 0, 1},
     {0, 0, 1},
     {{kKeyRight}},
     {{"abc"}},
     {0, 0, 2},
     {0, 0, 2}},
    {"right_at_a_paragraph_end_goes_to_the_next",
     0,
     {{"ab"}, {"cd"}},
     {0, 0, 2},
     {0, 0, 2},
     {{kKeyRight}},
     {{"ab"}, {"cd"}},
     {1, 0, 0},
     {1, 0, 0}},
    {"left_at_a_paragraph_start_goes_to_the_previous_end",
     0,
     {{"ab"}, {"cd"}},
     {1, 0, 0},
     {1, 0, 0},
     {{kKeyLeft}},
     {{"ab"}, {"cd"}},
     {0, 0, 2},
     {0, 0, 2}},
    {"left_and_right_stop_at_the_ends",
     0,
     {{"ab"}},
     {},
     {},
     {{kKeyLeft}, {kKeyTextEnd}, {kKeyRight}},
     {{"ab"}},
     {0, 0, 2},
     {0, 0, 2}},
    {"down_keeps_the_column_where_the_line_allows",
     0,
     {{"abcdef"}, {"ab"}, {"abcdef"}},
     {0, 0, 4},
     {0, 0, 4},
     {{kKeyDown}},
     {{"abcdef"}, {"ab"}, {"abcdef"}},
     {1, 0, 2},
     {1, 0, 2}},
    {"up_and_down_keep_the_column",
     0,
     {{"abcdef"}, {"abcdef"}},
     {1, 0, 3},
     {1, 0, 3},
     {{kKeyUp}},
     {{"abcdef"}, {"abcdef"}},
     {0, 0, 3},
     {0, 0, 3}},
    {"up_on_the_first_line_stays", 0, {{"abc"}}, {0, 0, 1}, {0, 0, 1}, {{kKeyUp}}, {{"abc"}}, {0, 0, 1}, {0, 0, 1}},
    {"home_and_end_of_the_line", 0, {{"abcd"}}, {0, 0, 2}, {0, 0, 2}, {{kKeyHome}}, {{"abcd"}}, {}, {}},
    {"end_of_the_line",
     0,
     {{"abcd"}, {"x"}},
     {0, 0, 2},
     {0, 0, 2},
     {{kKeyEnd}},
     {{"abcd"}, {"x"}},
     {0, 0, 4},
     {0, 0, 4}},
    {"control_home_and_end_go_to_the_text_ends",
     0,
     {{"ab"}, {"cde"}},
     {0, 0, 1},
     {0, 0, 1},
     {{kKeyTextEnd}},
     {{"ab"}, {"cde"}},
     {1, 0, 3},
     {1, 0, 3}},
    {"control_home", 0, {{"ab"}, {"cde"}}, {1, 0, 2}, {1, 0, 2}, {{kKeyTextStart}}, {{"ab"}, {"cde"}}, {}, {}},
    {"shift_extends_the_selection",
     0,
     {{"abcdef"}},
     {0, 0, 1},
     {0, 0, 1},
     {{kKeyRight, true}, {kKeyRight, true}},
     {{"abcdef"}},
     {0, 0, 1},
     {0, 0, 3}},
    {"shift_extends_back_over_the_anchor",
     0,
     {{"abcdef"}},
     {0, 0, 2},
     {0, 0, 2},
     {{kKeyRight, true}, {kKeyLeft, true}, {kKeyLeft, true}, {kKeyLeft, true}},
     {{"abcdef"}},
     {0, 0, 0},
     {0, 0, 2}},
    {"shift_end_selects_to_the_line_end",
     0,
     {{"abcdef"}},
     {0, 0, 2},
     {0, 0, 2},
     {{kKeyEnd, true}},
     {{"abcdef"}},
     {0, 0, 2},
     {0, 0, 6}},
    {"moving_without_shift_empties_the_selection",
     0,
     {{"abcdef"}},
     {0, 0, 1},
     {0, 0, 3},
     {{kKeyRight}},
     {{"abcdef"}},
     {0, 0, 4},
     {0, 0, 4}},
};

class EditingKeys : public testing::TestWithParam<KeyCase> {};

// Runs one row. In the overwrite case, "X" and "Y" replace "b" and "c" and "Z" is added at the
// end, giving "aXYZ". In the case that extends back over the anchor, the anchor stays at 2 while
// the moving end goes 3, 2, 1, 0, so the ordered selection reads 0 to 2.
TEST_P(EditingKeys, ChangeTheTextAndTheSelection) {
  const KeyCase& c = GetParam();
  Editor editor(c.flags);
  // A row without paragraphs skips this loop, so its keys meet a truly empty text: there Enter
  // makes two empty paragraphs.
  for (const std::vector<std::string>& p : c.text) editor.add({p[0].c_str()});
  // The selection comes after the text, since positions are limited to what the text holds.
  editor.select(c.from, c.to);
  // The keys build on each other: two shifted moves to the right from 1 select 1 to 3.
  for (const Key& k : c.keys) editor.key(k.code, k.shift);
  EXPECT_EQ(editor.paragraphs(), c.expected);
  EXPECT_EQ(editor.start(), c.start);
  EXPECT_EQ(editor.end(), c.end);
}

INSTANTIATE_TEST_SUITE_P(Cases, EditingKeys, testing::ValuesIn(kKeyCases),
                         [](const testing::TestParamInfo<KeyCase>& i) { return i.param.name; });

TEST(EditingKeys, PageUpAndDownMoveByTheVisibleLinesLessOne) {
  // Four lines are visible, so a page is three lines and one line of the old view stays in sight.
  Editor editor(0, 20, 4);
  for (int i = 0; i < 10; i++) editor.add({"line"});
  editor.key(kKeyPageDown);
  EXPECT_EQ(editor.start(), (TextPosition{3, 0, 0}));
  // The caret goes from 3 to 6 and then to 9, the last line, where the third of these presses
  // leaves it.
  editor.key(kKeyPageDown);
  editor.key(kKeyPageDown);
  editor.key(kKeyPageDown);
  EXPECT_EQ(editor.start(), (TextPosition{9, 0, 0})) << "the last line stops it";
  editor.key(kKeyPageUp);
  // Three lines up from 9.
  EXPECT_EQ(editor.start(), (TextPosition{6, 0, 0}));
}

// The editor is 8 characters wide: "abc def " fills a line.
TEST(EditingKeysWithWrap, TypingPastTheEdgeCarriesTheCaretToTheNextLine) {
  Editor editor(kTextEditWrap, 8);
  // The text fills all 8 columns, its closing space included, so the next character has no room on
  // this line.
  editor.add({"abc def "});
  editor.caretAt(TextPosition{0, 0, 8});
  editor.type("g");
  EXPECT_EQ(editor.paragraphs(), (Paragraphs{{"abc def ", "g"}}));
  // The caret follows its character: it stands after the "g" on the new line, not at the end of
  // the full one.
  EXPECT_EQ(editor.start(), (TextPosition{0, 1, 1}));
  editor.type("h");
  EXPECT_EQ(editor.paragraphs(), (Paragraphs{{"abc def ", "gh"}}));
  EXPECT_EQ(editor.start(), (TextPosition{0, 1, 2}));
}

TEST(EditingKeysWithWrap, DeletingPullsTheNextLineBack) {
  Editor editor(kTextEditWrap, 8);
  editor.add({"abc def ghi"});
  ASSERT_EQ(editor.paragraphs(), (Paragraphs{{"abc def ", "ghi"}}));
  // The caret stands after "abc", so the three backspaces take "c", "b" and "a".
  editor.caretAt(TextPosition{0, 0, 3});
  for (int i = 0; i < 3; i++) editor.key(kBackspace);
  // The 8 characters left fit the width exactly, so the second line disappears.
  EXPECT_EQ(editor.paragraphs(), (Paragraphs{{" def ghi"}}));
  EXPECT_EQ(editor.start(), (TextPosition{0, 0, 0}));
}

TEST(EditingKeysWithWrap, BackspaceAtAWrappedLineStartDeletesTheLastCharacterOfTheLineAbove) {
  Editor editor(kTextEditWrap, 8);
  editor.add({"abcdefghij"});
  ASSERT_EQ(editor.paragraphs(), (Paragraphs{{"abcdefgh", "ij"}}));
  editor.caretAt(TextPosition{0, 1, 0});
  editor.key(kBackspace);
  // Without the "h" 9 characters remain. They wrap again as 8 and 1, which brings the "i" up to
  // the first line.
  EXPECT_EQ(editor.paragraphs(), (Paragraphs{{"abcdefgi", "j"}}));
  EXPECT_EQ(editor.start(), (TextPosition{0, 0, 7})) << "the caret stays before the \"i\", which moved up";
}

TEST(EditingKeys, TheLimitRefusesCharactersBeyondIt) {
  Editor editor(0);
  xp_tx_set_limit(editor.object(), 3);
  EXPECT_EQ(xp_tx_get_limit(editor.object()), 3);
  // The "d" would be the fourth character and is refused, while the three before it stay.
  editor.type("abcd");
  EXPECT_EQ(editor.paragraphs(), (Paragraphs{{"abc"}}));
  editor.select(TextPosition{0, 0, 1}, TextPosition{0, 0, 2});
  // The text is full, but the selected "b" goes as the "X" comes, so the count stays at 3.
  editor.type("X");
  EXPECT_EQ(editor.paragraphs(), (Paragraphs{{"aXc"}})) << "replacing a selection keeps the count";
  // Setting the attributes replaces them as a whole; the limit set earlier still holds in
  // overwrite mode.
  xp_tx_set_attr(editor.object(), kTextEditOverwrite);
  editor.caretAt(TextPosition{0, 0, 0});
  editor.type("Y");
  EXPECT_EQ(editor.paragraphs(), (Paragraphs{{"YXc"}})) << "overwriting keeps the count";
}

// Sends one key press and returns after it has been handled, so the caller can check the effect at
// once. sendEvent does not take ownership, which is why the event may live on the stack.
void pressKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers, const QString& text = {}) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
  QCoreApplication::sendEvent(target, &press);
}

// The editor's window hands its keys to the host's handler, which passes them on.
TEST(EditorWindowKeys, GoToTheHostWithControlHomeAndEndAsTheirOwnCodes) {
  Editor editor(0);
  editor.add({"abc", "def"});
  // The caret starts at the end of the text, so the "x" can only land at the front if Control with
  // Home has moved it there first.
  editor.caretAt(TextPosition{1, 0, 3});
  pressKey(editor.client(), Qt::Key_Home, Qt::ControlModifier);
  pressKey(editor.client(), Qt::Key_X, Qt::NoModifier, "x");
  pressKey(editor.client(), Qt::Key_End, Qt::ControlModifier);
  pressKey(editor.client(), Qt::Key_Home, Qt::NoModifier);
  std::vector<int32_t> keys;
  // Collects the codes as they were recorded on their way through the host.
  for (const ToolkitEvent& e : test::eventsOf(ToolkitEventKind::character)) keys.push_back(e.key);
  EXPECT_EQ(keys, (std::vector<int32_t>{kKeyTextStart, 'x', kKeyTextEnd, kKeyHome}));
  EXPECT_EQ(editor.paragraphs(), (Paragraphs{{"xabc"}, {"def"}}));
  // Control with End went to the end of "def", and the plain Home then went back to the start of
  // that line only.
  EXPECT_EQ(editor.start(), (TextPosition{1, 0, 0}));
}

// Characters typed arrive in the programs' code page, Windows-1252, and the text keeps its bytes.
TEST(EditorWindowKeys, TypedCharactersGoInAsTheCodePagesBytes) {
  Editor editor(0);
  // The key itself is unknown each time, so the character has to come from the event's text.
  for (const char16_t* typed : {u"\u201C", u"\u20AC", u"\u201D", u"\u00E9", u"\u65E5"}) {
    pressKey(editor.client(), Qt::Key_unknown, Qt::NoModifier, QString::fromUtf16(typed));
  }
  // The quotes, the euro sign and the accented letter become one byte each; the last character has
  // no place in the code page and becomes a question mark.
  EXPECT_EQ(editor.paragraphs(), (Paragraphs{{"\x93\x80\x94\xE9?"}}));
}

TEST(EditingKeys, ABadEditorIsReported) {
  test::ErrorCapture errors;
  ToolkitEvent key;
  key.type = ToolkitEventKind::character;
  key.key = 'a';
  xp_tx_process_event(nullptr, key);
  test::RecordingWindow window;
  // A live window that is not a text edit gets the same report as null.
  xp_tx_process_event(window.object(), key);
  // The count is asserted first because the lines below read the first report.
  ASSERT_EQ(errors.codes(), (std::vector<uint32_t>{0x20000001, 0x20000001}));
  EXPECT_EQ(errors.errors()[0].operation, "xp_tx_process_event");
  EXPECT_EQ(errors.errors()[0].family, "tx");
}

}  // namespace
}  // namespace korvel

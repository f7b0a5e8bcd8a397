// What the editor shows and reports: the origin following the caret, scrolling, the scroll
// notification, the mouse, and the events its window hands to the host window.
#include <gtest/gtest.h>

#include <QFocusEvent>
#include <QMouseEvent>

#include "support/textedit_testing.h"
#include "toolkit/keys.h"
#include "toolkit/textedit_selection.h"

namespace korvel {
namespace {

using test::Editor;
using test::ScrollCall;
using test::scrollCalls;

// The cases drive an editor with scroll calls, keys and hand-made Qt events, then read back its
// origin and selection. What it reports outwards is read from two shared records, the scroll
// notifications and the events the host window received. Both grow as a case goes on, so a case
// interested in one step clears the notifications first, and the exact counts rely on a new editor
// starting with empty records. Mouse and focus events go straight to the editor's client widget,
// without a real pointer or focus.
constexpr int32_t kUnchanged = kTextEditUnchanged;

// Ten one-word paragraphs in an editor four lines tall.
void addTenLines(const Editor& editor) {
  // One call for each word, so that every line is a paragraph of its own and causes its own
  // notification.
  for (const char* word : {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"}) {
    editor.add({word});
  }
}

TEST(TextEditScrolling, ScrollVertStaysWithinTheText) {
  Editor editor(0, 20, 4);
  addTenLines(editor);
  xp_tx_scroll_vert(editor.object(), 3);
  EXPECT_EQ(editor.origin().firstLine, 3);
  xp_tx_scroll_vert(editor.object(), 100);
  EXPECT_EQ(editor.origin().firstLine, 6) << "the last page shows the last four lines";
  xp_tx_scroll_vert(editor.object(), -100);
  EXPECT_EQ(editor.origin().firstLine, 0);
  xp_tx_scroll_hor(editor.object(), 25);
  EXPECT_EQ(editor.origin().horizontalOffset, 25);
  // Sideways the unit is the pixel: 25 - 40 would be -15 and is held at 0.
  xp_tx_scroll_hor(editor.object(), -40);
  EXPECT_EQ(editor.origin().horizontalOffset, 0);
}

TEST(TextEditScrolling, TheOriginNamesItsParagraphAndLine) {
  Editor editor(kTextEditWrap, 8, 2);
  editor.add({"abc def ghi", "jkl"});
  xp_tx_scroll_vert(editor.object(), 1);
  const TextEditOrigin origin = editor.origin();
  EXPECT_EQ(origin.paragraph, 0);
  EXPECT_EQ(origin.line, 1);
  EXPECT_EQ(origin.firstLine, 1);
  // The view is measured in pixels of the whole text, so its top is the height of the line
  // scrolled away.
  const Rect view = xp_tx_get_view(editor.object());
  EXPECT_EQ(view.top, editor.lineHeight());
  EXPECT_EQ(view.height(), 2 * editor.lineHeight());
  EXPECT_EQ(view.width(), 8 * editor.charWidth());
}

TEST(TextEditScrolling, AKeyBelowTheViewBringsTheCaretLineToTheTopAsFarAsTheLastPageAllows) {
  Editor editor(0, 20, 4);
  addTenLines(editor);
  editor.caretAt(TextPosition{3, 0, 0});
  editor.key(kKeyDown);
  EXPECT_EQ(editor.origin().firstLine, 4);
  editor.key(kKeyTextEnd);
  EXPECT_EQ(editor.origin().firstLine, 6);
  editor.key(kKeyTextStart);
  EXPECT_EQ(editor.origin().firstLine, 0);
}

TEST(TextEditScrolling, AKeyScrollsSidewaysToKeepTheCaretInside) {
  Editor editor(0, 10, 2);
  editor.add({"abcdefghijklmnop"});
  editor.key(kKeyEnd);
  const int32_t w = editor.charWidth();
  // The caret behind 16 characters is at 16 * w. An offset of 6 * w would put it at 10 * w, just
  // outside the view; three more pixels bring it inside the right edge.
  EXPECT_EQ(editor.origin().horizontalOffset, 16 * w - 10 * w + 3);
  editor.key(kKeyHome);
  EXPECT_EQ(editor.origin().horizontalOffset, 0);
}

TEST(TextEditScrolling, SetSelectionScrollsItsStartIntoView) {
  Editor editor(0, 20, 4);
  addTenLines(editor);
  editor.select(TextPosition{5, 0, 1}, TextPosition{6, 0, 0});
  EXPECT_EQ(editor.origin().firstLine, 5);
  editor.select(TextPosition{6, 0, 0}, TextPosition{6, 0, 0});
  EXPECT_EQ(editor.origin().firstLine, 5) << "a visible start moves nothing";
}

TEST(TextEditNotification, TellsOnlyWhatChanged) {
  Editor editor(0, 20, 4);
  addTenLines(editor);
  ASSERT_EQ(scrollCalls().size(), 10u);
  // The fields are the first line, the total number of lines and the horizontal offset. Adding a
  // paragraph changes just the total; the other two carry the value for unchanged.
  EXPECT_EQ(scrollCalls().front(), (ScrollCall{kUnchanged, 1, kUnchanged}));
  EXPECT_EQ(scrollCalls().back(), (ScrollCall{kUnchanged, 10, kUnchanged}));
  scrollCalls().clear();
  xp_tx_scroll_vert(editor.object(), 2);
  xp_tx_scroll_vert(editor.object(), 0);
  editor.caretAt(TextPosition{3, 0, 1});
  xp_tx_scroll_hor(editor.object(), 7);
  xp_tx_rem_par(editor.object(), 0);
  EXPECT_EQ(scrollCalls(), (std::vector<ScrollCall>{
                               {2, kUnchanged, kUnchanged},
                               {kUnchanged, kUnchanged, 7},
                               {kUnchanged, 9, kUnchanged},
                           }));
}

TEST(TextEditNotification, ReportsTheScrollAKeyCauses) {
  Editor editor(0, 20, 4);
  addTenLines(editor);
  editor.caretAt(TextPosition{3, 0, 0});
  // Drops the notifications from the ten paragraphs, leaving the key's own.
  scrollCalls().clear();
  editor.key(kKeyDown);
  EXPECT_EQ(scrollCalls(), (std::vector<ScrollCall>{{4, kUnchanged, kUnchanged}}));
}

void sendMouse(QWidget* target, QEvent::Type type, QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  // Qt's buttons() tells the state after the event, so on a release the left button is no longer
  // among those held.
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
  // A move is caused by no button, while the held buttons above still show the drag.
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, QPointF(at), QPointF(target->mapToGlobal(at)), button, held, modifiers);
  // Delivers at once, without the event queue, so the caller can check the result on its next
  // line.
  QCoreApplication::sendEvent(target, &event);
}

// The middle of the gap before character `c` of visible row `row`, in the editor's pixels.
QPoint before(const Editor& editor, int c, int row) {
  // The x lies exactly on the boundary and the y in the middle of the row. With cells of 6 by 12
  // pixels, character 3 of row 1 gives (18, 18).
  return QPoint(c * editor.charWidth(), row * editor.lineHeight() + editor.lineHeight() / 2);
}

TEST(TextEditMouse, APressPlacesTheCaretAndTheHostHearsOfItInItsOwnPixels) {
  Editor editor(0);
  editor.add({"abcdef", "ghijkl"});
  const QPoint at = before(editor, 3, 1);
  sendMouse(editor.client(), QEvent::MouseButtonPress, at);
  sendMouse(editor.client(), QEvent::MouseButtonRelease, at);
  EXPECT_EQ(editor.start(), (TextPosition{1, 0, 3}));
  EXPECT_EQ(editor.end(), (TextPosition{1, 0, 3}));
  const std::vector<ToolkitEvent> downs = test::eventsOf(ToolkitEventKind::mouseDown);
  ASSERT_EQ(downs.size(), 1u);
  // The press was sent in the client's pixels. The host's event adds the place where the editor
  // sits inside the host window.
  EXPECT_EQ(downs[0].horizontal, at.x() + Editor::kLeft);
  EXPECT_EQ(downs[0].vertical, at.y() + Editor::kTop);
  EXPECT_EQ(test::eventsOf(ToolkitEventKind::mouseUp).size(), 1u);
}

TEST(TextEditMouse, ShiftPressExtendsAndADragSelects) {
  Editor editor(0);
  editor.add({"abcdef", "ghijkl"});
  editor.caretAt(TextPosition{0, 0, 1});
  // With Shift the caret set at character 1 stays the anchor, and the press moves the other end to
  // 4.
  sendMouse(editor.client(), QEvent::MouseButtonPress, before(editor, 4, 0), Qt::ShiftModifier);
  sendMouse(editor.client(), QEvent::MouseButtonRelease, before(editor, 4, 0), Qt::ShiftModifier);
  EXPECT_EQ(editor.start(), (TextPosition{0, 0, 1}));
  EXPECT_EQ(editor.end(), (TextPosition{0, 0, 4}));
  // Without Shift the press sets a new anchor. The drag then goes backwards from it, yet start and
  // end come out in text order.
  sendMouse(editor.client(), QEvent::MouseButtonPress, before(editor, 5, 1));
  sendMouse(editor.client(), QEvent::MouseMove, before(editor, 2, 0));
  EXPECT_EQ(editor.start(), (TextPosition{0, 0, 2}));
  EXPECT_EQ(editor.end(), (TextPosition{1, 0, 5})) << "the press is the anchor";
  sendMouse(editor.client(), QEvent::MouseButtonRelease, before(editor, 2, 0));
  // sendMouse marks the left button as held in every move, so it has to be the release that ended
  // the drag.
  sendMouse(editor.client(), QEvent::MouseMove, before(editor, 6, 1));
  EXPECT_EQ(editor.start(), (TextPosition{0, 0, 2})) << "moving after the release selects nothing";
}

// While the pointer is held beyond the bottom edge, each synthetic move of the message step's drag
// hook scrolls one line further.
TEST(TextEditMouse, HoldingADragBelowTheEdgeKeepsScrolling) {
  Editor editor(0, 20, 4);
  addTenLines(editor);
  sendMouse(editor.client(), QEvent::MouseButtonPress, before(editor, 1, 0));
  // Four rows are visible, so this point is two pixels below the last of them.
  const QPoint below(editor.charWidth(), 4 * editor.lineHeight() + 2);
  sendMouse(editor.client(), QEvent::MouseMove, below);
  EXPECT_EQ(editor.origin().firstLine, 1);
  // Stands in for the pointer resting at the same place, handed to the editor directly and not as
  // a Qt event.
  ToolkitEvent still;
  still.type = ToolkitEventKind::mouseMove;
  still.vertical = static_cast<int16_t>(below.y());
  still.horizontal = static_cast<int16_t>(below.x());
  deliverEvent(editor.object(), still);
  deliverEvent(editor.object(), still);
  // One line from the real move and one from each of the two repeated ones. The selection ends on
  // the last visible line, 3 + 3 = 6, at character 1 because x is one character width.
  EXPECT_EQ(editor.origin().firstLine, 3);
  EXPECT_EQ(editor.end(), (TextPosition{6, 0, 1})) << "the bottom line of the view";
  sendMouse(editor.client(), QEvent::MouseButtonRelease, below);
}

TEST(TextEditMouse, ADoubleClickSelectsTheWordWithItsDollars) {
  // Column 5 is the "1" of "a1$$", which spans 4 to 8 with the dollars. Column 1 lies in "let", 0
  // to 3. Column 9 is the "=", which belongs to no word and leaves an empty selection.
  struct Case {
    int column;
    TextPosition start, end;
  };
  // "let a1$$ = b"
  const Case cases[] = {{5, {0, 0, 4}, {0, 0, 8}}, {1, {0, 0, 0}, {0, 0, 3}}, {9, {0, 0, 9}, {0, 0, 9}}};
  for (const Case& c : cases) {
    Editor editor(0);
    editor.add({"let a1$$ = b"});
    // One pixel to the right, so that the point lies inside the character and not on the boundary
    // with the one before.
    const QPoint at = before(editor, c.column, 0) + QPoint(1, 0);
    sendMouse(editor.client(), QEvent::MouseButtonPress, at);
    sendMouse(editor.client(), QEvent::MouseButtonRelease, at);
    // Qt sends the second press of a double click as this event in place of a further
    // MouseButtonPress.
    sendMouse(editor.client(), QEvent::MouseButtonDblClick, at);
    sendMouse(editor.client(), QEvent::MouseButtonRelease, at);
    EXPECT_EQ(editor.start(), c.start) << c.column;
    EXPECT_EQ(editor.end(), c.end) << c.column;
    EXPECT_EQ(test::eventsOf(ToolkitEventKind::doubleClick).size(), 1u);
  }
}

// Words are the letters and digits of the programs' code page, Windows-1252 here.
TEST(TextEditMouse, WordsAreTheCodePagesLettersAndDigits) {
  // The dollar is no word character here, although a double click takes trailing dollars along;
  // that extension is separate from isWordCharacter.
  const struct {
    unsigned char c;
    bool word;
  } cases[] = {
      {'a', true},   {'Z', true},  {'7', true},  {'$', false},  {' ', false}, {'_', false}, {0x8A, true},  // S caron
      {0x9C, true},                                                                                        // oe
      {0x9F, true},                                              // Y diaeresis
      {0xAA, true},                                              // feminine ordinal
      {0xE9, true},  {0xC0, true}, {0xFF, true}, {0x80, false},  // euro sign
      {0x93, false},                                             // left quote
      {0x96, false},                                             // en dash
      {0x81, false},                                             // undefined
      {0xD7, false},                                             // multiplication sign
      {0xF7, false},                                             // division sign
      {0xA0, false},                                             // no-break space
  };
  // int{c.c} makes the message show the code as a hexadecimal number; streamed as a character,
  // most of the upper half would be unreadable.
  for (const auto& c : cases) EXPECT_EQ(isWordCharacter(c.c), c.word) << std::hex << int{c.c};
}

TEST(TextEditMouse, ASuspendedEditorLeavesTheClickToTheHost) {
  Editor editor(0);
  editor.add({"abcdef"});
  xp_tx_suspend(editor.object());
  sendMouse(editor.client(), QEvent::MouseButtonPress, before(editor, 3, 0));
  sendMouse(editor.client(), QEvent::MouseButtonRelease, before(editor, 3, 0));
  // The caret keeps its first position although the click was at character 3, and the host still
  // gets its event.
  EXPECT_EQ(editor.start(), TextPosition{});
  EXPECT_EQ(test::eventsOf(ToolkitEventKind::mouseDown).size(), 1u);
}

TEST(TextEditFocus, ChangesAreReportedToTheHost) {
  Editor editor(0);
  QFocusEvent out(QEvent::FocusOut);
  QCoreApplication::sendEvent(editor.client(), &out);
  QFocusEvent in(QEvent::FocusIn);
  QCoreApplication::sendEvent(editor.client(), &in);
  std::vector<int32_t> changes;
  for (const ToolkitEvent& e : test::eventsOf(ToolkitEventKind::focus)) changes.push_back(e.active);
  // Losing the focus is reported as 0 and gaining it as 1, in the order the events came.
  EXPECT_EQ(changes, (std::vector<int32_t>{0, 1}));
}

TEST(TextEditGeometry, MovingToANewWidthWrapsAgain) {
  Editor editor(kTextEditWrap, 20);
  editor.add({"abc def ghi"});
  EXPECT_EQ(xp_tx_get_num_lines(editor.object()), 1);
  // The 11 characters fitted in 20 columns; in 8 they break into "abc def " and "ghi".
  editor.resize(8 * editor.charWidth(), 2 * editor.lineHeight());
  EXPECT_EQ(xp_tx_get_num_lines(editor.object()), 2);
  // The rectangle is in the host window's pixels, so it starts at kLeft and kTop and not at zero.
  const Rect r = xp_tx_get_rect(editor.object());
  EXPECT_EQ(r, (Rect{Editor::kLeft, Editor::kTop, Editor::kLeft + 8 * editor.charWidth(),
                     Editor::kTop + 2 * editor.lineHeight()}));
  EXPECT_EQ(editor.surface().width(), r.width());
  EXPECT_EQ(scrollCalls().back(), (ScrollCall{kUnchanged, 2, kUnchanged}));
}

}  // namespace
}  // namespace korvel

// Text edit objects in the default window: what is stored before SHOW and reaches the toolkit
// text edit at SHOW, their attributes and methods, trap characters, and the events their keys,
// clicks and scrolls queue.
#include <gtest/gtest.h>

#include <tuple>

#include "graphics/event_queue.h"
#include "objects/event_delivery.h"
#include "objects/object_call_testing.h"
#include "objects/object_display.h"
#include "objects/object_errors.h"
#include "objects/text_edit_events.h"
#include "objects/text_edit_text.h"
#include "runtime/runtime.h"
#include "support/default_window_testing.h"
#include "support/error_capture.h"
#include "support/toolkit_testing.h"
#include "toolkit/textedit.h"
#include "toolkit/window_operations.h"

namespace korvel {
namespace {

using namespace korvel::test;
using korvel::testing::raisedBy;
using Numbers = std::vector<int32_t>;
using Texts = std::vector<std::string>;
using Events = std::vector<std::tuple<std::string, int32_t, int32_t>>;

// Each text edit lives in two forms: as stored text before SHOW and while hidden, and as a toolkit
// editor while shown. The helpers keep the steps apart, so a test can look at the object on either
// side of SHOW.
class TextEditObjects : public ::testing::Test {
 protected:
  void SetUp() override {
    record_ = &shownTextWindow();
    wireObjectDisplay();
    clearObjectTable();
    clearEventQueue();
  }
  // Objects are freed while the table and the lists still name them, and messages are drained
  // before the queue is cleared so that late events go too. `repaintSkip` is in the shared record
  // and would otherwise carry over into the next test.
  void TearDown() override {
    freeAll();
    clearObjectTable();
    record_->objects.entries.clear();
    record_->controls.clear();
    record_->repaintSkip = 0;
    drainMessages();
    clearEventQueue();
  }

  ToolkitObject* window() { return record_->toolkitWindow; }

  // A text edit at left 10, right 210, bottom 110, top 10, with the attributes given.
  static int32_t textEdit(std::vector<std::string> names = {}, std::vector<double> numbers = {}, Texts texts = {}) {
    // The object is created but not shown, so attributes set here go to the stored form until a
    // test calls show().
    const int32_t id = create({2, 23, 10, 210, 110, 10}, {"control type", "rectangle"});
    if (!names.empty()) set(id, std::move(names), std::move(numbers), std::move(texts));
    return id;
  }
  static void set(int32_t id, std::vector<std::string> names, std::vector<double> numbers = {}, Texts texts = {}) {
    run({kMethodSet, id, std::move(names), std::move(numbers), std::move(texts)});
  }
  static void show(int32_t id) {
    run({kMethodShow, id, {}, {}, {}});
    drainMessages();
  }
  // Look the editor up again after each HIDE or SHOW: hiding destroys it and showing makes
  // another, so a pointer kept across them is dangling and fit only for isLiveObject.
  static ToolkitObject* editor(int32_t id) { return validObject(id).control->textEdit.editor; }

  // The key goes to the window and not to the editor. Whether it then reaches the text, the queue
  // or both is what the tests examine.
  void key(int32_t code) {
    ToolkitEvent e;
    e.type = ToolkitEventKind::character;
    e.key = code;
    outputWindowEvent(window(), e);
  }
  void mouse(ToolkitEventKind type, int16_t x, int16_t y) {
    ToolkitEvent e;
    e.type = type;
    e.horizontal = x;
    e.vertical = y;
    outputWindowEvent(window(), e);
  }
  static Events queued() {
    Events events;
    while (!eventQueueEmpty()) {
      DeliveredEvent e = takeNextEvent(false);
      events.emplace_back(e.name, e.x, e.y);
    }
    return events;
  }

  // A shown text edit that holds the keyboard focus and is active.
  int32_t focusedTextEdit(std::vector<std::string> names = {}, std::vector<double> numbers = {}, Texts texts = {}) {
    const int32_t id = textEdit(std::move(names), std::move(numbers), std::move(texts));
    show(id);
    // SELECT asks for the focus, but the platform may refuse it. Tests that depend on it compare
    // xp_app_get_focus_vobj with the editor and skip if they differ.
    run({kMethodSelect, id, {}, {}, {}});
    drainMessages();
    // Drops the events of showing and selecting, so that a test sees only those of its own input.
    clearEventQueue();
    return id;
  }

 private:
  WindowRecord* record_ = nullptr;
};

TEST(TextEditStoredText, SplitAtBreaksWithNoParagraphAfterAFinalBreak) {
  // Only the pair \r\n parts paragraphs; a lone \n stays inside one. Breaks at the front each give
  // an empty paragraph, but a break at the very end adds none, so "a\r\n" is a single paragraph.
  const std::vector<std::pair<std::string, Texts>> cases = {
      {"", {}},          {"a", {"a"}}, {"a\r\nb", {"a", "b"}}, {"a\r\n", {"a"}}, {"\r\n\r\nx", {"", "", "x"}},
      {"a\nb", {"a\nb"}}};
  for (const auto& [text, paragraphs] : cases) EXPECT_EQ(splitParagraphs(text), paragraphs) << text;
}

TEST(TextEditStoredText, StoredEditsKeepEveryParagraphWhole) {
  const std::optional<std::string> two = "a\r\nb";
  // Paragraphs are counted from 0, and inserting at 1 puts the new one before "b".
  EXPECT_EQ(insertStoredParagraph(two, 1, "x"), "a\r\nx\r\nb");
  EXPECT_EQ(insertStoredParagraph(two, 9, "x"), "a\r\nb\r\nx") << "past the end: a paragraph of its own";
  EXPECT_EQ(insertStoredParagraph(std::nullopt, 0, "x"), "x");
  EXPECT_EQ(appendToStoredParagraph(two, 0, "x"), "ax\r\nb");
  // Past the end, appending differs from inserting: index 7 falls back to the last paragraph and
  // gives "bx", where an insertion would start a new one. With no text at all both simply store
  // "x".
  EXPECT_EQ(appendToStoredParagraph(two, 7, "x"), "a\r\nbx");
  EXPECT_EQ(appendToStoredParagraph(std::nullopt, 3, "x"), "x");
  EXPECT_EQ(storedParagraph(two, 1), "b");
  EXPECT_EQ(storedParagraph(two, 2), std::nullopt);
  EXPECT_EQ(storedParagraph(two, -1), std::nullopt);
}

TEST_F(TextEditObjects, StoredTextReachesTheToolkitAtShowAndIsReadBackFromIt) {
  const int32_t id = textEdit({"text"}, {}, {"first\r\nsecond"});
  // The 13 is 5 + 2 + 6, with the break counted as two characters. "num pars" gives the one break
  // at this stage but the two paragraphs once the editor exists, so code that uses it must know
  // whether the object is shown. The four zeros are "origin".
  EXPECT_EQ(getNumbers(id, {"num pars", "num chars", "origin"}), (Numbers{1, 13, 0, 0, 0, 0}))
      << "unrealised: the breaks and the length of the stored text";
  show(id);
  ASSERT_TRUE(isLiveObject(editor(id)));
  EXPECT_EQ(getNumbers(id, {"num pars"}), Numbers{2});
  EXPECT_EQ(getTexts(id, {"text"}), Texts{"first\r\nsecond"});
  EXPECT_FALSE(validObject(id).control->textEdit.text.has_value()) << "the stored text is released";
  set(id, {"text"}, {}, {"one\r\ntwo\r\nthree"});
  EXPECT_EQ(getNumbers(id, {"num pars"}), Numbers{3});
  // The editor carries the object's offset from the first id, which is enough to find the object
  // again from the editor.
  EXPECT_EQ(xp_tx_get_data(editor(id)), id - kFirstObjectId);
}

TEST_F(TextEditObjects, HideThenShowKeepsTheTextAndNoOldEditorStays) {
  const int32_t id = textEdit({"text"}, {}, {"kept"});
  show(id);
  ToolkitObject* first = editor(id);
  run({kMethodHide, id, {}, {}, {}});
  EXPECT_FALSE(isLiveObject(first));
  // The editor is already gone here, so HIDE must have taken the text back into the object before
  // destroying it.
  EXPECT_EQ(getTexts(id, {"text"}), Texts{"kept"});
  show(id);
  EXPECT_TRUE(isLiveObject(editor(id)));
  EXPECT_EQ(getTexts(id, {"text"}), Texts{"kept"});
}

TEST_F(TextEditObjects, ParagraphMethodsOnAShownTextEdit) {
  const int32_t id = textEdit({"text"}, {}, {"a\r\nb"});
  show(id);
  // Method 22 inserts, 23 deletes and 24 appends. The paragraphs go from a, b to a, x, b, then to
  // a, x, b, end because 99 is past the end, and the "+" is added to paragraph 0.
  run({22, id, {}, {1}, {"x"}});
  run({22, id, {}, {99}, {"end"}});
  run({24, id, {}, {0}, {"+"}});
  EXPECT_EQ(getTexts(id, {"text"}), Texts{"a+\r\nx\r\nb\r\nend"});
  run({23, id, {}, {1}, {}});
  EXPECT_EQ(getTexts(id, {"text"}), Texts{"a+\r\nb\r\nend"});
  // Three paragraphs are left, so 3 is the first index past the end. Deleting is strict where
  // inserting accepts 99, and a negative index has an error of its own.
  EXPECT_EQ(raisedBy([&] { run({23, id, {}, {3}, {}}); }), err::kParagraphTooLarge);
  EXPECT_EQ(raisedBy([&] { run({23, id, {}, {-1}, {}}); }), err::kErrorDeletingParagraph);
  EXPECT_EQ(getNumbers(id, {"num pars"}), Numbers{3}) << "nothing was deleted by the refused calls";
}

TEST_F(TextEditObjects, ParagraphMethodsBeforeShowEditTheStoredText) {
  const int32_t id = textEdit();
  // With no text stored, the first insertion makes the only paragraph. The second goes in front of
  // it, so the "!" appended to paragraph 1 lands on "b".
  run({22, id, {}, {0}, {"b"}});
  run({22, id, {}, {0}, {"a"}});
  run({24, id, {}, {1}, {"!"}});
  EXPECT_EQ(getTexts(id, {"text"}), Texts{"a\r\nb!"});
  show(id);
  EXPECT_EQ(getNumbers(id, {"num pars"}), Numbers{2});
}

TEST_F(TextEditObjects, TextEditMethodsRefuseOtherObjects) {
  const int32_t button = create({2, 12, 10, 50, 30, 10}, {"control type", "rectangle"});
  const int32_t oval = create({0, 0, 10, 50, 30, 10}, {"graphic type", "rectangle"});
  // The same arguments are sent to every method, whatever it takes. The error must still be about
  // the kind of object, both for another control and for a graphic object.
  for (int32_t method = 20; method <= 26; ++method) {
    EXPECT_EQ(raisedBy([&] { run({method, button, {}, {0}, {"x"}}); }), err::kNotATextEdit) << method;
    EXPECT_EQ(raisedBy([&] { run({method, oval, {}, {0}, {"x"}}); }), err::kNotATextEdit) << method;
  }
}

TEST_F(TextEditObjects, GetLineReadsItsNumbersAndLeavesThemInTheList) {
  const int32_t id = textEdit({"text"}, {}, {"zero\r\none"});
  show(id);
  // The numbers are paragraph and line, both counted from 0, so 1, 0 is the first line of "one".
  // They are read but not removed, and for "lines in par" the answer is added after them.
  ObjectCall call = run({kMethodGet, id, {"line"}, {1, 0}, {}});
  EXPECT_EQ(call.texts.values(), Texts{"one"});
  EXPECT_EQ(integers(call.numbers), (Numbers{1, 0}));
  EXPECT_EQ(raisedBy([&] { run({kMethodGet, id, {"line"}, {2, 0}, {}}); }), err::kParagraphOutOfRange);
  // Paragraph 0 exists but has a single line, so the error names the line; 2, 0 above fails on the
  // paragraph instead.
  EXPECT_EQ(raisedBy([&] { run({kMethodGet, id, {"line"}, {0, 1}, {}}); }), err::kLineOutOfRange);
  EXPECT_EQ(integers(run({kMethodGet, id, {"lines in par"}, {0}, {}}).numbers), (Numbers{0, 1}));
  set(id, {"line"}, {0}, {"replaced"});
  EXPECT_EQ(getTexts(id, {"text"}), Texts{"replaced\r\none"});
}

TEST_F(TextEditObjects, TrapCharactersArePairsThatReplaceRemoveAndRunOut) {
  // A count comes first, then pairs of character and action: 9 with action 1 and 13 with action 4.
  const int32_t id = textEdit({"trap char"}, {2, 9, 1, 13, 4});
  EXPECT_EQ(getNumbers(id, {"trap char"}), (Numbers{2, 9, 1, 13, 4}));
  set(id, {"trap char"}, {2, 13, 2, -9, 0});
  // Of the two pairs just set, (13, 2) replaced the action of 13, and the negative code in (-9, 0)
  // removed 9. The answer counts only the entries in use.
  EXPECT_EQ(getNumbers(id, {"trap char"}), (Numbers{1, 13, 2}));
  set(id, {"trap char"}, {1, 27, 5});
  EXPECT_EQ(getNumbers(id, {"trap char"}), (Numbers{2, 27, 5, 13, 2})) << "the removed entry is taken again";
  // Two entries are in use, 27 and 13. The 18 codes from 100 to 117 bring them to 20, and the next
  // new character is refused.
  for (int32_t k = 100; k < 118; ++k) set(id, {"trap char"}, {1, static_cast<double>(k), 4});
  EXPECT_EQ(raisedBy([&] { set(id, {"trap char"}, {1, 200, 4}); }), err::kTooManyTrapChars);
}

TEST_F(TextEditObjects, AttributeErrors) {
  const int32_t id = textEdit();
  // "active" belongs to the live editor, so it cannot be set before SHOW.
  EXPECT_EQ(raisedBy([&] { set(id, {"active"}, {1}); }), err::kActiveBeforeVisible);
  // Negative values down to -2 are accepted, as "back color" shows below; -3 is the first one
  // refused.
  EXPECT_EQ(raisedBy([&] { set(id, {"fore color"}, {-3}); }), err::kColourBelowZero);
  EXPECT_EQ(raisedBy([&] { set(id, {"list"}, {0}); }), err::kAttributeNotUsed);
  set(id, {"back color"}, {-2});
  EXPECT_EQ(getNumbers(id, {"fore color", "back color", "border color"}), (Numbers{-1, -2, -1}));
}

TEST_F(TextEditObjects, StartValuesBeforeShow) {
  const int32_t id = textEdit();
  EXPECT_EQ(getNumbers(id, {"border", "auto", "wrap", "max width", "font size"}), (Numbers{1, 1, 0, 2000, 10}));
  EXPECT_EQ(getTexts(id, {"font name"}), Texts{"helvetica"});
  EXPECT_EQ(getNumbers(id, {"font metrics"}), (Numbers{0, 10, 2, 9, 12, 1}));
}

TEST_F(TextEditObjects, FlagsReachTheToolkitAttributeWord) {
  const int32_t id = textEdit({"border", "wrap"}, {0, 1});
  show(id);
  // The mask leaves only the two bits under test: border was set to 0 and wrap to 1 before SHOW,
  // so wrap alone must remain.
  EXPECT_EQ(xp_tx_get_attr(editor(id)) & (kTextEditBorder | kTextEditWrap), kTextEditWrap);
  set(id, {"border", "readonly"}, {1, 1});
  EXPECT_EQ(xp_tx_get_attr(editor(id)) & (kTextEditBorder | kTextEditReadOnly), kTextEditBorder | kTextEditReadOnly);
  set(id, {"margin"}, {77});
  // With "wrap" on, the width follows "margin", in place of the 2000 that an unwrapped text edit
  // starts with.
  EXPECT_EQ(getNumbers(id, {"max width"}), Numbers{77}) << "wrapping at the margin";
}

TEST_F(TextEditObjects, ASwallowingTrapKeepsTheKeyFromTheTextAndReportsIt) {
  const int32_t id = focusedTextEdit({"trap char"}, {1, 'q', 4});
  if (xp_app_get_focus_vobj() != editor(id)) GTEST_SKIP() << "the platform gives no keyboard focus";
  // Action 4 reports the character and keeps it out of the text. The "k" has no trap and is typed
  // as usual, and it queues nothing because "key events" is not set.
  key('q');
  key('k');
  EXPECT_EQ(getTexts(id, {"text"}), Texts{"k"});
  EXPECT_EQ(queued(), (Events{{"TXE KEYPRESS", 'q', id}}));
}

// The focus may rest on the window itself or on any other control: a key or a click there is the
// window's own and asks nothing of a text edit.
TEST_F(TextEditObjects, KeysAndClicksInAWindowHoldingTheFocusReportNoToolkitError) {
  xp_scr_set_focus_vobj(window());
  drainMessages();
  if (xp_app_get_focus_vobj() != window()) GTEST_SKIP() << "the platform gives no keyboard focus";
  // Starts after the focus has been moved, so only errors raised by the key and the click are
  // collected.
  ErrorCapture errors;
  key('k');
  // A setting of the whole program and not of this window, so it is switched off again right after
  // the click.
  setEventMode(true);
  mouse(ToolkitEventKind::mouseDown, 30, 40);
  setEventMode(false);
  for (const CapturedError& e : errors.errors()) ADD_FAILURE() << e.operation << ": " << e.text;
  EXPECT_EQ(queued(), (Events{{"KEYPRESS", 'k', 0}, {"SINGLE", 30, 40}}));
}

TEST_F(TextEditObjects, SuspendingTrapsStopTheTextEditUntilResumed) {
  const int32_t id = focusedTextEdit({"trap char"}, {2, 'a', 1, 'b', 3});
  if (xp_app_get_focus_vobj() != editor(id)) GTEST_SKIP() << "the platform gives no keyboard focus";
  key('b');
  EXPECT_EQ(getTexts(id, {"text"}), Texts{"b"}) << "action 3 without a selection lets the key through";
  // Action 1 suspends the text edit. The "a" is reported but not typed, and the following "c" goes
  // to the window as a plain KEYPRESS. Method 21 resumes it, after which "d" is typed behind the
  // "b".
  key('a');
  EXPECT_EQ(validObject(id).control->textEdit.suspended, 1);
  key('c');
  EXPECT_EQ(getTexts(id, {"text"}), Texts{"b"});
  EXPECT_EQ(queued(), (Events{{"TXE KEYPRESS", 'a', id}, {"KEYPRESS", 'c', 0}}));
  run({21, id, {}, {}, {}});
  key('d');
  EXPECT_EQ(getTexts(id, {"text"}), Texts{"bd"});
}

TEST_F(TextEditObjects, AKeyWithASelectionIsReportedWithANegativeIdAndTheSelection) {
  const int32_t id = focusedTextEdit({"text", "key events"}, {1}, {"hello\r\nworld"});
  if (xp_app_get_focus_vobj() != editor(id)) GTEST_SKIP() << "the platform gives no keyboard focus";
  set(id, {"selection"}, {0, 0, 1, 1, 0, 2});
  key('z');
  EXPECT_EQ(queued(),
            (Events{{"TXE KEYPRESS", 'z', -id}, {"SELECTION", 0, 1}, {"SELECTION", 0, 0}, {"SELECTION", 1, 2}}));
  // The key replaces the selection across the break: "h" stays from "hello", "rld" from "world",
  // and the two paragraphs become one.
  EXPECT_EQ(getTexts(id, {"text"}), Texts{"hzrld"});
}

TEST_F(TextEditObjects, ClicksAndReleasesInsideAndOutside) {
  const int32_t id = focusedTextEdit({"mouse events"}, {1});
  if (xp_app_get_focus_vobj() != editor(id)) GTEST_SKIP() << "the platform gives no keyboard focus";
  setEventMode(true);
  mouse(ToolkitEventKind::mouseUp, 20, 30);
  // The point lies outside the text edit, which ends at 210 and 110. The click therefore makes it
  // inactive, queues its deselection, and is then reported as the window's own SINGLE.
  mouse(ToolkitEventKind::mouseDown, 300, 150);
  EXPECT_EQ(getNumbers(id, {"active"}), Numbers{0});
  setEventMode(false);
  // TXE MOUSE packs the position into x, vertical * 65536 + horizontal: 30 and 20 give 1966100.
  // The plain SINGLE carries the two numbers apart.
  EXPECT_EQ(queued(),
            (Events{{"TXE MOUSE", 30 * 65536 + 20, id}, {"CONTROL DESELECTED", 65535, id}, {"SINGLE", 300, 150}}));
}

TEST_F(TextEditObjects, AnotherControlsEventTakesTheFocusUnlessItIsALinkedScrollBar) {
  const int32_t bar = create({2, 16, 220, 240, 110, 10}, {"control type", "rectangle"});
  const int32_t button = create({2, 12, 10, 50, 140, 120}, {"control type", "rectangle"});
  show(bar);
  show(button);
  // The link is the scroll bar's id given as "vscroll", so the bar has to be created before the
  // text edit.
  const int32_t id = focusedTextEdit({"vscroll"}, {static_cast<double>(bar)});
  if (xp_app_get_focus_vobj() != editor(id)) GTEST_SKIP() << "the platform gives no keyboard focus";
  const auto controlEvent = [&](int32_t control) {
    ToolkitEvent e;
    e.type = ToolkitEventKind::control;
    e.controlId = control;
    e.controlObject = validObject(control).control->toolkitControl;
    e.action = 1;
    outputWindowEvent(window(), e);
  };
  controlEvent(bar);
  EXPECT_EQ(getNumbers(id, {"active"}), Numbers{1});
  // Drops what the linked bar's event queued, leaving only the button's effect to compare.
  clearEventQueue();
  controlEvent(button);
  EXPECT_EQ(getNumbers(id, {"active"}), Numbers{0});
  // The text edit's deselection must come before the button's own pair, so a program sees the old
  // control end before the new one begins.
  EXPECT_EQ(queued(), (Events{{"CONTROL DESELECTED", 65535, id},
                              {"CONTROL SELECT", 0, button},
                              {"CONTROL DESELECTED", 65535, button}}));
}

TEST_F(TextEditObjects, SensitivityOfAShownTextEditIsItsActiveBit) {
  const int32_t id = focusedTextEdit();
  if (xp_app_get_focus_vobj() != editor(id)) GTEST_SKIP() << "the platform gives no keyboard focus";
  set(id, {"sensitive"}, {0});
  EXPECT_EQ(getNumbers(id, {"active"}), Numbers{0});
  set(id, {"sensitive"}, {1});
  EXPECT_EQ(getNumbers(id, {"active"}), Numbers{1});
}

TEST_F(TextEditObjects, ScrollsOfTheUserAreQueuedAndTheProgramsAreNot) {
  const int32_t id = textEdit({"text"}, {}, {"1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11\r\n12"});
  show(id);
  clearEventQueue();
  // Scrolls by the program's method, which moves the third "origin" number to 3.
  run({25, id, {}, {3}, {}});
  EXPECT_EQ(getNumbers(id, {"origin"})[2], 3);
  EXPECT_EQ(queued(), Events{}) << "the program's own scroll is not told back";
  // Calling the toolkit directly stands in for the user's scroll. The event gives the new origin
  // and not the distance: 3 - 2 = 1.
  xp_tx_scroll_vert(editor(id), -2);
  EXPECT_EQ(queued(), (Events{{"TXE VSCROLL", 1, id}}));
}

TEST_F(TextEditObjects, CopyTakesTheTextAndFreeTakesTheEditor) {
  const int32_t id = textEdit({"text", "margin"}, {5}, {"copied"});
  show(id);
  ToolkitObject* shown = editor(id);
  // The answer to COPY is the new object's id. The source is shown, so its stored text is already
  // released and the copy has to take its text from the editor.
  const int32_t copy = integers(run({kMethodCopy, id, {}, {}, {}}).numbers).at(0);
  EXPECT_EQ(getTexts(copy, {"text"}), Texts{"copied"});
  EXPECT_EQ(getNumbers(copy, {"margin"}), Numbers{5});
  run({kMethodFree, id, {}, {}, {}});
  // The pointer was fetched before FREE, because the id can no longer be looked up afterwards.
  EXPECT_FALSE(isLiveObject(shown));
}

}  // namespace
}  // namespace korvel

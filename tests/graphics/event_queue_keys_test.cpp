// Keys on the event queue: queued in either event mode, taken in order by keyboard input or
// delivered by name, and the fatal ends of key retrieval.
#include <gtest/gtest.h>

#include <vector>

#include "graphics/text_input.h"
#include "platform/process_exit.h"
#include "support/event_queue_testing.h"

namespace korvel {
namespace {

using test::EventWindow;
using test::pressKey;

// Feeds the event queue with Qt key presses, mouse presses and hand-made toolkit events, then
// takes them out by either route: takeKey for keyboard input, takeNextEvent for delivery by name.
// Both routes draw on one queue, and pendingKeyCount must follow the keys going in and out by
// either. EventWindow's argument turns event mode on or off, which decides whether the number of
// waiting keys is bounded. takeKey ends the process when no key is waiting, so those cases are
// death tests.
class KeysInEitherMode : public testing::TestWithParam<bool> {};

TEST_P(KeysInEitherMode, AreTakenInTheOrderTyped) {
  EventWindow window(GetParam());
  pressKey(window.client(), Qt::Key_B, Qt::NoModifier, "b");
  pressKey(window.client(), Qt::Key_Up);
  pressKey(window.client(), Qt::Key_A, Qt::NoModifier, "a");
  ASSERT_EQ(pendingKeyCount(), 3);
  EXPECT_EQ(takeKey(), 'b');
  // Up has no character, so its toolkit code comes back instead.
  EXPECT_EQ(takeKey(), 301);
  EXPECT_EQ(pendingKeyCount(), 1);
  EXPECT_EQ(takeKey(), 'a');
  EXPECT_EQ(pendingKeyCount(), 0);
  EXPECT_TRUE(eventQueueEmpty());
}

INSTANTIATE_TEST_SUITE_P(EventMode, KeysInEitherMode, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "on" : "off"; });

TEST(KeyQueue, IsBoundedOutsideEventModeOnly) {
  EventWindow window(false);
  ToolkitEvent key = test::eventOf(ToolkitEventKind::character);
  key.key = 'k';
  for (int32_t i = 0; i < kQueueBoundOutsideEventMode + 5; ++i) appendEvent(window.object(), key);
  EXPECT_EQ(pendingKeyCount(), kQueueBoundOutsideEventMode) << "the keys past the bound are dropped";
  takeKey();
  appendEvent(window.object(), key);
  EXPECT_EQ(pendingKeyCount(), kQueueBoundOutsideEventMode) << "room made by a read is used again";
  // The bound is applied as a key is appended, so switching the mode lets an already full queue
  // grow without being emptied first.
  setEventMode(true);
  appendEvent(window.object(), key);
  EXPECT_EQ(pendingKeyCount(), kQueueBoundOutsideEventMode + 1);
  clearEventQueue();
  EXPECT_EQ(pendingKeyCount(), 0);
}

TEST(KeyRetrieval, SkipsTheEventsBeforeTheFirstKeyAndLeavesThemQueued) {
  EventWindow window;
  // Queued ahead of the key, so takeKey has to pass over this event and take the one behind it.
  test::sendMouse(window.client(), QEvent::MouseButtonPress, Qt::LeftButton, QPointF(5, 6));
  pressKey(window.client(), Qt::Key_Z, Qt::NoModifier, "z");
  EXPECT_EQ(takeKey(), 'z');
  DeliveredEvent click = takeNextEvent(false);
  EXPECT_EQ(click.name, "SINGLE");
  EXPECT_TRUE(eventQueueEmpty());
}

// One key press with the code expected in x; shift and control are 0 or 1 and together make up y.
struct PcKeyCase {
  int key;
  Qt::KeyboardModifiers modifiers;
  const char* text;
  int32_t code, shift, control;
};

TEST(PcKeyTranslation, ReportsThePcCodesWithShiftAndControlWhileOn) {
  const PcKeyCase cases[] = {
      {Qt::Key_Up, Qt::NoModifier, "", 72, 0, 0},         {Qt::Key_Tab, Qt::NoModifier, "\t", 9, 0, 0},
      {Qt::Key_Backtab, Qt::ShiftModifier, "", 15, 1, 0}, {Qt::Key_F1, Qt::NoModifier, "", 59, 0, 0},
      {Qt::Key_F10, Qt::ShiftModifier, "", 93, 1, 0},     {Qt::Key_F12, Qt::ControlModifier, "", 134, 0, 1},
      {Qt::Key_Delete, Qt::NoModifier, "\x7f", 83, 0, 0}, {Qt::Key_A, Qt::ShiftModifier, "A", 'A', 1, 0},
  };
  EventWindow window;
  setPcKeyTranslation(true);
  EXPECT_TRUE(pcKeyTranslation());
  // Translation is applied when a key is queued, not when it is read: these presses are read after
  // it is switched off and still carry PC codes.
  for (const PcKeyCase& c : cases) pressKey(window.client(), c.key, c.modifiers, QString::fromUtf8(c.text));
  setPcKeyTranslation(false);
  EXPECT_FALSE(pcKeyTranslation());
  pressKey(window.client(), Qt::Key_Up);
  for (const PcKeyCase& c : cases) {
    DeliveredEvent key = takeNextEvent(false);
    EXPECT_EQ(key.name, "KEYPRESS");
    EXPECT_EQ(key.x, c.code) << c.key;
    // Shift counts 1 and control 2, so Shift+F10 gives 1 and Ctrl+F12 gives 2.
    EXPECT_EQ(key.y, c.shift + 2 * c.control) << c.key;
  }
  EXPECT_EQ(takeKey(), 301) << "off again: the toolkit's own code";
}

// The name labels the test instance; x is the key code delivered and y is 1 for shift plus 2 for
// control.
struct KeyNameCase {
  const char* name;
  int key;
  Qt::KeyboardModifiers modifiers;
  const char* text;
  int32_t x, y;
};

// Ctrl+C arrives without text and still gives 3, the control code of C. Keys with no character
// give toolkit codes, such as 339 for F9.
const KeyNameCase kKeyNameCases[] = {
    {"letter", Qt::Key_A, Qt::NoModifier, "a", 'a', 0},
    {"shifted_letter", Qt::Key_A, Qt::ShiftModifier, "A", 'A', 1},
    {"control_letter", Qt::Key_C, Qt::ControlModifier, "", 3, 2},
    {"control_function_key", Qt::Key_F9, Qt::ControlModifier, "", 339, 2},
    {"shifted_end", Qt::Key_End, Qt::ShiftModifier, "", 308, 1},
    {"insert", Qt::Key_Insert, Qt::NoModifier, "", 312, 0},
};

class KeyNames : public testing::TestWithParam<KeyNameCase> {};

TEST_P(KeyNames, AreKeypressWithTheCodeAndTheShiftAndControlSum) {
  const KeyNameCase& c = GetParam();
  EventWindow window;
  pressKey(window.client(), c.key, c.modifiers, c.text);
  ASSERT_EQ(pendingKeyCount(), 1);
  DeliveredEvent got = takeNextEvent(false);
  EXPECT_EQ(got.name, "KEYPRESS");
  EXPECT_EQ(got.window, test::kEventSlot);
  EXPECT_EQ(got.x, c.x);
  EXPECT_EQ(got.y, c.y);
  EXPECT_EQ(pendingKeyCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyNames, testing::ValuesIn(kKeyNameCases),
                         [](const testing::TestParamInfo<KeyNameCase>& info) { return std::string(info.param.name); });

TEST(KeyRetrieval, IgnoresKeysWhileTheWindowShowsTheWaitPointer) {
  EventWindow window;
  // Set before the press, because the key is refused on arrival and never enters the queue.
  window.record().mouseCursor = kWaitCursorShape;
  pressKey(window.client(), Qt::Key_A, Qt::NoModifier, "a");
  EXPECT_EQ(pendingKeyCount(), 0);
  EXPECT_TRUE(eventQueueEmpty());
}

// A menu tag and the event expected from it; keys is how many pending keys it adds, 1 for a key's
// tag and 0 for a plain command.
struct MenuCase {
  int32_t tag;
  const char* name;
  int32_t x, y, keys;
};

class MenuCommands : public testing::TestWithParam<MenuCase> {};

TEST_P(MenuCommands, WithAKeysTagArriveAsThatKey) {
  const MenuCase& c = GetParam();
  EventWindow window(false);
  ToolkitEvent command = test::eventOf(ToolkitEventKind::menuCommand);
  command.tag = c.tag;
  // Control held shows as 2 in the y of a key made from the command. A plain menu command carries
  // its tag in y instead, so control leaves no trace there.
  command.control = 1;
  deliverEvent(window.object(), command);
  EXPECT_EQ(pendingKeyCount(), c.keys);
  DeliveredEvent got = takeNextEvent(false);
  EXPECT_EQ(got.name, c.name);
  EXPECT_EQ(got.x, c.x);
  EXPECT_EQ(got.y, c.y);
}

// The limit lies between 10000, still taken as a key code, and 10001, a menu command.
INSTANTIATE_TEST_SUITE_P(Tags, MenuCommands,
                         testing::Values(MenuCase{10000, "KEYPRESS", 10000, 2, 1}, MenuCase{10001, "MENU", 0, 10001, 0},
                                         MenuCase{27, "KEYPRESS", 27, 2, 1}));

TEST(KeyRetrievalDeathTest, OnAnEmptyQueueIsFatal) {
  // Emptied first, since a leftover event would lead to the other message.
  clearEventQueue();
  EXPECT_EXIT(takeKey(), testing::ExitedWithCode(kFatalErrorExitCode),
              "Internal error: End of event queue reached while retrieving key\\.");
}

TEST(KeyRetrievalDeathTest, OnAQueueWithoutKeysIsFatal) {
  EventWindow window;
  // An update event makes the queue non-empty without offering a key, which leads to the message
  // with "reached in while"; the pattern must match that wording to the letter.
  deliverEvent(window.object(), test::eventOf(ToolkitEventKind::update));
  ASSERT_FALSE(eventQueueEmpty());
  EXPECT_EXIT(takeKey(), testing::ExitedWithCode(kFatalErrorExitCode),
              "Internal error: End of event queue reached in while retrieving key\\.");
}

TEST(EventQueue, ClearingDropsEveryNodeAndTheKeyCount) {
  EventWindow window;
  for (int i = 0; i < 5; ++i) pressKey(window.client(), Qt::Key_X, Qt::NoModifier, "x");
  // An event that is no key shows that clearing drops the whole queue, not just the keys it
  // counts.
  deliverEvent(window.object(), test::eventOf(ToolkitEventKind::update));
  ASSERT_EQ(pendingKeyCount(), 5);
  clearEventQueue();
  EXPECT_EQ(pendingKeyCount(), 0);
  EXPECT_TRUE(eventQueueEmpty());
  // Reading an empty queue this way gives an event with an empty name, where takeKey would end the
  // process.
  EXPECT_EQ(takeNextEvent(false).name, "");
}

}  // namespace
}  // namespace korvel

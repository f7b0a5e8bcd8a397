// The window event handler's events delivered by name: clicks, mouse states, resizing, repainting,
// focus, closing, scroll bars, timers and the quit request.
#include <gtest/gtest.h>

#include <QCloseEvent>
#include <chrono>

#include "support/event_queue_testing.h"
#include "toolkit/timers.h"

namespace korvel {
namespace {

using test::eventOf;
using test::EventWindow;

// Checks which named events a window's events turn into and what they leave in the window's
// record. The tests mostly build a ToolkitEvent, pass it to deliverEvent, then read the record and
// call takeNextEvent, which gives a name, a window slot and two numbers; a few send Qt events to
// the widgets instead. An EventWindow provides the window, and passing false to it turns event
// mode off. The queue, the timer slots, the timeout flag and the quit answer are reached through
// free functions, not through the window, so a test has to leave them as later ones expect.
struct ClickCase {
  const char* name;
  ToolkitEventKind type;
  MouseButton button;
  int32_t shift;
  const char* delivered;
  int32_t mouseState;  // the record's state after the click, from 0
};

// The left button adds no suffix to the name and is the one that changes the state: 2 after a
// press or double click, 4 after a shifted press, 3 after a release. Shift turns SINGLE into
// EXTEND for the middle button too, but the state stays 0.
const ClickCase kClickCases[] = {
    {"left_down", ToolkitEventKind::mouseDown, MouseButton::left, 0, "SINGLE", 2},
    {"shifted_left_down", ToolkitEventKind::mouseDown, MouseButton::left, 1, "EXTEND", 4},
    {"right_down", ToolkitEventKind::mouseDown, MouseButton::right, 0, "SINGLE RIGHT", 0},
    {"shifted_middle_down", ToolkitEventKind::mouseDown, MouseButton::middle, 1, "EXTEND MIDDLE", 0},
    {"left_double", ToolkitEventKind::doubleClick, MouseButton::left, 0, "DOUBLE", 2},
    {"right_double", ToolkitEventKind::doubleClick, MouseButton::right, 0, "DOUBLE RIGHT", 0},
    {"middle_double", ToolkitEventKind::doubleClick, MouseButton::middle, 0, "DOUBLE MIDDLE", 0},
    {"left_up", ToolkitEventKind::mouseUp, MouseButton::left, 0, "MOUSE UP", 3},
    {"right_up", ToolkitEventKind::mouseUp, MouseButton::right, 0, "MOUSE UP RIGHT", 0},
    {"middle_up", ToolkitEventKind::mouseUp, MouseButton::middle, 0, "MOUSE UP MIDDLE", 0},
};

class Clicks : public testing::TestWithParam<ClickCase> {};

TEST_P(Clicks, AreNamedByKindAndButtonWithThePixelPosition) {
  const ClickCase& c = GetParam();
  EventWindow window;
  ToolkitEvent click = eventOf(c.type);
  click.button = c.button;
  click.shift = c.shift;
  click.horizontal = 31;
  click.vertical = 47;
  deliverEvent(window.object(), click);
  EXPECT_EQ(window.record().mouseHorizontal, 31);
  EXPECT_EQ(window.record().mouseVertical, 47);
  EXPECT_EQ(window.record().mouseState, c.mouseState);
  DeliveredEvent got = takeNextEvent(false);
  EXPECT_EQ(got.name, c.delivered);
  EXPECT_EQ(got.window, test::kEventSlot);
  EXPECT_EQ(got.x, 31);
  EXPECT_EQ(got.y, 47);
  EXPECT_TRUE(eventQueueEmpty());
}

// The case names become part of the test names, so they must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Mouse, Clicks, testing::ValuesIn(kClickCases),
                         [](const testing::TestParamInfo<ClickCase>& info) { return std::string(info.param.name); });

TEST(NativeClicks, ARightDoubleClickIsDoubleRightAtThePixel) {
  EventWindow window;
  // Sent to the client widget as a Qt event, so the translation into a ToolkitEvent is tested
  // along with the delivery.
  test::sendMouse(window.client(), QEvent::MouseButtonDblClick, Qt::RightButton, QPointF(12, 19));
  DeliveredEvent got = takeNextEvent(false);
  EXPECT_EQ(got.name, "DOUBLE RIGHT");
  EXPECT_EQ(got.x, 12);
  EXPECT_EQ(got.y, 19);
}

TEST(EventModeOff, QueuesNoWindowEventsButKeepsTheMouseState) {
  EventWindow window(false);
  ToolkitEvent click = eventOf(ToolkitEventKind::mouseDown);
  click.horizontal = 3;
  click.vertical = 4;
  deliverEvent(window.object(), click);
  deliverEvent(window.object(), eventOf(ToolkitEventKind::update));
  ToolkitEvent focus = eventOf(ToolkitEventKind::focus);
  deliverEvent(window.object(), focus);
  EXPECT_TRUE(eventQueueEmpty());
  // State 2 is what left_down gives in event mode, so the record is kept up to date even when
  // nothing is queued.
  EXPECT_EQ(window.record().mouseState, 2);
  EXPECT_EQ(window.record().mouseHorizontal, 3);
}

struct MoveCase {
  const char* name;
  uint32_t flags;
  int16_t x, y;
  bool queued;
};

class MouseMoves : public testing::TestWithParam<MoveCase> {};

TEST_P(MouseMoves, AreQueuedOnlyWhenAskedForAndThePointerMoved) {
  const MoveCase& c = GetParam();
  EventWindow window(true, c.flags);
  // Starting at 10, 20 makes the same_place case a move that changes nothing. A move is queued if
  // the window asks for moves and the position differs, while the record takes the event's
  // position in each case.
  window.record().mouseHorizontal = 10;
  window.record().mouseVertical = 20;
  ToolkitEvent move = eventOf(ToolkitEventKind::mouseMove);
  move.horizontal = c.x;
  move.vertical = c.y;
  deliverEvent(window.object(), move);
  EXPECT_EQ(window.record().mouseHorizontal, c.x);
  EXPECT_EQ(window.record().mouseVertical, c.y);
  DeliveredEvent got = takeNextEvent(false);
  EXPECT_EQ(got.name, c.queued ? "MOUSE MOVE" : "");
  EXPECT_EQ(got.x, c.queued ? c.x : 0);
  EXPECT_EQ(got.y, c.queued ? c.y : 0);
}

INSTANTIATE_TEST_SUITE_P(Mouse, MouseMoves,
                         testing::Values(MoveCase{"reported", kWindowReportsMouseMoves, 11, 25, true},
                                         MoveCase{"not_asked_for", 0, 11, 25, false},
                                         MoveCase{"same_place", kWindowReportsMouseMoves, 10, 20, false}),
                         [](const testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });

TEST(Resize, QueuesSizeAndStoresTheClientSize) {
  EventWindow window;
  window.object()->window->resize(300, 222);
  test::drainMessages();
  EXPECT_EQ(window.record().resized, 1);
  EXPECT_EQ(window.record().clientWidth, window.client()->width());
  bool sized = false;
  // Resizing may queue other events too, so the loop searches for SIZE. That event carries zeros,
  // not the new size, which has to be read from the record.
  while (!eventQueueEmpty()) {
    DeliveredEvent got = takeNextEvent(false);
    if (got.name == "SIZE") {
      sized = true;
      EXPECT_EQ(got.window, test::kEventSlot);
      EXPECT_EQ(got.x, 0);
      EXPECT_EQ(got.y, 0);
    }
  }
  EXPECT_TRUE(sized);
}

TEST(Refresh, IsQueuedUnlessTheRepaintIsSkipped) {
  EventWindow window;
  // One update uses up the skip: the first sets it from 1 back to 0 and queues nothing, the second
  // is delivered as REFRESH.
  window.record().repaintSkip = 1;
  deliverEvent(window.object(), eventOf(ToolkitEventKind::update));
  EXPECT_TRUE(eventQueueEmpty());
  EXPECT_EQ(window.record().repaintSkip, 0);
  deliverEvent(window.object(), eventOf(ToolkitEventKind::update));
  EXPECT_EQ(takeNextEvent(false).name, "REFRESH");
}

TEST(Focus, IsSelectWithTheGainAndALossMarksTheWindowForRedraw) {
  EventWindow window;
  ToolkitEvent gained = eventOf(ToolkitEventKind::focus);
  gained.active = 1;
  deliverEvent(window.object(), gained);
  EXPECT_EQ(window.record().repaintPending, 0);
  deliverEvent(window.object(), eventOf(ToolkitEventKind::focus));
  EXPECT_EQ(window.record().repaintPending, 1);
  DeliveredEvent first = takeNextEvent(false);
  DeliveredEvent second = takeNextEvent(false);
  EXPECT_EQ(first.name, "SELECT");
  EXPECT_EQ(first.x, 1);
  EXPECT_EQ(second.name, "SELECT");
  EXPECT_EQ(second.x, 0);
}

TEST(Close, InEventModeHidesTheWindowAndQueuesHide) {
  EventWindow window;
  window.object()->window->show();
  test::drainMessages();
  clearEventQueue();  // what the showing reported
  QCloseEvent close;
  // In event mode a close request from Qt must not destroy the window: it is hidden, its object
  // stays alive, and HIDE reports it.
  QCoreApplication::sendEvent(window.object()->window, &close);
  ASSERT_TRUE(isLiveObject(window.object()));
  EXPECT_FALSE(window.object()->window->isVisible());
  EXPECT_EQ(window.record().shown, ShownState::kHidden);
  // Hiding takes the focus away first, which comes before HIDE.
  DeliveredEvent got;
  while (!eventQueueEmpty()) got = takeNextEvent(false);
  EXPECT_EQ(got.name, "HIDE");
  EXPECT_EQ(got.window, test::kEventSlot);
}

TEST(Close, OfAWindowThatMustStayShownQueuesNothing) {
  EventWindow window(true, kWindowCloseKeepsShown);
  window.object()->window->show();
  test::drainMessages();
  clearEventQueue();  // what the showing reported
  deliverEvent(window.object(), eventOf(ToolkitEventKind::close));
  EXPECT_TRUE(window.object()->window->isVisible());
  EXPECT_TRUE(eventQueueEmpty());
}

TEST(Close, OutsideEventModeDestroysTheWindowAndFreesTheSlot) {
  EventWindow window(false);
  deliverEvent(window.object(), eventOf(ToolkitEventKind::close));
  test::drainMessages();
  EXPECT_FALSE(isLiveObject(window.object()));
  EXPECT_TRUE(window.record().isFree());
  EXPECT_TRUE(eventQueueEmpty());
}

TEST(FreedWindow, AQueuedEventOfAWindowSinceDestroyedIsEmptyAndDropped) {
  EventWindow window;
  deliverEvent(window.object(), eventOf(ToolkitEventKind::update));
  // Event mode has to go off between the two events: the update is queued while it is on, and the
  // close destroys the window because it is off. The queued update then belongs to a window that
  // no longer exists and must come out with no name and window 0.
  setEventMode(false);
  deliverEvent(window.object(), eventOf(ToolkitEventKind::close));
  test::drainMessages();
  ASSERT_TRUE(window.record().isFree());
  DeliveredEvent got = takeNextEvent(false);
  EXPECT_EQ(got.name, "");
  EXPECT_EQ(got.window, 0);
  EXPECT_TRUE(eventQueueEmpty());
}

struct ScrollCase {
  const char* name;
  ToolkitEventKind type;
  ScrollAction action;
  const char* delivered;
};

// The axis selects the name for an action: lineUp is UP on a vertical bar and LEFT on a horizontal
// one. Releasing the thumb has a name of its own, so the end of a drag can be told from the drag.
const ScrollCase kScrollCases[] = {
    {"vertical_line_up", ToolkitEventKind::verticalScroll, ScrollAction::lineUp, "UP"},
    {"vertical_line_down", ToolkitEventKind::verticalScroll, ScrollAction::lineDown, "DOWN"},
    {"horizontal_line_up", ToolkitEventKind::horizontalScroll, ScrollAction::lineUp, "LEFT"},
    {"horizontal_line_down", ToolkitEventKind::horizontalScroll, ScrollAction::lineDown, "RIGHT"},
    {"vertical_page_up", ToolkitEventKind::verticalScroll, ScrollAction::pageUp, "PAGEUP"},
    {"vertical_page_down", ToolkitEventKind::verticalScroll, ScrollAction::pageDown, "PAGEDOWN"},
    {"horizontal_page_up", ToolkitEventKind::horizontalScroll, ScrollAction::pageUp, "PAGELEFT"},
    {"horizontal_page_down", ToolkitEventKind::horizontalScroll, ScrollAction::pageDown, "PAGERIGHT"},
    {"vertical_drag", ToolkitEventKind::verticalScroll, ScrollAction::thumbDragged, "VSCROLL"},
    {"vertical_release", ToolkitEventKind::verticalScroll, ScrollAction::thumbReleased, "END VSCROLL"},
    {"horizontal_drag", ToolkitEventKind::horizontalScroll, ScrollAction::thumbDragged, "HSCROLL"},
    {"horizontal_release", ToolkitEventKind::horizontalScroll, ScrollAction::thumbReleased, "END HSCROLL"},
};

class WindowScrollBars : public testing::TestWithParam<ScrollCase> {};

TEST_P(WindowScrollBars, DeliverTheActionAndTheStoredPosition) {
  const ScrollCase& c = GetParam();
  EventWindow window;
  ToolkitEvent scroll = eventOf(c.type);
  scroll.action = static_cast<int32_t>(c.action);
  scroll.position = 57;
  deliverEvent(window.object(), scroll);
  bool horizontal = c.type == ToolkitEventKind::horizontalScroll;
  // Each axis has its own word in the record, so 57 must land in the one for the bar that moved;
  // the event carries it as x.
  EXPECT_EQ(window.record().scrollWords[horizontal ? kHorizontalBarWord : kVerticalBarWord], 57);
  DeliveredEvent got = takeNextEvent(false);
  EXPECT_EQ(got.name, c.delivered);
  EXPECT_EQ(got.x, 57);
  EXPECT_EQ(got.y, 0);
  EXPECT_EQ(got.window, test::kEventSlot);
}

INSTANTIATE_TEST_SUITE_P(Scroll, WindowScrollBars, testing::ValuesIn(kScrollCases),
                         [](const testing::TestParamInfo<ScrollCase>& info) { return std::string(info.param.name); });

TEST(ScrollTrackingBurst, DeliversOnlyRefreshAndScrollEventsAndKeepsTheRestQueued) {
  EventWindow window;
  // The key has to be queued before the update. With true, takeNextEvent finds the key in front
  // and returns an empty event instead of passing over it to the REFRESH, so the order is kept;
  // once the key is taken, the same call delivers REFRESH.
  test::pressKey(window.client(), Qt::Key_K, Qt::NoModifier, "k");
  deliverEvent(window.object(), eventOf(ToolkitEventKind::update));
  EXPECT_EQ(takeNextEvent(true).name, "");
  EXPECT_EQ(pendingKeyCount(), 1);
  EXPECT_EQ(takeNextEvent(false).name, "KEYPRESS");
  EXPECT_EQ(takeNextEvent(true).name, "REFRESH");
}

TEST(Timers, AFiredSlotTimerIsKilledAndItsSlotCleared) {
  EventWindow window;
  // A reference, so the loop below sees the slot go back to -1, which means no timer.
  int32_t& slot = timerSlot(TimerSlot::getEventWait);
  slot = xp_timer_create(window.object(), 10);
  ASSERT_NE(slot, -1);
  // The limit keeps a timer that never fires from hanging the test.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (slot != -1 && std::chrono::steady_clock::now() < deadline) xp_app_wait_for_events(20);
  EXPECT_EQ(slot, -1);
}

TEST(Timers, TheInputTimeoutTimerSetsTheTimeoutFlag) {
  EventWindow window;
  inputTimedOut() = false;
  int32_t& slot = timerSlot(TimerSlot::inputTimeout);
  slot = xp_timer_create(window.object(), 10);
  ToolkitEvent fired = eventOf(ToolkitEventKind::timer);
  // The event is matched with its slot by the timer id; delivering it by hand saves waiting for
  // the real timer.
  fired.timerId = slot;
  deliverEvent(window.object(), fired);
  EXPECT_EQ(slot, -1);
  EXPECT_TRUE(inputTimedOut());
  inputTimedOut() = false;
}

TEST(Quit, AQuestionInEventModeIsQueuedAsQuitAndLeftPending) {
  EventWindow window;
  ToolkitEvent quit = eventOf(ToolkitEventKind::quit);
  quit.query = 1;
  deliverEvent(window.object(), quit);
  // A quit that asks a question gets no answer at once: it is queued as QUIT and the answer stays
  // pending.
  EXPECT_EQ(quitAnswer(), QuitAnswer::pending);
  DeliveredEvent got = takeNextEvent(false);
  EXPECT_EQ(got.name, "QUIT");
  EXPECT_EQ(got.window, test::kEventSlot);
  // The answer outlives the window, so it is put back for the tests that follow.
  setQuitAnswer(QuitAnswer::none);
}

}  // namespace
}  // namespace korvel

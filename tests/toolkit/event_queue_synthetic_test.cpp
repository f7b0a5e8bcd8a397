// The events the system queues itself: control, text edit, selection and scroll-bar control
// events delivered by name, and the ones whose control cannot be found.
#include <gtest/gtest.h>

#include "platform/process_exit.h"
#include "support/event_queue_testing.h"

namespace korvel {
namespace {

using test::EventWindow;

// Passes events that the system queues for itself through the queue and checks the name, numbers
// and window they are delivered with. Each table row fills a ToolkitEvent and a detail number,
// appendEventNode puts them in the queue, and takeNextEvent turns them into a DeliveredEvent.
// Depending on the kind, the delivered numbers come from the two words, the value, the position,
// the control id or the detail. Further tests cover types that are refused when queued and a
// detail that ends the process.
struct SyntheticCase {
  const char* name;
  int32_t type;
  int32_t detail;
  int16_t first, second;  // the pair of words, or the mouse position
  int32_t value;          // shift, or the scrolled amount
  int32_t action, position, controlId;
  const char* delivered;
  int32_t x, y;
};

// In text_edit_mouse the two words are packed into x, 3 * 65536 + 9 = 196617, and y is the detail
// 204; the selection row hands on its words 2 and 5 separately.
const SyntheticCase kSyntheticCases[] = {
    // No control can be found before controls exist: these come out empty.
    {"control_select", synthetic::kControlSelect, 0, 0, 0, 0, 0, 0, 105, "", 0, 0},
    {"control_deselected", synthetic::kControlDeselected, 0, 0, 0, 0, 0, 0, 105, "", 0, 0},
    {"control_single", synthetic::kControlSingle, 0, 0, 0, 0, 0, 0, 105, "CONTROL SINGLE", 0, 105},
    {"control_double", synthetic::kControlDouble, 0, 0, 0, 0, 0, 0, 106, "CONTROL DOUBLE", 0, 106},
    {"text_edit_vertical", synthetic::kTextEditVerticalScroll, 203, 0, 0, 4, 0, 0, 0, "TXE VSCROLL", 4, 203},
    {"text_edit_horizontal", synthetic::kTextEditHorizontalScroll, 203, 0, 0, -2, 0, 0, 0, "TXE HSCROLL", -2, 203},
    {"text_edit_mouse", synthetic::kTextEditMouse, 204, 3, 9, 0, 0, 0, 0, "TXE MOUSE", 3 * 65536 + 9, 204},
    {"selection", synthetic::kSelection, 0, 2, 5, 0, 0, 0, 0, "SELECTION", 2, 5},
    {"control_bar_line", synthetic::kScrollUp + 1, 150, 0, 0, 0, 1, 33, 0, "LEFT", 33, 150},
    {"control_bar_drag", synthetic::kVerticalThumb, 150, 0, 0, 0, 6, 70, 0, "VSCROLL", 70, 150},
    {"control_bar_release", synthetic::kHorizontalThumb, 151, 0, 0, 0, 5, 71, 0, "END HSCROLL", 71, 151},
};

class SyntheticEvents : public testing::TestWithParam<SyntheticCase> {};

TEST_P(SyntheticEvents, AreDeliveredByTheirKind) {
  const SyntheticCase& c = GetParam();
  EventWindow window;
  ToolkitEvent e = test::eventOf(syntheticType(c.type));
  e.vertical = c.first;
  e.horizontal = c.second;
  e.shift = c.value;
  e.action = c.action;
  e.position = c.position;
  e.controlId = c.controlId;
  appendEventNode(window.object(), e, c.detail, 0);
  DeliveredEvent got = takeNextEvent(false);
  EXPECT_EQ(got.name, c.delivered);
  EXPECT_EQ(got.x, c.x);
  EXPECT_EQ(got.y, c.y);
  // An event whose control is not found loses its window too, but it is still removed from the
  // queue.
  EXPECT_EQ(got.window, std::string(c.delivered).empty() ? 0 : test::kEventSlot);
  EXPECT_TRUE(eventQueueEmpty());
}

INSTANTIATE_TEST_SUITE_P(Synthetic, SyntheticEvents, testing::ValuesIn(kSyntheticCases),
                         [](const testing::TestParamInfo<SyntheticCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(SyntheticEvents, TypesThatNameNoEventAreNotQueued) {
  EventWindow window;
  // These are dropped when appended, so the queue is empty without an event being taken.
  for (int32_t type : {14, 18, 33, 34, 39, 41}) appendEvent(window.object(), test::eventOf(syntheticType(type)));
  appendEvent(window.object(), test::eventOf(ToolkitEventKind::create));
  appendEvent(window.object(), test::eventOf(ToolkitEventKind::timer));
  EXPECT_TRUE(eventQueueEmpty());
}

TEST(ScrollEventDeathTest, ADetailThatIsAWindowSlotIsFatal) {
  EventWindow window;
  ToolkitEvent e = test::eventOf(syntheticType(synthetic::kScrollUp));
  appendEventNode(window.object(), e, 50, 0);
  // The call runs in a child process, so the fatal exit ends that process and the test itself goes
  // on.
  EXPECT_EXIT(takeNextEvent(false), testing::ExitedWithCode(kFatalErrorExitCode),
              "Internal error: unable to get scrollbar position from event\\.");
}

}  // namespace
}  // namespace korvel

// Scroll-bar state of windows' own bars and of scroll-bar controls, and the events of the controls.
#include "toolkit/scroll_bars.h"

#include <gtest/gtest.h>

#include <QScrollBar>

#include "support/controls_testing.h"
#include "support/error_capture.h"

namespace korvel {
namespace {

using test::createControl;
using test::ErrorCapture;
using test::eventsOf;
using test::RecordingWindow;
using test::widgetOf;

// Sets up scroll bars through the xp_sbar calls and reads the result from the Qt bars underneath.
// A bar is addressed by an object and a bar number: kScrollBarControl for a control, or a window
// constant for a bar the window was created with. A range excludes its end, so 0 to 100 allows
// positions 0 to 99. Settings made by the program are expected to record no events, while actions
// triggered on the native bar are read back as control events with an action and a position.
TEST(ScrollBarState, RangeLeavesOutItsEndAndPositionReadsBack) {
  RecordingWindow window;
  ToolkitObject* bar = createControl(window.object(), ObjectKind::verticalScrollBar, 9, "", 0, Rect{0, 0, 16, 100});
  auto* native = widgetOf<QScrollBar>(bar);
  xp_sbar_set_range(bar, kScrollBarControl, 0, 100);
  EXPECT_EQ(native->minimum(), 0);
  EXPECT_EQ(native->maximum(), 99);
  xp_sbar_set_proportion(bar, kScrollBarControl, 10);
  EXPECT_EQ(native->pageStep(), 10);
  xp_sbar_set_pos(bar, kScrollBarControl, 42);
  EXPECT_EQ(xp_sbar_get_pos(bar, kScrollBarControl), 42);
  xp_sbar_set_pos(bar, kScrollBarControl, 500);
  EXPECT_EQ(xp_sbar_get_pos(bar, kScrollBarControl), 99) << "the thumb stays in its range";
  xp_sbar_set_range(bar, kScrollBarControl, 5, 5);
  EXPECT_EQ(native->maximum(), 5) << "an empty range keeps the minimum";
  EXPECT_TRUE(eventsOf(ToolkitEventKind::control).empty()) << "the program's own settings deliver nothing";
}

TEST(ScrollBarState, WindowBarsAreBarsZeroAndOne) {
  // Both bar flags are needed here, because setting a bar the window was not created with is an
  // error.
  RecordingWindow window(kAllDecorations | kHorizontalScrollBar | kVerticalScrollBar);
  xp_sbar_set_range(window.object(), kWindowVerticalBar, 10, 20);
  xp_sbar_set_pos(window.object(), kWindowVerticalBar, 15);
  xp_sbar_set_range(window.object(), kWindowHorizontalBar, 0, 50);
  QScrollBar* vertical = window.object()->window->scrollBar(Qt::Vertical);
  // The range 10 to 20 is kept as 10 to 19, and the horizontal bar's 0 to 50 as 0 to 49, so
  // neither call has touched the other bar.
  EXPECT_EQ(vertical->minimum(), 10);
  EXPECT_EQ(vertical->maximum(), 19);
  EXPECT_EQ(xp_sbar_get_pos(window.object(), kWindowVerticalBar), 15);
  EXPECT_EQ(window.object()->window->scrollBar(Qt::Horizontal)->maximum(), 49);
}

TEST(ScrollBarState, ABarThatDoesNotFitTheObjectIsAnInvalidParameter) {
  RecordingWindow plain(kAllDecorations);
  RecordingWindow window(kAllDecorations | kVerticalScrollBar);
  ToolkitObject* bar = createControl(window.object(), ObjectKind::horizontalScrollBar, 1);
  ToolkitObject* button = createControl(window.object(), ObjectKind::pushButton, 2);
  ErrorCapture errors;
  // A control has only its own bar, so a window's bar number does not fit it; the next line asks
  // the reverse of a window.
  xp_sbar_set_pos(bar, kWindowVerticalBar, 1);
  xp_sbar_set_range(window.object(), kScrollBarControl, 0, 10);
  xp_sbar_set_pos(plain.object(), kWindowHorizontalBar, 1);
  // Bar number 7 fits no object here, and the failed read returns 0 besides reporting the error.
  EXPECT_EQ(xp_sbar_get_pos(bar, 7), 0);
  xp_sbar_set_pos(button, kScrollBarControl, 1);
  xp_sbar_set_pos(screenObject(), kWindowVerticalBar, 1);
  // A push button has no scroll bar at all: it is the wrong object, not the wrong bar.
  EXPECT_EQ(errors.codes(),
            (std::vector<uint32_t>{0x20000007, 0x20000007, 0x20000007, 0x20000007, 0x20000001, 0x20000001}));
  EXPECT_EQ(errors.errors()[0].family, "sbar");
}

TEST(ScrollBarEvents, ControlActionsArriveAsControlEventsWithActionAndPosition) {
  RecordingWindow window;
  ToolkitObject* bar = createControl(window.object(), ObjectKind::horizontalScrollBar, 33, "", 0, Rect{0, 0, 150, 16});
  xp_sbar_set_range(bar, kScrollBarControl, 0, 100);
  xp_sbar_set_proportion(bar, kScrollBarControl, 10);
  xp_sbar_set_pos(bar, kScrollBarControl, 50);
  auto* native = widgetOf<QScrollBar>(bar);
  struct Case {
    QAbstractSlider::SliderAction native;
    int32_t action;
  };
  // The table's order matters: the events are compared with it index by index, and each action
  // starts from the position the one before left.
  const Case cases[] = {{QAbstractSlider::SliderSingleStepSub, 1},
                        {QAbstractSlider::SliderSingleStepAdd, 2},
                        {QAbstractSlider::SliderPageStepSub, 3},
                        {QAbstractSlider::SliderPageStepAdd, 4}};
  for (const Case& c : cases) native->triggerAction(c.native);
  // This moves the thumb too, but it must add no event, so the count stays at the four actions of
  // the table.
  native->triggerAction(QAbstractSlider::SliderToMaximum);
  std::vector<ToolkitEvent> commands = eventsOf(ToolkitEventKind::control);
  ASSERT_EQ(commands.size(), std::size(cases)) << "other actions deliver nothing";
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(commands[i].action, cases[i].action);
    EXPECT_EQ(commands[i].controlId, 33);
    EXPECT_EQ(commands[i].controlType, 15);
  }
  // The position is where the action moves the thumb: 50 - 1 + 1 - 10 + 10.
  EXPECT_EQ(commands[0].position, 49);
  // The page step of 10 comes from the proportion set above: the positions run 49, 50, 40, 50.
  EXPECT_EQ(commands[3].position, 50);
  // The record is shared, so it is emptied to keep the four step events out of the drag's count.
  test::recordedEvents().clear();
  // Pressing the thumb delivers nothing by itself; the two events expected below come from the
  // move and the release.
  native->setSliderDown(true);
  native->setSliderPosition(70);
  native->setSliderDown(false);
  commands = eventsOf(ToolkitEventKind::control);
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(commands[0].action, 6) << "thumb dragged";
  EXPECT_EQ(commands[1].action, 5) << "thumb released";
  EXPECT_EQ(commands[1].position, 70);
}

}  // namespace
}  // namespace korvel

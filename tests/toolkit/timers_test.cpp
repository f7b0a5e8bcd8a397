// Timers of windows and the screen.
#include "toolkit/timers.h"

#include <gtest/gtest.h>

#include <chrono>

#include "support/error_capture.h"
#include "support/toolkit_testing.h"

namespace korvel {
namespace {

using Clock = std::chrono::steady_clock;
using test::RecordingWindow;

// Timers are created on recording windows and on the screen, and xp_app_wait_for_events is called
// repeatedly so that due ones can be delivered. The events end up in a shared record. Cases that
// expect silence therefore empty it after stopping the timer and wait several more rounds.
TEST(Timers, DeliverTheirIdentifierUntilKilled) {
  RecordingWindow window;
  int32_t id = xp_timer_create(window.object(), 5);
  ASSERT_GT(id, 0);
  // The deadline makes a timer that never fires fail the check below instead of hanging the run.
  Clock::time_point give_up = Clock::now() + std::chrono::seconds(5);
  while (test::eventsOf(ToolkitEventKind::timer).size() < 2 && Clock::now() < give_up) xp_app_wait_for_events(10);
  std::vector<ToolkitEvent> ticks = test::eventsOf(ToolkitEventKind::timer);
  ASSERT_GE(ticks.size(), 2u) << "the timer repeats";
  EXPECT_EQ(ticks[0].timerId, id);
  xp_timer_kill(id);
  test::recordedEvents().clear();
  for (int i = 0; i < 5; ++i) xp_app_wait_for_events(10);
  EXPECT_TRUE(test::eventsOf(ToolkitEventKind::timer).empty());
}

TEST(Timers, NegativeIntervalAndBadObjectsAreRefused) {
  test::ErrorCapture errors;
  RecordingWindow window;
  EXPECT_EQ(xp_timer_create(window.object(), -1), -1);
  EXPECT_EQ(xp_timer_create(nullptr, 10), -1);
  xp_timer_kill(-1);
  // One code for each refused call, in order; killing -1 counts as an invalid parameter, like the
  // negative interval.
  EXPECT_EQ(errors.codes(), (std::vector<uint32_t>{0x20000007, 0x20000001, 0x20000007}));
}

TEST(Timers, DieWithTheirObject) {
  // On the heap, so that it can be destroyed while its timer is still running.
  auto* window = new RecordingWindow;
  int32_t screenTimer = xp_timer_create(screenObject(), 1);
  xp_timer_create(window->object(), 1);
  delete window;
  test::recordedEvents().clear();
  for (int i = 0; i < 5; ++i) xp_app_wait_for_events(5);
  EXPECT_TRUE(test::recordedEvents().empty()) << "no event reaches a destroyed window";
  test::ErrorCapture errors;
  // Killing an unknown timer would report an error, so silence shows that this one still existed.
  xp_timer_kill(screenTimer);
  EXPECT_TRUE(errors.errors().empty()) << "the screen's timer lives on";
}

}  // namespace
}  // namespace korvel

// The application: the message step, attributes, quit and the message box.
#include <gtest/gtest.h>

#include <QTimer>
#include <algorithm>
#include <chrono>

#include "platform/process_exit.h"
#include "support/error_capture.h"
#include "support/toolkit_testing.h"
#include "toolkit/message_box.h"

namespace korvel {
namespace {

using Clock = std::chrono::steady_clock;
using test::RecordingWindow;

// How long one call of the message step takes; forced, so that every call handles events.
Clock::duration timedStep() {
  Clock::time_point start = Clock::now();
  xp_app_process_pending_events(true);
  return Clock::now() - start;
}

// A drain may be slow now and then; the rests are the slow calls exactly 10000 apart.
TEST(MessageStep, EveryTenThousandthDrainingCallRestsAMillisecond) {
  // Holds the indexes of the slow calls, not their times. 20000 calls cover two rests wherever the
  // count stands at the start: with 2500 calls already counted, the rests fall at indexes 7499 and
  // 17499.
  std::vector<int> slow;
  for (int i = 0; i < 20000; ++i) {
    if (timedStep() >= std::chrono::milliseconds(1)) slow.push_back(i);
  }
  bool restsTenThousandApart = false;
  for (int i : slow) {
    if (std::find(slow.begin(), slow.end(), i + 10000) != slow.end()) restsTenThousandApart = true;
  }
  EXPECT_TRUE(restsTenThousandApart) << slow.size() << " slow calls";
  // A step that rested on every call would also have pairs 10000 apart; the limit of 200, one call
  // in a hundred, rules that out.
  EXPECT_LT(slow.size(), 200u) << "only some calls rest";
}

TEST(MessageStep, ForcedStepDeliversWhatIsPending) {
  RecordingWindow window;
  // Drops the events of the window's creation, so that a size event found below can only come
  // after the resize.
  test::recordedEvents().clear();
  window.object()->window->resize(150, 90);
  xp_app_process_pending_events(true);
  EXPECT_FALSE(test::eventsOf(ToolkitEventKind::size).empty());
}

TEST(MessageStep, WaitReturnsWithinItsTimeout) {
  // Only an upper bound is checked, and two seconds against 30 milliseconds leaves room for a busy
  // machine.
  Clock::time_point start = Clock::now();
  xp_app_wait_for_events(30);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
}

TEST(MessageStep, AQuitDeliveredToTheApplicationEndsTheProcessWithItsCode) {
  // The statement runs in a child process, so the quit ends the child and not the test run. The
  // empty pattern accepts whatever the child prints.
  EXPECT_EXIT(
      {
        xp_app_post_quit(3);
        xp_app_process_pending_events(true);
      },
      testing::ExitedWithCode(3), "");
}

TEST(MessageStep, TheSystemsQuitEndsTheProcessWithCodeZero) {
  // sendEvent delivers at once, without the message step. Were the quit ignored, exit code 9 would
  // fail the test.
  EXPECT_EXIT(
      {
        QEvent quit(QEvent::Quit);
        QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
        std::exit(9);  // not reached
      },
      testing::ExitedWithCode(0), "");
}

struct AttributeCase {
  int32_t number;
  intptr_t expected;
};

TEST(Attributes, FixedValues) {
  const AttributeCase cases[] = {{0, 0xFFFFFF}, {23, 1}, {30, 1}, {18, 0}, {99, 0}, {10, 5}};
  for (const AttributeCase& c : cases) EXPECT_EQ(xp_app_query_attribute(c.number, nullptr), c.expected) << c.number;
}

TEST(Attributes, MetricsAreRelated) {
  // The other metrics are compared with the caption value read here, so the test does not depend
  // on its size: a caption of 20 requires 23, 25 and 20.
  intptr_t caption = xp_app_query_attribute(2, nullptr);
  EXPECT_GT(caption, 0);
  EXPECT_EQ(xp_app_query_attribute(1, nullptr), caption + 3);
  EXPECT_EQ(xp_app_query_attribute(3, nullptr), caption + 5);
  EXPECT_EQ(xp_app_query_attribute(27, nullptr), caption);
  EXPECT_GT(xp_app_query_attribute(4, nullptr), 0);
  EXPECT_GT(xp_app_query_attribute(17, nullptr), 0);
}

TEST(Attributes, ThirteenKeepsWhatWasSetAndObjectsGiveTheirSurfaces) {
  xp_app_set_attribute(13, 77);
  EXPECT_EQ(xp_app_query_attribute(13, nullptr), 77);
  xp_app_set_attribute(12, 5);  // ignored
  EXPECT_EQ(xp_app_query_attribute(12, nullptr), xp_app_query_attribute(9, nullptr));
  RecordingWindow window;
  // With an object given, these attributes are pointers carried in an integer, so they are
  // compared as addresses.
  EXPECT_EQ(xp_app_query_attribute(19, window.object()), reinterpret_cast<intptr_t>(drawableOf(window.object())));
  EXPECT_EQ(xp_app_query_attribute(20, window.object()), reinterpret_cast<intptr_t>(window.object()->window));
}

TEST(MessageBox, WithoutADisplayPrintsOneLineAndReturns) {
  // The expectations below hold only for the printing form, so the test stops here if there is a
  // display.
  ASSERT_TRUE(isHeadless());
  testing::internal::CaptureStderr();
  xp_app_message_box("first line\nsecond", 0);
  // The line break inside the message becomes a space, and one line break ends the output.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "first line second\n");
}

TEST(MessageBox, TheErrorKindEndsTheProcessAsAFatalError) {
  EXPECT_EXIT(xp_app_message_box("it broke", 2), testing::ExitedWithCode(kFatalErrorExitCode), "it broke");
}

TEST(Application, MissingConfigurationIsRefused) {
  test::ErrorCapture errors;
  AppConfig incomplete;
  // Only the title is set; the base name and the application name stay unset, and the call has to
  // return -1 and raise exactly one error. The capture above must exist before the call to collect
  // it.
  incomplete.title = "no names";
  char name[] = "again";
  char* argv[] = {name, nullptr};
  EXPECT_EQ(xp_app_create(1, argv, 0, test::recordEvent, incomplete), -1);
  EXPECT_EQ(errors.codes(), std::vector<uint32_t>{0x20000007});
}

}  // namespace
}  // namespace korvel

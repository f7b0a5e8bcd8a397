// The message step. The interpreter calls it every few hundred instructions, and an idle pass of
// Qt's event processing costs microseconds, far more than those instructions; so the step drains
// the queue at most once a millisecond unless its caller needs a full drain now.
#include <QApplication>
#include <QTimer>
#include <chrono>
#include <thread>

#include "platform/process_exit.h"
#include "toolkit/application.h"
#include "toolkit/window_operations.h"
#include "toolkit/window_widget.h"

namespace korvel {

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint32_t kCallsPerRest = 10000;
constexpr auto kRest = std::chrono::milliseconds(1);
constexpr auto kDrainInterval = std::chrono::milliseconds(1);
// Drawing reaches the screen once a frame: a window's changes are presented at most this often,
// except when a caller needs the screen up to date now (a wait, a read of the keys or the mouse).
constexpr auto kFrameInterval = std::chrono::milliseconds(16);

uint32_t calls = 0;
Clock::time_point lastDrain;
Clock::time_point lastPresent;
bool quitPending = false;
int32_t quitCode = 0;

void drain() {
  lastDrain = Clock::now();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  // Windows destroyed from the program (outside any event) are deleted here, where no event of
  // theirs can still be on the stack.
  if (eventDeliveryDepth() == 0) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  runDragHook();
}

// Only the calls that handle events count towards the rest: the calls the clock gate turns away
// cost nanoseconds, and resting for them would slow a computing program by several per cent.
void restNowAndThen() {
  if (++calls < kCallsPerRest) return;
  calls = 0;
  std::this_thread::sleep_for(kRest);
}

}  // namespace

void xp_app_process_pending_events(bool force) {
  if (!QCoreApplication::instance()) return;
  const Clock::time_point now = Clock::now();
  if (!force && now - lastDrain < kDrainInterval) return;
  if (force || now - lastPresent >= kFrameInterval) {
    lastPresent = now;
    presentWindowChanges();
  }
  restNowAndThen();
  drain();
  if (quitPending) exitProcess(quitCode);
}

void xp_app_wait_for_events(int32_t milliseconds) {
  if (!QCoreApplication::instance()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(std::max(milliseconds, 0)));
    return;
  }
  // The timer only wakes the wait; what it waits for is any event.
  QTimer wake;
  wake.setSingleShot(true);
  wake.start(std::max(milliseconds, 0));
  QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  xp_app_process_pending_events(true);
}

void xp_app_post_quit(int32_t code) {
  quitPending = true;
  quitCode = code;
}

}  // namespace korvel

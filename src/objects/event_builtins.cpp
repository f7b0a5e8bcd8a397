// Built-in 442, `get event`: toggles event mode, or hands the program the event at the head of
// the queue, waiting for one up to the given number of seconds, or without a limit when the
// number is beyond what a timer can count.
#include <chrono>
#include <limits>

#include "graphics/event_queue.h"
#include "graphics/window_table.h"
#include "objects/event_delivery.h"
#include "toolkit/application.h"
#include "toolkit/timers.h"
#include "toolkit/user_input.h"
#include "vm/builtin_table.h"
#include "vm/operands.h"
#include "vm/reentry.h"
#include "vm/watch.h"

namespace korvel {

namespace {

constexpr int32_t kToggleEventMode = -1;
// The toolkit is asked to wake at least this often, so that a lost timer cannot hang the wait.
constexpr int32_t kWaitStepMilliseconds = 50;

struct EventOutputs {
  StringSlot* name;
  NumericValue* window;
  NumericValue* x;
  NumericValue* y;
};

void store(const EventOutputs& out, const DeliveredEvent& event) {
  StringFromText(out.name, event.name.c_str());
  SetInteger(out.window, event.window);
  SetInteger(out.x, event.x);
  SetInteger(out.y, event.y);
}

// One round of a wait for an event: what is pending is handled; when the queue is still empty, a
// stand-in for the person may act, and what it gave is looked at before the wait sleeps. False
// when the round slept.
bool eventRound() {
  xp_app_process_pending_events(true);
  if (!eventQueueEmpty() || userInputWanted()) return true;
  xp_app_wait_for_events(kWaitStepMilliseconds);
  return false;
}

// The longest wait, in seconds, whose milliseconds a toolkit timer can count (some 24 days); a
// longer one has no limit.
constexpr int32_t kLongestTimedWait = std::numeric_limits<int32_t>::max() / 1000;

// Lets the toolkit deliver events until the wait timer fires or a node arrives. The node is
// delivered by the next call, so the outputs are the empty event either way. `seconds` is 1 to
// kLongestTimedWait.
void waitForEvent(int32_t seconds) {
  int32_t milliseconds = seconds * 1000;
  int32_t& slot = timerSlot(TimerSlot::getEventWait);
  ToolkitObject* window = currentWindowRecord().toolkitWindow;
  slot = window ? xp_timer_create(window, milliseconds) : -1;
  bool timed = slot != -1;
  // Without a timer the clock alone ends the wait.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (eventQueueEmpty() && std::chrono::steady_clock::now() < deadline) {
    if (timed && slot == -1) break;
    if (eventRound()) continue;
  }
  if (slot != -1) {
    xp_timer_kill(slot);
    slot = -1;
  }
}

// Lets the toolkit deliver events until a node arrives. Where no event can come from a person,
// the wait is answered as the person closing the application would answer it: QUIT arrives (in
// event mode, where alone `get event` waits) and the program may allow the quit or refuse it.
void waitForEventWithoutLimit() {
  while (eventQueueEmpty()) {
    if (eventRound()) continue;
    if (eventQueueEmpty() && !userInputCanArrive()) {
      askToEndUnansweredWait("event wait", currentWindowRecord().title, "");
    }
  }
}

void getEventBuiltin() {
  int32_t wait = IntegerOperand();
  EventOutputs out{StringOperand(), NumericOperand(), NumericOperand(), NumericOperand()};
  if (wait == kToggleEventMode) {
    setEventMode(!eventMode());
    return;
  }
  if (!eventMode()) return;
  bool burst = insideSlice();
  if (eventQueueEmpty() && wait >= 1 && !burst) {
    store(out, DeliveredEvent{});
    if (wait > kLongestTimedWait) {
      waitForEventWithoutLimit();
    } else {
      waitForEvent(wait);
    }
    return;
  }
  bool filtered = burst && wait >= 1;
  if (filtered && timerSlot(TimerSlot::getEventWait) != -1) {
    xp_timer_kill(timerSlot(TimerSlot::getEventWait));
    timerSlot(TimerSlot::getEventWait) = -1;
  }
  const bool nothing = eventQueueEmpty();
  DeliveredEvent event = takeNextEvent(filtered);
  if (watchActive && !event.name.empty()) watchEventDelivered(event.name, event.window, event.x, event.y);
  store(out, event);
  // A program that polls without waiting looks for input all the same: a stand-in may act now,
  // and what it gives is the next call's.
  if (nothing && !burst) userInputWanted();
}

constexpr BuiltinEntry kEventBuiltins[] = {
    {442, "get event", getEventBuiltin, "I wait, out S name, out N window, out N x, out N y",
     "takes the next user-interface event by name, waiting up to wait seconds; wait -1 turns event mode on or off"},
};

}  // namespace

void registerEventBuiltins() { registerBuiltins(kEventBuiltins, BuiltinGroup::objects); }

}  // namespace korvel

#include "graphics/text_input.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "base/errors.h"
#include "graphics/event_queue.h"
#include "graphics/output_window.h"
#include "toolkit/application.h"
#include "toolkit/draw.h"
#include "toolkit/keys.h"
#include "toolkit/timers.h"
#include "toolkit/user_input.h"
#include "vm/dispatch.h"
#include "vm/reentry.h"

namespace korvel {

namespace {

constexpr char kPressAnyKey[] = "Press any key.";
// What the line of a key wait that nobody can end calls it.
constexpr char kKeyWaitKind[] = "key wait";

// One round of a wait: everything pending is handled, then the thread sleeps until the next
// event or a short while, so that a waiting program does not spin a core.
void waitRound() {
  ProcessMessages(true);
  xp_app_wait_for_events(kWaitRoundMilliseconds);
}

// One round of a wait for a key: what is pending is handled; when still no key is queued (and,
// for a wait that `timeoutEnds`, the input time-out has not fired), a stand-in for the person may
// act, and what it gave is looked at before the wait sleeps. False when the round slept: the
// wait looks at whether a key can still come.
bool keyRound(bool timeoutEnds) {
  ProcessMessages(true);
  if (pendingKeyCount() > 0 || (timeoutEnds && inputTimedOut())) return true;
  if (userInputWanted()) return true;
  xp_app_wait_for_events(kWaitRoundMilliseconds);
  return false;
}

void raiseIfTimedOut() {
  if (!inputTimedOut()) return;
  inputTimedOut() = false;
  RaiseError(kInputTimeoutError);
}

// The function keys F1 to F12 have toolkit codes of 219 plus their virtual-key codes.
constexpr int32_t functionKey(int32_t n) { return 219 + 0x6F + n; }

constexpr std::array<PcKeyCode, 24> kPcKeyCodes{{
    {9, 9, 15},
    {27, 27, 27},
    {kKeyPageUp, 73, 73},
    {kKeyPageDown, 81, 81},
    {kKeyEnd, 79, 79},
    {kKeyHome, 71, 71},
    {kKeyLeft, 75, 75},
    {kKeyUp, 72, 72},
    {kKeyRight, 77, 77},
    {kKeyDown, 80, 80},
    {kKeyInsert, 82, 82},
    {kKeyDelete, 83, 83},
    {functionKey(1), 59, 84},
    {functionKey(2), 60, 85},
    {functionKey(3), 61, 86},
    {functionKey(4), 62, 87},
    {functionKey(5), 63, 88},
    {functionKey(6), 64, 89},
    {functionKey(7), 65, 90},
    {functionKey(8), 66, 91},
    {functionKey(9), 67, 92},
    {functionKey(10), 68, 93},
    {functionKey(11), 133, 135},
    {functionKey(12), 134, 136},
}};

// The key-translation hook of the PC codes; the shift and control states stay as they were.
bool translateToPcKey(int32_t* key, int32_t* shift, int32_t*) {
  const int32_t code = pcKeyCode(*key, *shift != 0);
  if (code < 0) return false;
  *key = code;
  return true;
}

}  // namespace

int32_t waitForKey() {
  showDefaultWindowStep();
  NativeWaitScope mark;
  while (pendingKeyCount() == 0) {
    const bool looked = keyRound(true);
    raiseIfTimedOut();
    if (looked) continue;
    // A running input time-out ends the wait by itself, in its own time.
    if (timerSlot(TimerSlot::inputTimeout) == -1 && !userInputCanArrive()) {
      endUnansweredWait(kKeyWaitKind, currentWindowRecord().title, "");
    }
  }
  // Key codes are 16-bit and sign-extended.
  return static_cast<int16_t>(takeKey());
}

void startInputTimeout(int32_t seconds) {
  if (seconds < 0) RaiseError(kNegativeTimeoutError);
  const int64_t milliseconds = std::min<int64_t>(int64_t{seconds} * 1000, INT32_MAX);
  timerSlot(TimerSlot::inputTimeout) =
      xp_timer_create(currentWindowRecord().toolkitWindow, static_cast<int32_t>(milliseconds));
}

// The timer is only forgotten: when it fires later it matches no slot and does nothing.
void cancelInputTimeout() { timerSlot(TimerSlot::inputTimeout) = -1; }

void responsiveWait(int32_t milliseconds) {
  if (milliseconds <= 0) return;
  int32_t& timer = timerSlot(TimerSlot::inputWait);
  timer = xp_timer_create(currentWindowRecord().toolkitWindow, milliseconds);
  if (timer == -1) return;
  NativeWaitScope mark;
  while (timer != -1) waitRound();
}

void drawPressAnyKey(WindowRecord& record) {
  const int32_t baseline = record.clientHeight - 10;
  drawOnWindowAndPixmap(record,
                        [&](ToolkitObject* target) { xp_dwin_draw_text(target, 1, baseline, kPressAnyKey, -1); });
}

void endOfProgramKeyWait(int32_t flag) {
  showDefaultWindowStep();
  if (flag != 0) return;
  WindowRecord& record = currentWindowRecord();
  if (record.toolkitWindow == nullptr) return;
  drawPressAnyKey(record);
  NativeWaitScope mark;
  while (pendingKeyCount() == 0) {
    if (keyRound(false)) continue;
    if (!userInputCanArrive()) endUnansweredWait(kKeyWaitKind, record.title, kPressAnyKey);
  }
}

int32_t mouseStateAfterRead(int32_t state) {
  if (state == 2 || state == 4) return 1;
  if (state == 3) return 0;
  return state;
}

int32_t pcKeyCode(int32_t toolkitKey, bool shift) {
  for (const PcKeyCode& key : kPcKeyCodes) {
    if (key.toolkitKey == toolkitKey) return shift ? key.shifted : key.plain;
  }
  return -1;
}

void setPcKeyTranslation(bool on) {
  xp_app_set_attribute(AppAttribute::keyTranslationHook, on ? reinterpret_cast<intptr_t>(&translateToPcKey) : 0);
}

bool pcKeyTranslation() { return xp_app_query_attribute(AppAttribute::keyTranslationHook, nullptr) != 0; }

}  // namespace korvel

// Keyboard and mouse input of the output windows, and the waits that keep the windows responsive
// while the program waits.
#pragma once

#include <cstdint>

#include "graphics/window_table.h"

namespace korvel {

inline constexpr int32_t kInputTimeoutError = 8401;
inline constexpr int32_t kNegativeTimeoutError = 8402;

// How long one round of a wait blocks for window events before it looks again.
inline constexpr int32_t kWaitRoundMilliseconds = 10;

// Waits for a key and returns its code; raises 8401 when the input time-out fires first. While
// no key is queued a stand-in for the person (an event script, keys from standard input) may act
// (userInputWanted). When no time-out runs and no key can arrive (no display, no stand-in with
// more to give), the wait ends as when the person closes the application: the program ends
// (endUnansweredWait).
int32_t waitForKey();

// Starts the input time-out on the current window; raises 8402 for a negative time.
void startInputTimeout(int32_t seconds);
void cancelInputTimeout();

// Keeps the windows responsive for `milliseconds`; returns at once for 0 or less.
void responsiveWait(int32_t milliseconds);

// The end of a program that stopped with end code 1 or 44 (`flag` 0): "Press any key." at the
// bottom left of the current window, then a wait for a key, which stays queued; when no key can
// arrive, the wait ends as when the person closes the application (endUnansweredWait). Any other
// flag only shows the default window.
void endOfProgramKeyWait(int32_t flag);
// The prompt itself: x 1, baseline 10 pixels above the bottom of the client area, drawn with the
// current tools on the window and its pixmap.
void drawPressAnyKey(WindowRecord& record);

// Built-in 118's state step: a reported press becomes "held", a reported release "none".
int32_t mouseStateAfterRead(int32_t state);

// The key codes of the PC key-code translation, and the code of a key with Shift.
struct PcKeyCode {
  int32_t toolkitKey;  // the toolkit's code of the key
  int32_t plain;
  int32_t shifted;
};
// The translated code of `toolkitKey`, or -1 when the translation leaves it to the toolkit.
int32_t pcKeyCode(int32_t toolkitKey, bool shift);

// The PC key-code translation is the toolkit's key-translation hook: while it is on, the keys of
// the table arrive with their PC codes and the other keys as the toolkit gives them.
void setPcKeyTranslation(bool on);
bool pcKeyTranslation();

}  // namespace korvel

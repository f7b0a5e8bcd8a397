// The image's window routines: built-in 445 (lay out the window again after its colours or font
// changed, or it was resized with channels attached) and 499 (close the channels attached to a
// freed window). The run-time switches to the window before either runs; window method 99,
// which both end with, switches back.
#pragma once

#include <cstdint>

#include "objects/value_lists.h"

namespace korvel {

inline constexpr uint32_t kLayoutRoutine = 445;
inline constexpr uint32_t kCloseChannelsRoutine = 499;

// The window that method 99 returns to.
int32_t savedWindow();
void setSavedWindow(int32_t index);

// Once the program runs and the image defines built-in `routine`: saves windowsReady on the
// polling-flag stack and clears it, saves the current window, makes `index` current and enters
// the routine, which runs as soon as the calling built-in returns. False, with nothing changed,
// before the program starts or when the image has no such routine.
bool enterWindowRoutine(int32_t index, uint32_t routine);

// Method 99, RESTORE_WINDOW: a printer window whose job has ended is freed; the saved window
// becomes current again and windowsReady comes back from the polling-flag stack.
void restoreWindow(ObjectCall& call);

}  // namespace korvel

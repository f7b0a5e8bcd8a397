// Repeating timers of windows, dialogs, pixmaps and the screen: each tick delivers event 16 with the
// timer's identifier to the object's handler.
#pragma once

#include <cstdint>

#include "toolkit/toolkit_object.h"

namespace korvel {

// A fresh identifier (never 0 or -1); -1 with error 0x20000007 for a negative interval, -1 with
// 0x20000001 for an object that takes no timers.
int32_t xp_timer_create(ToolkitObject* object, int32_t milliseconds);

// Stops the timer; an identifier that names no timer is error 0x20000007.
void xp_timer_kill(int32_t identifier);

// Stops every timer of the object, which is being freed.
void killTimersOf(const ToolkitObject* object);

}  // namespace korvel

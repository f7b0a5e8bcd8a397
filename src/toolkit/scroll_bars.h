// Scroll-bar state: the window's own horizontal and vertical bars and scroll-bar controls.
#pragma once

#include <cstdint>

#include "toolkit/toolkit_object.h"

namespace korvel {

// Which bar an operation means.
inline constexpr int32_t kWindowHorizontalBar = 0;
inline constexpr int32_t kWindowVerticalBar = 1;
inline constexpr int32_t kScrollBarControl = 2;

// A bar that does not fit the object (0 or 1 on a control, 2 on a window, or a window bar the
// window was not created with) is error 0x20000007; a bad object 0x20000001.

// The thumb runs from `minimum` to `maximum` - 1.
void xp_sbar_set_range(ToolkitObject* object, int32_t bar, int32_t minimum, int32_t maximum);
// The thumb size (the page).
void xp_sbar_set_proportion(ToolkitObject* object, int32_t bar, int32_t size);
void xp_sbar_set_pos(ToolkitObject* object, int32_t bar, int32_t position);
// 0 after an error.
int32_t xp_sbar_get_pos(ToolkitObject* object, int32_t bar);

}  // namespace korvel

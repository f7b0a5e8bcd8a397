// Native controls inside a window's client area: buttons, check boxes, radio buttons, scroll bars,
// edit fields, static texts, lists, group boxes, multi-line edits and icons. A control reports to
// its parent's handler: event 15 for commands, event 10 for the keys its kind passes on.
#pragma once

#include <cstdint>

#include "toolkit/toolkit_object.h"
#include "toolkit/window.h"

namespace korvel {

// Creation flags of controls.
inline constexpr uint32_t kControlCentred = 0x001;      // buttons' titles and static text
inline constexpr uint32_t kDefaultButton = 0x004;       // push buttons
inline constexpr uint32_t kControlDisabled = 0x008;     // created disabled (windows use 0x020)
inline constexpr uint32_t kControlInvisible = 0x020;    // created hidden
inline constexpr uint32_t kControlLeft = 0x040;         // buttons' titles
inline constexpr uint32_t kListMultiple = 0x080;        // list boxes: multiple, extended selection
inline constexpr uint32_t kListNoSelection = 0x200;     // list boxes: items cannot be selected
inline constexpr uint32_t kControlRight = 0x400;        // buttons' titles and static text
inline constexpr uint32_t kTextEditBordered = 0x40000;  // multi-line edits
inline constexpr uint32_t kTextEditReadOnly = 0x10000000;
inline constexpr uint32_t kTextEditNoHorizontalScroll = 0x20000000;

// Creates the control of `def.type` (12 to 24) in the window or dialog `window`, at `def.rect` in
// its client area, with `def.controlId` as its identifier; the control takes the window's handler
// and `data` as its data word. A type outside the controls is error 0x20000002 and no control.
ToolkitObject* xp_ctl_create_def(const WindowDef& def, ToolkitObject* window, intptr_t data);

// Checks or clears a check box (or a radio button).
void xp_ctl_set_checked(ToolkitObject* checkBox, bool on);
// Whether a check box or radio button is checked; false after an error.
bool xp_ctl_get_checked(ToolkitObject* checkBox);

// Clears every radio button of `group` (`count` entries; none entries are skipped), then checks
// `button`, which need not be one of them.
void xp_ctl_check_radio_button(ToolkitObject* button, ToolkitObject* const* group, int32_t count);

// Selects characters `start` to `end` of an edit field or list edit; the caret goes to `end`.
// Positions beyond the text, and an end of -1, mean its end; a start of -1 removes the selection.
void xp_ctl_set_edit_sel(ToolkitObject* edit, int32_t start, int32_t end);

}  // namespace korvel

// The system's font dialog.
#pragma once

#include "toolkit/font.h"
#include "toolkit/toolkit_object.h"

namespace korvel {

// Shows the font dialog over `window` (none: over no window), starting from `font`. When the user
// accepts, the font's family, size in points and style bits are replaced and it is no longer
// mapped. Returns whether the user accepted; without a display the dialog returns at once,
// declined, written as one line on standard error (`font dialog "Font": FAMILY SIZE ->
// cancelled`). A missing font is error 0x20000005, a window that is not live 0x20000001.
bool xp_dm_post_font_sel(ToolkitObject* window, ToolkitFont* font);

}  // namespace korvel

// Realising a control: the toolkit control it becomes at its first SHOW, built from what the
// program set before, and its place in the window as the window's size changes.
#pragma once

#include "graphics/window_table.h"
#include "objects/object_table.h"

namespace korvel {

// Creates the toolkit control in the owner window, or shows it again when it has one; the id
// joins the window's controls. A window without its toolkit window has no place for it yet.
void realiseControl(ObjectSlot& slot);

// The toolkit control of a realised control while it is live; nullptr otherwise (never shown, a
// text edit, or destroyed with its window).
ToolkitObject* toolkitControlOf(const ControlRecord& control);

// Moves the toolkit control to the slot's rectangle as the window's size places it, when that
// differs from where it is.
void placeControlAgain(WindowRecord& window, ObjectSlot& slot);

// Clears the toolkit list and fills it with the control's items.
void refillToolkitList(ControlRecord& control);
// Selects the stored index in the toolkit list when it names an item.
void selectStoredIndex(ControlRecord& control);

}  // namespace korvel

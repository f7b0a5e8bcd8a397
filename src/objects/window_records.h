// The window records the window objects make: the start values of a new window, a window slot
// taken from the table, and the record's drawing tools and font carried over to its toolkit
// window (and backing pixmap).
#pragma once

#include <cstdint>

#include "graphics/window_table.h"

namespace korvel {

// The lowest free slot from 1 to the highest in use, else the next one, reserved and filled with
// the start values of a new window. Raises 5000 when all 100 slots are in use.
int32_t reserveWindowSlot();

// The start values of a window that CREATE makes; no toolkit window yet.
void startWindowRecord(WindowRecord& record);

// Pen, brush, colours and drawing mode of the record, on its toolkit window and backing pixmap.
void applyWindowTools(WindowRecord& record);

// The record's font family, style and size on its toolkit font, set on the window and pixmap,
// mapped for the window and measured into the record.
void applyWindowFont(WindowRecord& record);

// A new toolkit font for the record's family, style and size; the record owns it.
void makeWindowFont(WindowRecord& record);

// The window is the one a window callback or print job returns to while windowsReady is clear,
// else it becomes the current window.
void makeWindowCurrentOrSaved(int32_t index);

}  // namespace korvel

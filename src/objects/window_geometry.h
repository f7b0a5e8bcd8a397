// Where a window lies: its client rectangle on the screen as the program sets and reads it, and
// the output area inside it that user coordinates map onto.
#pragma once

#include <cstdint>

#include "graphics/window_table.h"

namespace korvel {

// Left, right, bottom, top with right and bottom included: stored with right and bottom one
// further, put in order, and the toolkit window moved there. A rectangle without width or height
// raises "RECTANGLE minimum = maximum.".
void setWindowRectangle(WindowRecord& record, int32_t left, int32_t right, int32_t bottom, int32_t top);

// The stored rectangle (left, top, right, bottom as stored), recomputed from the toolkit's
// window first when the window is on the screen.
Rect windowRectangle(WindowRecord& record);

// Fractions 0 to 1 of the client area (left, right, bottom, top) as client pixels; bottom and top
// count up from the bottom edge.
void setOutputArea(WindowRecord& record, double left, double right, double bottom, double top);

// The stored rectangle as the window system is given it: every edge within its 16-bit range and
// the size at most the screen's.
Rect toolkitRectangle(const Rect& stored);

// A computed coordinate as a pixel: rounded as numbers are, kept within 32 bits.
int32_t pixelOf(double v);

}  // namespace korvel

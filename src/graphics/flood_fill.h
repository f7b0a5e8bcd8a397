// Flood fill: the pixels connected to a seed that have the seed's colour, painted in another
// colour, as the device's surface fill does it (4-connected, within the clip).
#pragma once

#include <cstdint>

#include "toolkit/draw_state.h"
#include "toolkit/surface.h"

namespace korvel {

// Paints `colour` over every pixel of `bounds` that is reached from `seed` by steps left, right,
// up or down through pixels of the seed's colour. `bounds` must lie inside the surface; a seed
// outside it paints nothing. Returns the smallest rectangle holding the painted pixels.
Rect floodFillSurface(Surface& surface, const Rect& bounds, Point seed, Colour colour);

// Built-in 53 on the current window: the region around (x, y) inside the rectangle left, top,
// right, bottom, in colour number `colourNumber`, which must be valid (else kBadColourNumber).
// The fill goes to the backing pixmap when there is one, which then repaints the window. A seed
// that cannot be read is written to the debug log and nothing is filled.
void floodFillCurrentWindow(int32_t x, int32_t y, const Rect& bounds, int32_t colourNumber);

}  // namespace korvel

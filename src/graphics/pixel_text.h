// Text placed at a pixel of the current window, justified around that pixel.
#pragma once

#include <cstdint>
#include <string_view>

#include "graphics/text_cells.h"
#include "toolkit/draw_state.h"

namespace korvel {

// Where the text's baseline starts for justification j of a text `width` pixels wide at (x, y).
// j mod 4 (with the sign of j) places x at the text's left end (0), middle (1) or right end (2);
// j / 4 makes y its bottom (0), baseline (1), middle (2) or top (3 and 4); other values leave x or
// y as they are.
Point justifiedTextPosition(int32_t x, int32_t y, int32_t justification, int32_t width, const CellMetrics& m);

// Built-in 119: draws the text at that position in the pen colour, opaque when the window's
// opaque-text flag is set, without filling a background of its own.
void drawTextAtPixel(int32_t x, int32_t y, int32_t justification, std::string_view text);

}  // namespace korvel

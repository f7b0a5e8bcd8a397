// The character-cell view of an output window: text written at a row and column, blocks of rows
// and columns cleared and scrolled, and where the text caret stands. Rows and columns count from
// 1; a cell is one character width wide and one line height high in the window's font.
#pragma once

#include <cstdint>
#include <string_view>

#include "graphics/window_table.h"
#include "toolkit/draw_state.h"

namespace korvel {

// Pixel coordinates are kept within this bound however far off the window a program asks for,
// so that no product of a row or column with the font size can overflow.
inline constexpr int64_t kCellCoordinateLimit = int64_t{1} << 24;

struct CellMetrics {
  int32_t characterWidth = 0;
  int32_t lineHeight = 0;
  int32_t ascent = 0;
  int32_t descent = 0;
  int32_t leading = 0;
};

CellMetrics cellMetricsOf(const WindowRecord& record);

// Left edge and baseline of the text of a cell: x = (c - 1)·cw, y = (r - 1)·lh + ascent.
Point textPosition(const CellMetrics& m, int32_t row, int32_t column);

// The block of rows r1 to r2 and columns c1 to c2 that the clear and scroll built-ins work on: the
// cells themselves, from the top of row r1 to the bottom of row r2, as the text written there and
// its background fill them. A block one descent lower (r1·lh − ascent − leading to r2·lh +
// descent) would leave the tops of row r1's letters on the screen and cut off those of row
// r2 + 1 in every font whose letters reach into the top descent of their line, as the installed
// fonts' letters do.
Rect textBlockRect(const CellMetrics& m, int32_t r1, int32_t c1, int32_t r2, int32_t c2);

// The background behind a written text of width w at a text position.
Rect textBackgroundRect(const CellMetrics& m, Point position, int32_t width);

// Outline and fill of `rect` in `colour`, solid, on the window and its pixmap, tools restored.
void fillWithColour(WindowRecord& record, const Rect& rect, Colour colour);

// The drawing of built-ins 44, 45 and 46 on the current window.
void writeTextAtCell(int32_t row, int32_t column, std::string_view text);
void clearTextBlock(int32_t r1, int32_t c1, int32_t r2, int32_t c2);
void scrollTextBlock(int32_t r1, int32_t c1, int32_t r2, int32_t c2, int32_t lines);

}  // namespace korvel

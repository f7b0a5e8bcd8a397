/*
 * Turns rows and columns into pixels and draws text cells on the current window. Each operation
 * works out a clamped position or rectangle from the font's metrics, draws, and makes the same
 * change in record.textCells, so that the character grid follows the pixels. The caret bar has to
 * come off first: it is an inversion, and after drawing over it the next inversion would leave a
 * stray bar.
 */
#include "graphics/text_cells.h"

#include <algorithm>

#include "graphics/colour_table.h"
#include "graphics/output_window.h"
#include "graphics/text_caret.h"
#include "toolkit/draw.h"

namespace korvel {

namespace {

int32_t bounded(int64_t value) {
  // Callers compute in 64 bits and clamp only the result, to at most 16777216 either way, so a row
  // near INT32_MAX does not overflow.
  return static_cast<int32_t>(std::clamp(value, -kCellCoordinateLimit, kCellCoordinateLimit));
}

}  // namespace

CellMetrics cellMetricsOf(const WindowRecord& record) {
  // Without a font the metrics are all zero, which puts every cell at the origin.
  if (!record.font) return {};
  const FontRecord& f = *record.font;
  return CellMetrics{f.characterWidth, f.lineHeight, f.ascent, f.descent, f.leading};
}

Point textPosition(const CellMetrics& m, int32_t row, int32_t column) {
  // With cells 8 wide and 16 high and an ascent of 12, row 3 and column 5 give x = 4 * 8 = 32 and
  // y = 2 * 16 + 12 = 44.
  return Point{bounded((int64_t{column} - 1) * m.characterWidth),
               bounded((int64_t{row} - 1) * m.lineHeight + m.ascent)};
}

Rect textBlockRect(const CellMetrics& m, int32_t r1, int32_t c1, int32_t r2, int32_t c2) {
  // The far edges use c2 and r2 without subtracting 1, so the last cell is covered whole: rows 3
  // to 4 of height 16 span 32 to 64.
  return Rect{bounded((int64_t{c1} - 1) * m.characterWidth), bounded((int64_t{r1} - 1) * m.lineHeight),
              bounded(int64_t{c2} * m.characterWidth), bounded(int64_t{r2} * m.lineHeight)};
}

Rect textBackgroundRect(const CellMetrics& m, Point position, int32_t width) {
  return Rect{position.x, bounded(int64_t{position.y} - m.ascent), bounded(int64_t{position.x} + width),
              bounded(int64_t{position.y} + m.descent + m.leading)};
}

void fillWithColour(WindowRecord& record, const Rect& rect, Colour colour) {
  drawPixelwiseOnWindowAndPixmap(record, [&](ToolkitObject* target) {
    // The tools are read and put back for each target, so that window and pixmap both keep their
    // own.
    DrawTools saved;
    xp_dwin_get_draw_ctools(target, &saved);
    DrawTools fill = saved;
    fill.penColour = colour;
    fill.brushColour = colour;
    fill.foregroundColour = colour;
    fill.brushPattern = kBrushSolid;
    xp_dwin_set_draw_ctools(target, &fill);
    xp_dwin_draw_rect(target, &rect);
    xp_dwin_set_draw_ctools(target, &saved);
  });
}

void writeTextAtCell(int32_t row, int32_t column, std::string_view text) {
  showDefaultWindowStep();
  WindowRecord& record = currentWindowRecord();
  if (record.toolkitWindow == nullptr) return;
  hideCaretForDrawing(record.toolkitWindow);
  const CellMetrics m = cellMetricsOf(record);
  const Point at = textPosition(m, row, column);
  const int32_t length = static_cast<int32_t>(std::min<size_t>(text.size(), INT32_MAX));
  const int32_t width = length == 0 ? 0 : xp_dwin_get_text_width(record.toolkitWindow, text.data(), length);
  fillWithColour(record, textBackgroundRect(m, at, width), colourOfNumber(record.backgroundColour));
  drawPixelwiseOnCurrentWindow([&](ToolkitObject* target) {
    if (length > 0) xp_dwin_draw_text(target, at.x, at.y, text.data(), length);
  });
  record.textCells.write(row, column, text);
}

void clearTextBlock(int32_t r1, int32_t c1, int32_t r2, int32_t c2) {
  WindowRecord& record = currentWindowRecord();
  if (record.toolkitWindow == nullptr) return;
  hideCaretForDrawing(record.toolkitWindow);
  fillWithColour(record, textBlockRect(cellMetricsOf(record), r1, c1, r2, c2), colourOfNumber(record.backgroundColour));
  record.textCells.clear(r1, c1, r2, c2);
  postDrawRefresh(record, false);
}

void scrollTextBlock(int32_t r1, int32_t c1, int32_t r2, int32_t c2, int32_t lines) {
  WindowRecord& record = currentWindowRecord();
  if (record.toolkitWindow == nullptr || record.printing != 0) return;
  hideCaretForDrawing(record.toolkitWindow);
  const CellMetrics m = cellMetricsOf(record);
  const Rect block = textBlockRect(m, r1, c1, r2, c2);
  // Moving up is a negative offset: 2 lines of 16 pixels give -32. Widening before the minus sign
  // keeps INT32_MIN from overflowing.
  const int32_t dy = bounded(-int64_t{lines} * m.lineHeight);
  drawOnCurrentWindow([&](ToolkitObject* target) { xp_dwin_scroll_rect(target, &block, 0, dy); });
  record.textCells.scroll(r1, c1, r2, c2, lines);
}

}  // namespace korvel

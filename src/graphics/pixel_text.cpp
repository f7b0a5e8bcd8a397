/*
 * Draws text justified around a pixel of the current window. The measured width and the font's
 * cell metrics give the baseline start, and the text then goes to window and backing pixmap with
 * the opaque setting changed for this one drawing.
 */
#include "graphics/pixel_text.h"

#include <algorithm>
#include <climits>

#include "graphics/drawing.h"
#include "graphics/output_window.h"
#include "toolkit/draw.h"

namespace korvel {

namespace {

enum VerticalPlace : int32_t { kBottom = 0, kBaseline = 1, kMiddle = 2, kTop = 3, kTopAlso = 4 };

// y grows downwards, so a negative shift raises the baseline. Ascent 12, descent 4 and line height
// 16 give -4 for the bottom, 4 for the middle and 12 for the top.
int64_t verticalShift(int32_t place, const CellMetrics& m) {
  switch (place) {
    case kBottom: return -int64_t{m.descent};
    case kMiddle: return -int64_t{m.descent} + m.lineHeight / 2;
    case kTop:
    case kTopAlso: return m.ascent;
    default: return 0;
  }
}

void setOpaqueText(WindowRecord& record, int32_t opaque) {
  drawOnWindowAndPixmap(record, [&](ToolkitObject* target) {
    DrawTools tools;
    xp_dwin_get_draw_ctools(target, &tools);
    tools.opaqueText = opaque;
    xp_dwin_set_draw_ctools(target, &tools);
  });
}

}  // namespace

Point justifiedTextPosition(int32_t x, int32_t y, int32_t justification, int32_t width, const CellMetrics& m) {
  const int64_t horizontal = justification % 4;
  // Justification 9 splits into 1 and 2, the middle both ways: 50 pixels of text at x 100 start at
  // 75. The 64-bit sums cannot overflow before toolkitCoordinate() takes them.
  const int64_t shiftedX = int64_t{x} - (int64_t{width} * horizontal) / 2;
  const int64_t shiftedY = int64_t{y} + verticalShift(justification / 4, m);
  return Point{toolkitCoordinate(shiftedX), toolkitCoordinate(shiftedY)};
}

void drawTextAtPixel(int32_t x, int32_t y, int32_t justification, std::string_view text) {
  showDefaultWindowStep();
  WindowRecord& record = currentWindowRecord();
  if (record.toolkitWindow == nullptr) return;
  const int32_t length = static_cast<int32_t>(std::min<size_t>(text.size(), INT32_MAX));
  const int32_t width = length == 0 ? 0 : xp_dwin_get_text_width(record.toolkitWindow, text.data(), length);
  const Point at = justifiedTextPosition(x, y, justification, width, cellMetricsOf(record));
  DrawTools tools;
  xp_dwin_get_draw_ctools(record.toolkitWindow, &tools);
  const int32_t savedOpaque = tools.opaqueText;
  setOpaqueText(record, (record.flags & kWindowOpaqueText) != 0 ? 1 : 0);
  drawPixelwiseOnWindowAndPixmap(record, [&](ToolkitObject* target) {
    if (length > 0) xp_dwin_draw_text(target, at.x, at.y, text.data(), length);
  });
  setOpaqueText(record, savedOpaque);
  postDrawRefresh(record, false);
}

}  // namespace korvel

// The drawing primitives of the current window: lines, filled rectangles, ellipses, the clip
// rectangle and point sets. Coordinates are pixels of the window's client area, already mapped
// from the program's own coordinates by its library; nothing here scales or checks their range,
// but none of them can make the drawing overflow.
#pragma once

#include <cstdint>
#include <span>

#include "graphics/window_table.h"
#include "toolkit/draw_state.h"
#include "values/number.h"

namespace korvel {

// A point before it is handed to the toolkit, wide enough for an end moved past a 32-bit
// coordinate.
struct LinePoint {
  int64_t x = 0;
  int64_t y = 0;
  bool operator==(const LinePoint&) const = default;
};

// The toolkit takes points as two 16-bit coordinates; higher bits are dropped.
uint32_t toolkitPointWord(LinePoint p);
// Rectangle coordinates, kept within the 32-bit range.
int toolkitCoordinate(int64_t value);

// Where a 1-pixel pen's line must end so that the toolkit's line, which leaves out its last
// pixel, lights `to`: one pixel further along the line's main direction, along both for slopes
// between 0.5 and 2; a line of no length becomes a line of one pixel.
LinePoint thinPenLineEnd(LinePoint from, LinePoint to);

// Built-in 50: a line from (x1, y1) to (x2, y2) with the window's pen, both ends included when the
// pen is thinner than 2 pixels; wider pens draw from start to end as they are.
void drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// The fill colour that keeps the window's brush colour.
inline constexpr int32_t kKeepBrushColour = -99;

// A fill that covers the whole window hides the window's graphic objects: the object layer
// installs the handler that does it, and until it does such a fill only paints.
using WindowCoveredHandler = void (*)(WindowRecord& record);
void setWindowCoveredHandler(WindowCoveredHandler handler);

// Built-in 51: the rectangle x1..x2 by y1..y2, both corners included, in colour number
// `colourNumber` or, for kKeepBrushColour, in the brush colour. Any other invalid number raises
// kBadColourNumber before anything is drawn.
void fillRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colourNumber);

// The colour fill of a rectangle on a window and its pixmap: solid, outlined with the pen, then
// the tools are restored (the brush taking the pen's colour back).
void fillWithColourNumber(WindowRecord& record, const Rect& rect, int32_t colourNumber);

// Built-in 57: the ellipse inscribed in `bounds` (either corner order), drawn only inside `clip`;
// the window's clip is restored afterwards. Bounds of no width or no height raise kEmptyRectangle.
void drawEllipse(const Rect& bounds, const Rect& clip);

// Built-in 443: drawing on the window and its pixmap reaches left..right by top..bottom, both
// ends included, until the next clip replaces it.
void setClipRectangle(int32_t left, int32_t right, int32_t top, int32_t bottom);

// Built-in 446 with the array's elements x1, y1, x2, y2, ... (an odd last one ignored): kind 0
// one pixel in the pen colour per point, 1 a polyline, 2 a polygon filled with the brush; other
// kinds draw nothing.
void drawPoints(int32_t kind, std::span<const NumericValue> coordinates);

}  // namespace korvel

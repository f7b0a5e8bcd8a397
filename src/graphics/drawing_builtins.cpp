// The drawing built-ins of the current window: lines, filled rectangles, flood fill, ellipses,
// text at a pixel, the clip rectangle and point sets; and the built-ins that are kept only so that
// programs calling them still run.
#include <algorithm>
#include <span>

#include "base/errors.h"
#include "graphics/drawing.h"
#include "graphics/flood_fill.h"
#include "graphics/pixel_text.h"
#include "values/string_value.h"
#include "vm/builtin_table.h"
#include "vm/operands.h"

namespace korvel {

namespace {

Rect rectOperands() {
  const int32_t left = IntegerOperand();
  const int32_t top = IntegerOperand();
  const int32_t right = IntegerOperand();
  const int32_t bottom = IntegerOperand();
  return Rect{left, top, right, bottom};
}

// The numeric elements of an array operand. Reading a string array's slots as numbers would
// interpret pointers as coordinates; only a corrupt image can pass one here, so it is fatal.
std::span<const NumericValue> numericElements(const AddressCell* cell) {
  const ArrayValue* a = cellArray(cell);
  if (a->kind != ElementKind::numeric) FatalError("Internal error: a numeric array operand holds a string array");
  return std::span<const NumericValue>(a->numbers(), std::min(a->count, a->storageCount));
}

// 50: x1, y1, x2, y2, one operand not used.
void lineBuiltin() {
  const Rect ends = rectOperands();
  SkipIntegerOperands(1);
  drawLine(ends.left, ends.top, ends.right, ends.bottom);
}

// 51: x1, y1, x2, y2, colour number.
void fillRectangleBuiltin() {
  const Rect corners = rectOperands();
  fillRectangle(corners.left, corners.top, corners.right, corners.bottom, IntegerOperand());
}

// 53: x, y, left, top, right, bottom, colour number.
void floodFillBuiltin() {
  const int32_t x = IntegerOperand();
  const int32_t y = IntegerOperand();
  const Rect bounds = rectOperands();
  floodFillCurrentWindow(x, y, bounds, IntegerOperand());
}

// 57: the bounding rectangle, the clip rectangle, one operand not used.
void ellipseBuiltin() {
  const Rect bounds = rectOperands();
  const Rect clip = rectOperands();
  SkipIntegerOperands(1);
  drawEllipse(bounds, clip);
}

// 119: x, y, justification, text.
void textAtPixelBuiltin() {
  const int32_t x = IntegerOperand();
  const int32_t y = IntegerOperand();
  const int32_t justification = IntegerOperand();
  drawTextAtPixel(x, y, justification, stringView(slotString(StringOperand())));
}

// 443: left, right, top, bottom.
void clipRectangleBuiltin() {
  const int32_t left = IntegerOperand();
  const int32_t right = IntegerOperand();
  const int32_t top = IntegerOperand();
  const int32_t bottom = IntegerOperand();
  setClipRectangle(left, right, top, bottom);
}

// 446: kind, numeric array of x1, y1, x2, y2, ...
void pointsBuiltin() {
  const int32_t kind = IntegerOperand();
  drawPoints(kind, numericElements(NumericArrayOperand()));
}

void doNothingBuiltin() {}

constexpr BuiltinEntry kDrawingBuiltins[] = {
    {50, "line", lineBuiltin, "I x1, I y1, I x2, I y2, N unused", "draws a line with the pen, both ends included"},
    {51, "fill rectangle", fillRectangleBuiltin, "I x1, I y1, I x2, I y2, I colour",
     "fills the rectangle (both corners included) with a colour number (-99: the current brush)"},
    {53, "flood fill", floodFillBuiltin, "I x, I y, I left, I top, I right, I bottom, I colour",
     "flood fills the region around (x, y) inside the rectangle"},
    {57, "ellipse", ellipseBuiltin,
     "I left, I top, I right, I bottom, I clip left, I clip top, I clip right, I clip bottom, N unused",
     "draws an ellipse in the rectangle, clipped to the second rectangle", "-11271"},
    {119, "text at a pixel", textAtPixelBuiltin, "I x, I y, I justification, S text",
     "draws text at the pixel (x, y): justification mod 4 is 0 left, 1 centre, 2 right end at x; "
     "justification / 4 is 0 bottom, 1 baseline, 2 middle, 3 top at y"},
    {443, "clip rectangle", clipRectangleBuiltin, "I left, I right, I top, I bottom",
     "sets the clip rectangle of the current window"},
    {446, "points, polyline or polygon", pointsBuiltin, "I kind, NA points",
     "draws the points x1, y1, x2, y2, ... of the array: kind 0 as pixels, 1 as a polyline, 2 as a "
     "polygon filled with the brush"},
    {400, "do nothing", doNothingBuiltin, "", "no effect"},
    {401, "do nothing", doNothingBuiltin, "", "no effect"},
    {402, "do nothing", doNothingBuiltin, "", "no effect"},
    {403, "do nothing", doNothingBuiltin, "", "no effect"},
    {404, "do nothing", doNothingBuiltin, "", "no effect"},
    {427, "do nothing", doNothingBuiltin, "", "no effect"},
    {428, "do nothing", doNothingBuiltin, "", "no effect"},
    {440, "do nothing", doNothingBuiltin, "", "no effect"},
    {444, "do nothing", doNothingBuiltin, "", "no effect"},
    {448, "do nothing", doNothingBuiltin, "", "no effect"},
    {459, "do nothing", doNothingBuiltin, "", "no effect"},
    {461, "do nothing", doNothingBuiltin, "", "no effect"},
    {468, "do nothing", doNothingBuiltin, "", "no effect"},
    {471, "do nothing", doNothingBuiltin, "", "no effect"},
    {476, "do nothing", doNothingBuiltin, "", "no effect"},
    {478, "do nothing", doNothingBuiltin, "", "no effect"},
    {480, "do nothing", doNothingBuiltin, "", "no effect"},
};

}  // namespace

void registerDrawingBuiltins() { registerBuiltins(kDrawingBuiltins, BuiltinGroup::graphics); }

}  // namespace korvel

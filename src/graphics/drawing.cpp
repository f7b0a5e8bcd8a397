#include "graphics/drawing.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "graphics/clip_saver.h"
#include "graphics/colours.h"
#include "graphics/output_window.h"
#include "toolkit/draw.h"
#include "toolkit/draw_realise.h"

namespace korvel {

namespace {

WindowCoveredHandler windowCovered = nullptr;

enum PointsKind : int32_t { kSinglePixels = 0, kPolyline = 1, kPolygon = 2 };

int32_t direction(int64_t from, int64_t to) { return to >= from ? 1 : -1; }

// The thin-pen end on a line that is not vertical, by its slope. The slope is held in single
// precision, which decides the lines whose slope lies right at a boundary.
LinePoint slopedLineEnd(LinePoint from, LinePoint to) {
  // From (0, 0), an end of (10, 3) has slope 0.3 and becomes (11, 3); (4, 4) becomes (5, 5); (2,
  // 9) has slope 4.5 and becomes (2, 10).
  const double exact = static_cast<double>(to.y - from.y) / static_cast<double>(to.x - from.x);
  const float s = static_cast<float>(exact);
  const int32_t sx = direction(from.x, to.x);
  const int32_t sy = direction(from.y, to.y);
  // The bounds are not symmetric: slope 0.5 moves both coordinates but -0.5 only x, while 2 and -2
  // both move only y.
  if (s >= -0.5F && s < 0.5F) return LinePoint{to.x + sx, to.y};
  if ((s >= 0.5F && s < 2.0F) || (s > -2.0F && s < -0.5F)) return LinePoint{to.x + sx, to.y + sy};
  return LinePoint{to.x, to.y + sy};
}

// Whether the rectangle x1..x2 by y1..y2 covers the whole client area of the window.
bool coversWindow(const WindowRecord& record, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  // Widened so that subtracting 1 cannot overflow. A client area 640 wide is covered by x from 0
  // to 639.
  return x1 <= 0 && y1 <= 0 && int64_t{x2} >= int64_t{record.clientWidth} - 1 &&
         int64_t{y2} >= int64_t{record.clientHeight} - 1;
}

void applyTools(WindowRecord& record, const DrawTools& tools) {
  drawOnWindowAndPixmap(record, [&](ToolkitObject* target) { xp_dwin_set_draw_ctools(target, &tools); });
}

// Whether the pen of `tools`, in the brush's colour, draws a rectangle's frame as the brush would
// paint those pixels: a hollow pen or a solid one of one pixel.
bool framesInBrushColour(const DrawTools& tools) {
  const Pen pen = penFromTools(tools);
  return pen.hollow || (pen.width == 1 && pen.dash == PenDash::kSolid);
}

// A rectangle of both corners included as the toolkit's half-open one.
Rect inclusiveRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  // Columns 10 to 19 become 10 to 20. Adding in 64 bits and clamping keeps an edge at the 32-bit
  // maximum from turning negative.
  return Rect{x1, y1, toolkitCoordinate(int64_t{x2} + 1), toolkitCoordinate(int64_t{y2} + 1)};
}

void drawSinglePixels(const std::vector<LinePoint>& points) {
  drawPixelwiseOnCurrentWindow([&](ToolkitObject* target) {
    for (const LinePoint& p : points) {
      xp_dwin_draw_set_pos(target, toolkitPointWord(p));
      xp_dwin_draw_line(target, toolkitPointWord(LinePoint{p.x + 1, p.y}));
    }
  });
}

void drawPath(int32_t kind, const std::vector<LinePoint>& points) {
  std::vector<ToolkitPoint> path;
  path.reserve(points.size());
  for (const LinePoint& p : points) path.push_back(ToolkitPoint{static_cast<int16_t>(p.y), static_cast<int16_t>(p.x)});
  const auto count = static_cast<int32_t>(std::min<size_t>(path.size(), std::numeric_limits<int32_t>::max()));
  drawPixelwiseOnCurrentWindow([&](ToolkitObject* target) {
    if (kind == kPolyline) {
      xp_dwin_draw_polyline(target, path.data(), count);
    } else {
      xp_dwin_draw_polygon(target, path.data(), count);
    }
  });
}

}  // namespace

uint32_t toolkitPointWord(LinePoint p) {
  // The casts to 16 bits keep the sign of a negative y out of the x half: (3, -1) gives
  // 0x0003FFFF.
  return (uint32_t{static_cast<uint16_t>(p.x)} << 16) | static_cast<uint16_t>(p.y);
}

int toolkitCoordinate(int64_t value) {
  return static_cast<int>(
      std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

LinePoint thinPenLineEnd(LinePoint from, LinePoint to) {
  // Vertical lines must not reach slopedLineEnd, which divides by the x difference.
  if (from.x != to.x) return slopedLineEnd(from, to);
  if (from.y == to.y) return LinePoint{to.x + 1, to.y};
  return LinePoint{to.x, to.y + direction(from.y, to.y)};
}

void drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  showDefaultWindowStep();
  WindowRecord& record = currentWindowRecord();
  if (record.toolkitWindow == nullptr) return;
  const LinePoint from{x1, y1};
  const bool thin = !record.pen || record.pen->width < 2;
  const LinePoint to = thin ? thinPenLineEnd(from, LinePoint{x2, y2}) : LinePoint{x2, y2};
  drawPixelwiseOnCurrentWindow([&](ToolkitObject* target) {
    xp_dwin_draw_set_pos(target, toolkitPointWord(from));
    xp_dwin_draw_line(target, toolkitPointWord(to));
  });
}

void setWindowCoveredHandler(WindowCoveredHandler handler) { windowCovered = handler; }

void fillRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colourNumber) {
  // Called only for its check, so that a bad number raises before the covered handler runs.
  if (colourNumber != kKeepBrushColour) checkedColour(colourNumber);
  WindowRecord& record = currentWindowRecord();
  if (record.toolkitWindow == nullptr) return;
  if (coversWindow(record, x1, y1, x2, y2)) {
    if (windowCovered != nullptr) windowCovered(record);
  } else {
    showDefaultWindowStep();
  }
  fillWithColourNumber(record, inclusiveRect(x1, y1, x2, y2), colourNumber);
  postDrawRefresh(record, false);
}

void fillWithColourNumber(WindowRecord& record, const Rect& rect, int32_t colourNumber) {
  const bool keepBrush = colourNumber == kKeepBrushColour;
  DrawTools tools;
  xp_dwin_get_draw_ctools(record.toolkitWindow, &tools);
  if (!keepBrush && framesInBrushColour(tools)) {
    // The frame falls inside the rectangle in the fill's colour: a rectangle in one colour. The
    // tools are those the fill leaves (the brush in the pen's colour), given before it, as the
    // fill depends on nothing of them but the drawing mode, which stays.
    const Colour colour = checkedColour(colourNumber);
    tools.brushColour = tools.penColour;
    applyTools(record, tools);
    drawPixelwiseOnWindowAndPixmap(record, [&](ToolkitObject* target) { xp_dwin_fill_rect(target, &rect, colour); });
    return;
  }
  const DrawTools saved = tools;
  tools.brushPattern = kBrushSolid;
  if (!keepBrush) {
    const Colour colour = checkedColour(colourNumber);
    tools.penColour = colour;
    tools.brushColour = colour;
    tools.foregroundColour = colour;
  }
  applyTools(record, tools);
  drawPixelwiseOnWindowAndPixmap(record, [&](ToolkitObject* target) { xp_dwin_draw_rect(target, &rect); });
  tools.brushPattern = saved.brushPattern;
  if (!keepBrush) {
    // The brush takes the pen's colour back, not its own: after a set drawing colour both are
    // the same, and that is the colour the program chose last.
    tools.penColour = saved.penColour;
    tools.brushColour = saved.penColour;
    tools.foregroundColour = saved.foregroundColour;
  }
  applyTools(record, tools);
}

void drawEllipse(const Rect& bounds, const Rect& clip) {
  showDefaultWindowStep();
  if (bounds.left == bounds.right || bounds.top == bounds.bottom) RaiseError(err::kEmptyRectangle);
  WindowRecord& record = currentWindowRecord();
  if (record.toolkitWindow == nullptr) return;
  const Rect box{std::min(bounds.left, bounds.right), std::min(bounds.top, bounds.bottom),
                 std::max(bounds.left, bounds.right), std::max(bounds.top, bounds.bottom)};
  {
    const ClipSaver saver(record);
    drawPixelwiseOnWindowAndPixmap(record, [&](ToolkitObject* target) {
      xp_dwin_set_clip(target, &clip);
      xp_dwin_draw_oval(target, &box);
    });
  }
  postDrawRefresh(record, false);
}

void setClipRectangle(int32_t left, int32_t right, int32_t top, int32_t bottom) {
  WindowRecord& record = currentWindowRecord();
  if (record.toolkitWindow == nullptr) return;
  // The parameters come as left, right, top, bottom, but inclusiveRect takes them corner by
  // corner, so the order changes here.
  const Rect clip = inclusiveRect(left, top, right, bottom);
  drawOnWindowAndPixmap(record, [&](ToolkitObject* target) { xp_dwin_set_clip(target, &clip); });
}

void drawPoints(int32_t kind, std::span<const NumericValue> coordinates) {
  showDefaultWindowStep();
  if (currentWindowRecord().toolkitWindow == nullptr) return;
  std::vector<LinePoint> points;
  points.reserve(coordinates.size() / 2);
  // Testing i + 1 drops an unpaired last element and, unlike size() - 1, cannot wrap on an empty
  // span. Five elements give two points.
  for (size_t i = 0; i + 1 < coordinates.size(); i += 2) {
    points.push_back(LinePoint{integerValue(coordinates[i]), integerValue(coordinates[i + 1])});
  }
  switch (kind) {
    case kSinglePixels: return drawSinglePixels(points);
    case kPolyline:
    case kPolygon: return drawPath(kind, points);
    // An unknown kind still posts the refresh.
    default: return postDrawRefresh(currentWindowRecord(), false);
  }
}

}  // namespace korvel

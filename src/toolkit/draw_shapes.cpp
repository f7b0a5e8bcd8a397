// Lines, arrows and shapes: rasterised onto a coverage of the clipped surface, then painted in the
// drawing mode, the brush under the pen.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <vector>

#include "toolkit/draw.h"
#include "toolkit/draw_access.h"
#include "toolkit/raster.h"

namespace korvel {

namespace {

// The visible part of a box around everything an operation may draw.
Rect areaOf(Drawable& drawable, const Box& reach) {
  // The clamping is done in 64 bits because a reach can lie outside the int range once a pen width
  // is added. Clamping to the clip brings the sides of a visible box back into that range.
  const Rect clip = clipArea(drawable);
  Box box = reach;
  box.left = std::max<int64_t>(box.left, clip.left);
  box.top = std::max<int64_t>(box.top, clip.top);
  box.right = std::min<int64_t>(box.right, clip.right);
  box.bottom = std::min<int64_t>(box.bottom, clip.bottom);
  // This test must come before the casts. A reach wholly left of the clip keeps its own far right
  // side, which need not fit an int, and only a box that is not empty is known to lie inside the
  // clip.
  if (box.isEmpty()) return Rect{};
  return Rect{static_cast<int>(box.left), static_cast<int>(box.top), static_cast<int>(box.right),
              static_cast<int>(box.bottom)};
}

// The pixels one drawing operation covers with its pen and with its brush.
class Strokes {
 public:
  // `reach` is a box around everything the operation may draw; the coverages hold only its
  // visible part.
  Strokes(Drawable& drawable, const Box& reach)
      : pen(areaOf(drawable, reach)), brush(areaOf(drawable, reach)), drawable_(drawable) {}

  // This reads the pen from the drawable's state on request; Strokes keeps no pen of its own.
  const Pen& penTool() const { return drawable_.drawState().pen; }

  // Paints the brush, then the pen over it, and tells the drawable what changed.
  void paint(const Brush& brushTool) {
    const DrawState& state = drawable_.drawState();
    Surface& surface = drawable_.surface();
    const bool withPen = !state.pen.hollow;
    if (!brushTool.hollow) {
      paintCoverage(surface, brush, brushTool.colour, state.mode, brushTool.hatch, withPen ? &pen : nullptr);
    }
    if (withPen) paintCoverage(surface, pen, state.pen.colour, state.mode);
    // A hollow tool's coverage may have been filled by the caller all the same, so its bounds are
    // replaced by an empty rectangle, which adds nothing to the union. Only what was painted is
    // reported.
    const Rect changed = unite(withPen ? pen.bounds() : Rect{}, brushTool.hollow ? Rect{} : brush.bounds());
    if (!changed.isEmpty()) drawable_.changed(changed);
  }
  // Shapes with an inside use the drawable's own brush. Lines and arcs pass a hollow brush to the
  // other overload, and arrows pass a solid one in the pen's colour.
  void paint() { paint(drawable_.drawState().brush); }

  // Both coverages are made over the same visible area. An operation may rasterise into either
  // without asking whether its tool is hollow, as paint() settles that at the end.
  Coverage pen;
  Coverage brush;

 private:
  // Held by reference, so the drawable must outlive this object.
  Drawable& drawable_;
};

// The box starts inside out, so the first point sets all four sides. The far sides get one more
// because boxes are half-open, and the negative inset then widens the box by the pen. Points (10,
// 5) and (20, 5) with a pen of 3 give 10 to 21 across and 5 to 6 down, widened to 7 to 24 and 2 to
// 9.
Box reachOf(std::initializer_list<Point> points, int penWidth) {
  Box box{INT64_MAX, INT64_MAX, INT64_MIN, INT64_MIN};
  for (const Point& p : points) {
    // The comparisons and the added one are in 64 bits, so a coordinate at the end of the int
    // range does not overflow.
    box.left = std::min<int64_t>(box.left, p.x);
    box.top = std::min<int64_t>(box.top, p.y);
    box.right = std::max<int64_t>(box.right, int64_t{p.x} + 1);
    box.bottom = std::max<int64_t>(box.bottom, int64_t{p.y} + 1);
  }
  return box.inset(-int64_t{penWidth});
}

Box reachOf(const Box& shape, int penWidth) { return shape.inset(-int64_t{penWidth}); }

// A line of the pen: a 1-pixel pen leaves out the last pixel; a wide pen has round ends.
void strokeWithPen(Coverage& coverage, const Pen& pen, Point from, Point to, int64_t& phase) {
  // The phase plays no part for a wide pen: the dash style is applied only in the 1-pixel branch.
  if (pen.width > 1) {
    strokeWideLine(coverage, from, to, pen.width);
  } else {
    strokeLine(coverage, from, to, pen.dash, phase);
  }
}

void strokePath(Coverage& coverage, const Pen& pen, const std::vector<Point>& path) {
  // One phase serves the whole path, so the dashes run on through the corners instead of starting
  // again at each segment.
  int64_t phase = 0;
  // Written as i + 1 < size() so that an empty path does not wrap around, and a single point draws
  // nothing. With a 1-pixel pen the pixel left out at the end of a segment is the first one of the
  // next, so only the last point of an open path stays uncovered.
  for (size_t i = 0; i + 1 < path.size(); i++) strokeWithPen(coverage, pen, path[i], path[i + 1], phase);
}

// A closed shape's outline: a 1-pixel pen follows the boundary, a wide pen lies inside it.
using ShapeMaker = std::unique_ptr<Shape> (*)(const Box& box, int64_t cornerWidth, int64_t cornerHeight);

void drawClosedShape(Drawable& drawable, const Rect& rect, ShapeMaker make, int64_t cornerWidth = 0,
                     int64_t cornerHeight = 0) {
  const Box box = Box::of(normalised(rect));
  if (box.isEmpty()) return;
  // The width is given as 0 because the outline follows the boundary or lies inside it, so nothing
  // is drawn beyond the box.
  Strokes strokes(drawable, reachOf(box, 0));
  const Pen& pen = strokes.penTool();
  const auto made = make(box, cornerWidth, cornerHeight);
  const Rect& area = strokes.brush.area();
  // The rows reach one above and one below the visible area. The sums are in 64 bits so that the
  // extra row cannot overflow at the edge of the int range.
  const ShapeRows shape(*made, int64_t{area.top} - 1, int64_t{area.bottom} + 1);
  if (pen.hollow || (pen.width == 1 && pen.dash == PenDash::kSolid)) {
    // The outline and the inside are runs of each row: painted as they are found.
    const Brush& brush = drawable.drawState().brush;
    const Rect painted = paintOutlinedShape(drawable.surface(), area, shape, pen.hollow ? nullptr : &pen,
                                            brush.hollow ? nullptr : &brush, drawable.drawState().mode);
    if (!painted.isEmpty()) drawable.changed(painted);
    return;
  }
  // The whole shape goes into the brush's coverage, the outline's pixels included; paint() puts
  // the pen over it.
  fillShape(strokes.brush, shape);
  if (pen.width > 1) {
    const int64_t w = pen.width;
    // The band lies between the shape and the same shape made smaller by the pen's width on every
    // side. Each corner size loses the width twice, as the box does: a 100 by 60 box with corners
    // of 20 and a pen of 3 has an inner shape of 94 by 54 with corners of 14.
    bandShape(strokes.pen, shape, *make(box.inset(w), cornerWidth - 2 * w, cornerHeight - 2 * w));
  } else {
    dashedOutline(strokes.pen, shape, box, pen.dash);
  }
  strokes.paint();
}

// The rectangle and the ellipse have no use for corner sizes; they take them so that all three
// makers fit ShapeMaker.
std::unique_ptr<Shape> makeRect(const Box& box, int64_t, int64_t) { return std::make_unique<RectShape>(box); }
std::unique_ptr<Shape> makeEllipse(const Box& box, int64_t, int64_t) { return std::make_unique<EllipseShape>(box); }
std::unique_ptr<Shape> makeRoundRect(const Box& box, int64_t cornerWidth, int64_t cornerHeight) {
  return std::make_unique<RoundRectShape>(box, cornerWidth, cornerHeight);
}

// A styled 1-pixel pen draws a rectangle as four lines, so that the dashes run around it.
void drawDashedRect(Drawable& drawable, const Rect& rect) {
  const Rect r = normalised(rect);
  if (r.isEmpty()) return;
  const Box box = Box::of(r);
  Strokes strokes(drawable, reachOf(box, 0));
  fillShape(strokes.brush, RectShape(box));
  // The rectangle is half-open, so its last column and row are right - 1 and bottom - 1. For 0, 0,
  // 10, 5 the corners are (0, 0), (9, 0), (9, 4) and (0, 4).
  const Point corners[] = {{r.left, r.top}, {r.right - 1, r.top}, {r.right - 1, r.bottom - 1}, {r.left, r.bottom - 1}};
  int64_t phase = 0;
  // The modulo leads the fourth line back to the first corner. Each line leaves out its last
  // pixel, where the next one begins, and the shared phase carries the dashes round the corners.
  for (int i = 0; i < 4; i++) strokeLine(strokes.pen, corners[i], corners[(i + 1) % 4], strokes.penTool().dash, phase);
  strokes.paint();
}

// The ellipse's outline in its coverage, in the pen's width.
void outlineEllipse(Coverage& coverage, const Box& box, const Pen& pen) {
  const EllipseShape ellipse(box);
  if (pen.width > 1) {
    bandShape(coverage, ellipse, EllipseShape(box.inset(pen.width)));
  } else {
    dashedOutline(coverage, ellipse, box, pen.dash);
  }
}

void drawSector(Drawable& drawable, const Rect& rect, ToolkitPoint start, ToolkitPoint end, bool pie) {
  const Box box = Box::of(normalised(rect));
  if (box.isEmpty()) return;
  Strokes strokes(drawable, reachOf(box, 0));
  const Pen& pen = strokes.penTool();
  const Point centre = ellipseCentre(box);
  const Point rims[] = {ellipsePointTowards(box, toPoint(start)), ellipsePointTowards(box, toPoint(end))};
  outlineEllipse(strokes.pen, box, pen);
  // The full ellipse is outlined first and then cut down to the sector. The inside of a pie is cut
  // with the same centre and rim points, so that outline and inside agree.
  keepSector(strokes.pen, centre, rims[0], rims[1]);
  // An arc has no inside, so it is painted with a hollow brush whatever brush the drawable has.
  if (!pie) return strokes.paint(Brush{true, 0, 0});
  fillShape(strokes.brush, EllipseShape(box));
  keepSector(strokes.brush, centre, rims[0], rims[1]);
  // The two straight edges must be added after keepSector has cut the pen's coverage, or they
  // would be subject to the cut as well. With a 1-pixel pen they are solid even when the curve is
  // dashed.
  for (const Point& rim : rims) {
    int64_t phase = 0;
    if (pen.width > 1) {
      strokeWideLine(strokes.pen, centre, rim, pen.width);
    } else {
      strokeLine(strokes.pen, centre, rim, PenDash::kSolid, phase, true);
    }
  }
  strokes.paint();
}

// The three corners of an arrow head with its tip at `tip`, on a line that comes from `from`.
std::vector<PointF> arrowHead(Point from, Point tip) {
  constexpr double kLength = 12;
  constexpr double kHalfWidth = 5;
  const double tx = tip.x;
  const double ty = tip.y;
  // Level and upright lines need no rounding. A line from (0, 0) to (100, 0) has its head at (100,
  // 0), (88, -5) and (88, 5). Equal points also end here, so the length divided by below is never
  // zero.
  if (from.y == tip.y) {
    const double bx = tx + (from.x > tip.x ? kLength : -kLength);
    return {{tx, ty}, {bx, ty - kHalfWidth}, {bx, ty + kHalfWidth}};
  }
  if (from.x == tip.x) {
    const double by = ty + (from.y > tip.y ? kLength : -kLength);
    return {{tx, ty}, {tx - kHalfWidth, by}, {tx + kHalfWidth, by}};
  }
  // Multiplying by 1.0 first makes the subtraction a floating-point one, so points far apart
  // cannot overflow an int.
  const double dx = double{1.0} * from.x - tip.x;
  const double dy = double{1.0} * from.y - tip.y;
  const double length = std::hypot(dx, dy);
  const double bx = tx + kLength * dx / length;
  const double by = ty + kLength * dy / length;
  // (-dy, dx) is at right angles to the line; scaled to the half width it leads from the middle of
  // the head's base to its corners. From (0, 0) to the tip (30, 40) the base's middle is (22.8,
  // 30.4) and the offset is (4, -3), so the corners round to (27, 27) and (19, 33).
  const double ax = -dy / length * kHalfWidth;
  const double ay = dx / length * kHalfWidth;
  return {{tx, ty}, {std::round(bx + ax), std::round(by + ay)}, {std::round(bx - ax), std::round(by - ay)}};
}

void addArrowHead(Strokes& strokes, Point from, Point tip) {
  const std::vector<PointF> head = arrowHead(from, tip);
  fillPolygon(strokes.brush, head);
  std::vector<Point> outline;
  // arrowHead gives whole numbers in every branch, so the casts lose nothing and the outline has
  // the same corners as the filled head.
  for (const PointF& p : head) outline.push_back(Point{static_cast<int>(p.x), static_cast<int>(p.y)});
  // Repeating the first corner makes strokePath draw the closing side.
  outline.push_back(outline.front());
  strokePath(strokes.pen, strokes.penTool(), outline);
}

// Refusing counts below 2, negative ones included, also lets the callers rely on a path that is
// not empty, as the polygon does when it takes the first point to close itself.
bool checkPoints(const ToolkitPoint* points, int32_t count, const char* operation) {
  if (points == nullptr || count < 2) {
    reportInvalidParameter(operation);
    return false;
  }
  return true;
}

Box reachOfPoints(const ToolkitPoint* points, int32_t count, int penWidth) {
  Box box{INT64_MAX, INT64_MAX, INT64_MIN, INT64_MIN};
  for (int32_t i = 0; i < count; i++) {
    box.left = std::min<int64_t>(box.left, points[i].h);
    box.top = std::min<int64_t>(box.top, points[i].v);
    // The 16-bit coordinate is promoted to int before the addition, so 32767 + 1 does not wrap.
    box.right = std::max<int64_t>(box.right, points[i].h + 1);
    box.bottom = std::max<int64_t>(box.bottom, points[i].v + 1);
  }
  return box.inset(-int64_t{penWidth});
}

}  // namespace

void xp_dwin_draw_set_pos(ToolkitObject* object, uint32_t point) {
  Drawable* drawable = drawableFor(object, "xp_dwin_draw_set_pos");
  if (drawable == nullptr) return;
  drawable->editDrawState().penPosition = pointFromWord(point);
}

void xp_dwin_draw_line(ToolkitObject* object, uint32_t point) {
  Drawable* drawable = drawableFor(object, "xp_dwin_draw_line");
  if (drawable == nullptr) return;
  const Point from = drawable->drawState().penPosition;
  const Point to = pointFromWord(point);
  // The pen moves before the test for deferred painting, so the next line starts in the right
  // place even if this one is not painted now. The old position has to be copied out first.
  drawable->editDrawState().penPosition = to;
  if (drawable->paintingDeferred()) return;
  const DrawState& state = drawable->drawState();
  if (state.pen.width <= 1) {
    // A 1-pixel line covers no pixel twice: it is painted as it is walked.
    if (state.pen.hollow) return;
    const Rect painted =
        paintLine(drawable->surface(), clipArea(*drawable), from, to, state.pen.dash, state.pen.colour, state.mode);
    if (!painted.isEmpty()) drawable->changed(painted);
    return;
  }
  Strokes strokes(*drawable, reachOf({from, to}, state.pen.width));
  int64_t phase = 0;
  strokeWithPen(strokes.pen, strokes.penTool(), from, to, phase);
  // A line has no inside, so the drawable's brush must not take part.
  strokes.paint(Brush{true, 0, 0});
}

void xp_dwin_draw_aline(ToolkitObject* object, uint32_t point, int32_t arrowAtStart, int32_t arrowAtEnd) {
  Drawable* drawable = drawableFor(object, "xp_dwin_draw_aline");
  if (drawable == nullptr) return;
  const Point from = drawable->drawState().penPosition;
  const Point to = pointFromWord(point);
  drawable->editDrawState().penPosition = to;
  if (drawable->paintingDeferred()) return;
  // The head's base corners lie 12 back and 5 aside from the tip, which is a distance of exactly
  // 13. Larger sizes in arrowHead need a larger reach here, or the head would be cut off at the
  // edge of the coverage.
  constexpr int kHeadReach = 13;
  Strokes strokes(*drawable, reachOf({from, to}, drawable->drawState().pen.width + kHeadReach));
  int64_t phase = 0;
  strokeWithPen(strokes.pen, strokes.penTool(), from, to, phase);
  // A line of no length has no direction for a head to point in.
  if (from != to) {
    // The head at the start has its tip at `from`, so the line is passed the other way round.
    if (arrowAtStart != 0) addArrowHead(strokes, to, from);
    if (arrowAtEnd != 0) addArrowHead(strokes, from, to);
  }
  // The heads are filled solid in the pen's colour, whatever brush the drawable has selected.
  strokes.paint(Brush{false, 0, drawable->drawState().pen.colour});
}

void xp_dwin_draw_rect(ToolkitObject* object, const Rect* rect) {
  Drawable* drawable = drawableFor(object, "xp_dwin_draw_rect");
  if (drawable == nullptr) return;
  // The argument is checked before the test for deferred painting, so a missing rectangle is
  // reported in either case.
  if (rect == nullptr) return reportInvalidParameter("xp_dwin_draw_rect");
  if (drawable->paintingDeferred()) return;
  const DrawState& state = drawable->drawState();
  const Pen& pen = state.pen;
  if (pen.hollow || (pen.width == 1 && pen.dash == PenDash::kSolid)) {
    // A frame of one pixel and the inside are runs of rows: painted as they are found.
    const Rect painted =
        paintFramedRect(drawable->surface(), clipArea(*drawable), normalised(*rect), pen.hollow ? nullptr : &pen,
                        state.brush.hollow ? nullptr : &state.brush, state.mode);
    if (!painted.isEmpty()) drawable->changed(painted);
    return;
  }
  // Pens that get this far are not hollow, and a 1-pixel one is styled; other widths go on to the
  // general shape code.
  if (pen.width == 1 && pen.dash != PenDash::kSolid) return drawDashedRect(*drawable, *rect);
  drawClosedShape(*drawable, *rect, makeRect);
}

void xp_dwin_fill_rect(ToolkitObject* object, const Rect* rect, Colour colour) {
  Drawable* drawable = drawableFor(object, "xp_dwin_fill_rect");
  if (drawable == nullptr) return;
  if (rect == nullptr) return reportInvalidParameter("xp_dwin_fill_rect");
  if (drawable->paintingDeferred()) return;
  // The mask keeps the low 24 bits of the colour, so 0xFF112233 is painted as 0x112233. The pen
  // and the brush play no part, but the drawable's drawing mode still applies.
  const Rect painted = paintFilledRect(drawable->surface(), clipArea(*drawable), normalised(*rect), colour & 0xFFFFFF,
                                       drawable->drawState().mode);
  if (!painted.isEmpty()) drawable->changed(painted);
}

void xp_dwin_draw_roundrect(ToolkitObject* object, const Rect* rect, int32_t cornerWidth, int32_t cornerHeight) {
  Drawable* drawable = drawableFor(object, "xp_dwin_draw_roundrect");
  if (drawable == nullptr) return;
  if (rect == nullptr) return reportInvalidParameter("xp_dwin_draw_roundrect");
  if (drawable->paintingDeferred()) return;
  drawClosedShape(*drawable, *rect, makeRoundRect, cornerWidth, cornerHeight);
}

void xp_dwin_draw_oval(ToolkitObject* object, const Rect* rect) {
  Drawable* drawable = drawableFor(object, "xp_dwin_draw_oval");
  if (drawable == nullptr) return;
  if (rect == nullptr) return reportInvalidParameter("xp_dwin_draw_oval");
  if (drawable->paintingDeferred()) return;
  drawClosedShape(*drawable, *rect, makeEllipse);
}

void xp_dwin_draw_arc(ToolkitObject* object, const Rect* rect, ToolkitPoint start, ToolkitPoint end) {
  Drawable* drawable = drawableFor(object, "xp_dwin_draw_arc");
  if (drawable == nullptr) return;
  if (rect == nullptr) return reportInvalidParameter("xp_dwin_draw_arc");
  if (drawable->paintingDeferred()) return;
  drawSector(*drawable, *rect, start, end, false);
}

void xp_dwin_draw_pie(ToolkitObject* object, const Rect* rect, ToolkitPoint start, ToolkitPoint end) {
  Drawable* drawable = drawableFor(object, "xp_dwin_draw_pie");
  if (drawable == nullptr) return;
  if (rect == nullptr) return reportInvalidParameter("xp_dwin_draw_pie");
  if (drawable->paintingDeferred()) return;
  drawSector(*drawable, *rect, start, end, true);
}

void xp_dwin_draw_polyline(ToolkitObject* object, const ToolkitPoint* points, int32_t count) {
  Drawable* drawable = drawableFor(object, "xp_dwin_draw_polyline");
  if (drawable == nullptr || !checkPoints(points, count, "xp_dwin_draw_polyline")) return;
  if (drawable->paintingDeferred()) return;
  Strokes strokes(*drawable, reachOfPoints(points, count, drawable->drawState().pen.width));
  std::vector<Point> path;
  for (int32_t i = 0; i < count; i++) path.push_back(toPoint(points[i]));
  // The path is left open: no segment joins the last point to the first.
  strokePath(strokes.pen, strokes.penTool(), path);
  strokes.paint(Brush{true, 0, 0});
}

void xp_dwin_draw_polygon(ToolkitObject* object, const ToolkitPoint* points, int32_t count) {
  Drawable* drawable = drawableFor(object, "xp_dwin_draw_polygon");
  if (drawable == nullptr || !checkPoints(points, count, "xp_dwin_draw_polygon")) return;
  if (drawable->paintingDeferred()) return;
  const DrawState& state = drawable->drawState();
  const Box reach = reachOfPoints(points, count, state.pen.width);
  std::vector<Point> path;
  std::vector<PointF> corners;
  for (int32_t i = 0; i < count; i++) {
    path.push_back(toPoint(points[i]));
    corners.push_back(PointF{double{1.0} * points[i].h, double{1.0} * points[i].v});
  }
  // Closing the path here lets strokePath draw the last side; `corners` is left without the
  // repeated point. Two points give a line there and back.
  path.push_back(path.front());
  const Pen& pen = state.pen;
  // In a mode that combines with what is on the surface, a pixel painted twice would come out
  // differently from one painted once. Such modes therefore go through the coverages below, as do
  // wide and styled pens.
  if (replacesPixels(state.mode) && (pen.hollow || (pen.width == 1 && pen.dash == PenDash::kSolid))) {
    // Pixels the outline and the inside share, or that the outline crosses twice, take the same
    // colour again: painted as they are found.
    const Rect painted =
        paintPolygon(drawable->surface(), areaOf(*drawable, reach), corners, path, pen.hollow ? nullptr : &pen,
                     state.brush.hollow ? nullptr : &state.brush, state.mode);
    if (!painted.isEmpty()) drawable->changed(painted);
    return;
  }
  Strokes strokes(*drawable, reach);
  fillPolygon(strokes.brush, corners);
  strokePath(strokes.pen, strokes.penTool(), path);
  strokes.paint();
}

}  // namespace korvel

// The run rasterizer against plain per-pixel statements of the same pixel rules, on many shapes
// drawn from a fixed seed: small and huge coordinates, shapes that cross the edges of the area,
// shapes of no size. Each reference decides one pixel at a time from the rule alone, so that a run
// that starts or ends one pixel off, or a clipped part that moves, shows as a pixel that differs.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "toolkit/raster.h"
#include "toolkit/surface.h"

namespace korvel {
namespace {

using Wide = __int128;

class Shapes {
 public:
  explicit Shapes(uint32_t seed) : random_(seed) {}

  int64_t between(int64_t low, int64_t high) { return std::uniform_int_distribution<int64_t>(low, high)(random_); }
  // Mostly near the area, sometimes anywhere in the 32-bit range, sometimes at its ends.
  int coordinate() {
    switch (between(0, 9)) {
      case 0: return static_cast<int>(between(INT_MIN, INT_MAX));
      case 1: return between(0, 1) ? INT_MAX : INT_MIN + 1;
      case 2: return static_cast<int>(between(-3000, 3000));
      default: return static_cast<int>(between(-12, 44));
    }
  }
  Point point() { return Point{coordinate(), coordinate()}; }
  // An area that may hang over the surface's edges.
  Rect area() {
    const int left = static_cast<int>(between(-5, 20));
    const int top = static_cast<int>(between(-5, 20));
    return Rect{left, top, left + static_cast<int>(between(0, 24)), top + static_cast<int>(between(0, 24))};
  }

 private:
  std::mt19937 random_;
};

// The point moved by up to `reach` each way, kept inside the 32-bit range.
Point near(Shapes& shapes, Point p, int64_t reach) {
  auto moved = [&](int v) {
    return static_cast<int>(std::clamp<int64_t>(int64_t{v} + shapes.between(-reach, reach), INT_MIN, INT_MAX));
  };
  const int x = moved(p.x);
  return Point{x, moved(p.y)};
}

Rect normalisedRect(Point a, Point b) {
  return Rect{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

std::string where(const char* what, int shape, int x, int y) {
  return std::string(what) + " " + std::to_string(shape) + " at " + std::to_string(x) + "," + std::to_string(y);
}

// A shape painted straight onto `direct` against the same shape's coverage painted onto
// `covered`: the same pixels, and every covered pixel inside the rectangle said to be painted.
void expectPaintedAsCovered(const Surface& direct, const Surface& covered, const Coverage& outline,
                            const Coverage& inside, const Rect& painted, const char* what, int shape) {
  for (int y = 0; y < 20; y++) {
    for (int x = 0; x < 24; x++) {
      ASSERT_EQ(direct.pixel(x, y), covered.pixel(x, y)) << where(what, shape, x, y);
      if (outline.covers(x, y) || inside.covers(x, y))
        ASSERT_TRUE(painted.contains(x, y)) << where("changed", shape, x, y);
    }
  }
}

// Step i of the line lies at the major coordinate from + i and the minor one rounded from the
// slope, halves towards the upper or left pixel.
int64_t minorAt(int64_t i, int64_t major, int64_t minor, bool halvesUp) {
  return static_cast<int64_t>((Wide(2) * i * minor + major - (halvesUp ? 0 : 1)) / (Wide(2) * major));
}

bool lineCovers(Point from, Point to, PenDash dash, int64_t phase, bool withLast, int x, int y) {
  const int64_t dx = int64_t{to.x} - from.x;
  const int64_t dy = int64_t{to.y} - from.y;
  const int64_t adx = std::llabs(dx);
  const int64_t ady = std::llabs(dy);
  const int64_t count = std::max(adx, ady) + (withLast ? 1 : 0);
  if (count <= 0) return false;
  if (adx == 0 && ady == 0) return x == from.x && y == from.y && dashCovers(dash, phase);
  const bool alongX = adx >= ady;
  const int64_t i = alongX ? (int64_t{x} - from.x) * (dx < 0 ? -1 : 1) : (int64_t{y} - from.y) * (dy < 0 ? -1 : 1);
  if (i < 0 || i >= count) return false;
  const int64_t m = alongX ? minorAt(i, adx, ady, dy < 0) : minorAt(i, ady, adx, dx < 0);
  const int64_t expected = alongX ? from.y + (dy < 0 ? -m : m) : from.x + (dx < 0 ? -m : m);
  return (alongX ? y : x) == expected && dashCovers(dash, phase + i);
}

TEST(RasterReference, LinesCoverTheirStepsAndNothingElse) {
  Shapes shapes(20240611);
  const PenDash dashes[] = {PenDash::kSolid, PenDash::kDotted, PenDash::kDashed, PenDash::kAlternate};
  for (int shape = 0; shape < 3000; shape++) {
    const Point from = shapes.point();
    const Point to = shape % 7 == 0 ? from : shapes.point();
    const PenDash dash = dashes[shapes.between(0, 3)];
    const int64_t phase = shapes.between(0, 50);
    const bool withLast = shapes.between(0, 1) != 0;
    Coverage c(shapes.area());
    int64_t counted = phase;
    strokeLine(c, from, to, dash, counted, withLast);
    for (int y = c.area().top; y < c.area().bottom; y++) {
      for (int x = c.area().left; x < c.area().right; x++) {
        ASSERT_EQ(c.covers(x, y), lineCovers(from, to, dash, phase, withLast, x, y)) << where("line", shape, x, y);
      }
    }
  }
}

// The alternate rule at one pixel: the crossings of its row left of or at it, each rounded up,
// are odd in number (and pair with one further right).
bool polygonCovers(const std::vector<PointF>& points, int x, int y) {
  int atOrLeft = 0;
  int all = 0;
  for (size_t i = 0; i < points.size(); i++) {
    const PointF& p = points[i];
    const PointF& q = points[(i + 1) % points.size()];
    if (p.y == q.y || y < std::min(p.y, q.y) || y >= std::max(p.y, q.y)) continue;
    all++;
    if (std::ceil(p.x + (y - p.y) * (q.x - p.x) / (q.y - p.y)) <= x) atOrLeft++;
  }
  return atOrLeft % 2 == 1 && atOrLeft < all - all % 2 + 1;
}

TEST(RasterReference, PolygonsFollowTheAlternateRule) {
  Shapes shapes(777);
  for (int shape = 0; shape < 3000; shape++) {
    std::vector<PointF> points;
    const auto corners = shapes.between(3, 9);
    for (int64_t i = 0; i < corners; i++) {
      const Point p = shapes.point();
      points.push_back(PointF{double{1.0} * p.x, double{1.0} * p.y});
    }
    Coverage c(shapes.area());
    fillPolygon(c, points);
    for (int y = c.area().top; y < c.area().bottom; y++) {
      for (int x = c.area().left; x < c.area().right; x++) {
        ASSERT_EQ(c.covers(x, y), polygonCovers(points, x, y)) << where("polygon", shape, x, y);
      }
    }
  }
}

// A pixel of an ellipse: its centre inside the ellipse of the box's width and height, in doubled
// coordinates; the middle rows reach both sides, and every row holds its centre pixel or pair.
bool ellipseCovers(const Box& box, int64_t x, int64_t y) {
  if (box.isEmpty() || x < box.left || x >= box.right || y < box.top || y >= box.bottom) return false;
  const Wide w = box.right - box.left;
  const Wide h = box.bottom - box.top;
  const Wide dx = 2 * x + 1 - (box.left + box.right);
  const Wide dy = 2 * y + 1 - (box.top + box.bottom);
  if (dy >= -1 && dy <= 1) return true;
  if (dx >= -1 && dx <= 1) return true;
  return dx * dx * h * h + dy * dy * w * w <= w * w * h * h;
}

TEST(RasterReference, EllipsesCoverThePixelsWhoseCentresAreInside) {
  Shapes shapes(4242);
  for (int shape = 0; shape < 3000; shape++) {
    // Sizes up to the limit of the 64-bit rows and beyond it, placed so that the area sees an edge.
    const int64_t width = shape % 5 == 0 ? shapes.between(1, int64_t{1} << 20) : shapes.between(1, 60);
    const int64_t height = shape % 3 == 0 ? shapes.between(1, int64_t{1} << 20) : shapes.between(1, 60);
    const int64_t left = shapes.between(-width, 20);
    const int64_t top = shapes.between(-height, 20);
    const Box box{left, top, left + width, top + height};
    Coverage c(shapes.area());
    fillShape(c, EllipseShape(box));
    for (int y = c.area().top; y < c.area().bottom; y++) {
      for (int x = c.area().left; x < c.area().right; x++) {
        ASSERT_EQ(c.covers(x, y), ellipseCovers(box, x, y))
            << where("ellipse", shape, x, y) << " box " << width << "x" << height << " at " << left << "," << top;
      }
    }
  }
}

// The sector rule at one pixel, as the angle of its radial from the start radial.
bool sectorRule(Point centre, Point start, Point end, int x, int y) {
  constexpr double kTurn = 2 * std::numbers::pi;
  auto angle = [&](double px, double py) { return std::atan2(centre.y - py, px - centre.x); };
  auto normalised = [&](double a) {
    a = std::fmod(a, kTurn);
    return a < 0 ? a + kTurn : a;
  };
  const double from = angle(start.x, start.y);
  const double sweep = normalised(angle(end.x, end.y) - from);
  if (sweep == 0 || (x == centre.x && y == centre.y)) return true;
  return normalised(angle(x, y) - from) <= sweep;
}

TEST(RasterReference, SectorsKeepThePixelsOfTheirSweep) {
  Shapes shapes(99);
  for (int shape = 0; shape < 2000; shape++) {
    const Rect area{-30, -30, static_cast<int>(shapes.between(-20, 40)), static_cast<int>(shapes.between(-20, 40))};
    Coverage c(area);
    fillShape(c, RectShape(Box::of(area)));
    const Point centre =
        shape % 4 == 0 ? shapes.point()
                       : Point{static_cast<int>(shapes.between(-40, 40)), static_cast<int>(shapes.between(-40, 40))};
    const Point start = shapes.point();
    const Point end = shape % 9 == 0 ? start : shapes.point();
    keepSector(c, centre, start, end);
    for (int y = area.top; y < area.bottom; y++) {
      for (int x = area.left; x < area.right; x++) {
        ASSERT_EQ(c.covers(x, y), sectorRule(centre, start, end, x, y)) << where("sector", shape, x, y);
      }
    }
  }
}

// What a pixel becomes in each drawing mode, as the modes are defined.
Colour modeRule(int mode, Colour pen, Colour d) {
  switch (mode) {
    case 1: return d & pen;
    case 2: return d ^ pen;
    case 3: return kWhite;
    case 4: return ~pen & 0xFFFFFF;
    case 5: return d & ~pen & 0xFFFFFF;
    case 6: return ~(d ^ pen) & 0xFFFFFF;
    case 7: return kBlack;
    default: return pen;
  }
}

void fillWithNoise(Surface& surface, Shapes& shapes) {
  for (int y = 0; y < surface.height(); y++) {
    for (int x = 0; x < surface.width(); x++) surface.setPixel(x, y, static_cast<Colour>(shapes.between(0, 0xFFFFFF)));
  }
}

// Runs in any order, overlapping, some outside the area; the brush under a pen that is left out.
TEST(RasterReference, PaintingAppliesTheModeToEachCoveredPixelOnce) {
  Shapes shapes(31337);
  for (int shape = 0; shape < 1500; shape++) {
    Surface surface(24, 20);
    fillWithNoise(surface, shapes);
    Surface before(24, 20);
    for (int y = 0; y < 20; y++) {
      for (int x = 0; x < 24; x++) before.setPixel(x, y, surface.pixel(x, y));
    }
    const Rect area = intersect(shapes.area(), Rect{0, 0, 24, 20});
    Coverage brush(area);
    Coverage pen(area);
    for (int64_t i = shapes.between(0, 40); i > 0; i--) {
      Coverage& c = shapes.between(0, 2) == 0 ? pen : brush;
      const int64_t left = shapes.between(-10, 30);
      c.setSpan(shapes.between(-3, 23), Span{left, left + shapes.between(-2, 12)});
    }
    const int mode = static_cast<int>(shapes.between(0, 7));
    const int hatch = shape % 3 == 0 ? 0 : static_cast<int>(shapes.between(3, 8));
    const Colour colour = static_cast<Colour>(shapes.between(0, 0xFFFFFF));
    paintCoverage(surface, brush, colour, drawingModeOf(mode), hatch, &pen);
    for (int y = 0; y < 20; y++) {
      for (int x = 0; x < 24; x++) {
        const bool painted = brush.covers(x, y) && !pen.covers(x, y) && hatchCovers(hatch, x, y);
        const Colour expected = painted ? modeRule(mode, colour, before.pixel(x, y)) : before.pixel(x, y);
        ASSERT_EQ(surface.pixel(x, y), expected) << where("paint", shape, x, y);
      }
    }
  }
}

// The lines, rectangles and outlined shapes painted straight onto the surface against their
// coverage painted.
TEST(RasterReference, StraightPaintingMatchesPaintedCoverage) {
  Shapes shapes(5150);
  for (int shape = 0; shape < 2000; shape++) {
    Surface direct(24, 20);
    Surface covered(24, 20);
    fillWithNoise(direct, shapes);
    for (int y = 0; y < 20; y++) {
      for (int x = 0; x < 24; x++) covered.setPixel(x, y, direct.pixel(x, y));
    }
    const Rect area = intersect(shapes.area(), Rect{0, 0, 24, 20});
    const DrawingMode mode = drawingModeOf(static_cast<int>(shapes.between(0, 7)));
    const Colour colour = static_cast<Colour>(shapes.between(0, 0xFFFFFF));
    Rect painted;
    Coverage outline(area);
    Coverage inside(area);
    const Pen pen{false, 1, shape % 2 == 0 ? PenDash::kSolid : PenDash::kDotted, colour};
    // Rectangles (every fourth shape from 0), ellipses and rounded rectangles (from 2), lines (odd).
    const Brush brush{false, static_cast<int>(shapes.between(0, 1) ? 0 : shapes.between(3, 8)), colour ^ 0x5A5A5A};
    if (shape % 4 == 2) {
      const Rect rect = normalisedRect(shapes.point(), shapes.point());
      const Box box = Box::of(rect);
      const EllipseShape ellipse(box);
      const RoundRectShape rounded(box, shapes.between(0, 30), shapes.between(0, 30));
      const Shape& outlined = shape % 8 == 2 ? static_cast<const Shape&>(ellipse) : rounded;
      const bool withPen = shapes.between(0, 3) != 0;
      painted = paintOutlinedShape(direct, area, outlined, withPen ? &pen : nullptr, &brush, mode);
      fillShape(inside, outlined);
      if (withPen) outlineShape(outline, outlined);
      paintCoverage(covered, inside, brush.colour, mode, brush.hatch, &outline);
      paintCoverage(covered, outline, pen.colour, mode);
    } else if (shape % 2 == 0) {
      const Rect rect = normalisedRect(shapes.point(), shapes.point());
      painted = paintFramedRect(direct, area, rect, &pen, &brush, mode);
      fillShape(inside, RectShape(Box::of(rect)));
      outlineShape(outline, RectShape(Box::of(rect)));
      paintCoverage(covered, inside, brush.colour, mode, brush.hatch, &outline);
      paintCoverage(covered, outline, pen.colour, mode);
    } else {
      const Point from = shapes.point();
      const Point to = shapes.point();
      painted = paintLine(direct, area, from, to, pen.dash, colour, mode);
      int64_t phase = 0;
      strokeLine(outline, from, to, pen.dash, phase);
      paintCoverage(covered, outline, colour, mode);
    }
    for (int y = 0; y < 20; y++) {
      for (int x = 0; x < 24; x++) {
        ASSERT_EQ(direct.pixel(x, y), covered.pixel(x, y)) << where(shape % 2        ? "line"
                                                                    : shape % 4 == 2 ? "outlined shape"
                                                                                     : "rect",
                                                                    shape, x, y);
        if (direct.pixel(x, y) != covered.pixel(x, y) || outline.covers(x, y) || inside.covers(x, y)) {
          ASSERT_TRUE(painted.contains(x, y)) << where("changed", shape, x, y);
        }
      }
    }
  }
}

// Rectangles whose frame has the colour of their solid inside, and frames without an inside, of
// every width and height, the ones painted as one block, against their coverage painted.
TEST(RasterReference, RectanglesInOneColourOrWithoutAnInsideMatchPaintedCoverage) {
  Shapes shapes(2718);
  for (int shape = 0; shape < 2000; shape++) {
    Surface direct(24, 20);
    Surface covered(24, 20);
    fillWithNoise(direct, shapes);
    for (int y = 0; y < 20; y++) {
      for (int x = 0; x < 24; x++) covered.setPixel(x, y, direct.pixel(x, y));
    }
    const Rect area = intersect(shapes.area(), Rect{0, 0, 24, 20});
    const DrawingMode mode = drawingModeOf(static_cast<int>(shapes.between(0, 7)));
    const Colour colour = static_cast<Colour>(shapes.between(0, 0xFFFFFF));
    // Mostly small, so that frames one and two pixels across come up often.
    const Point corner{static_cast<int>(shapes.between(-4, 26)), static_cast<int>(shapes.between(-4, 22))};
    const Point other = shapes.between(0, 3) == 0 ? shapes.point()
                                                  : Point{corner.x + static_cast<int>(shapes.between(-4, 4)),
                                                          corner.y + static_cast<int>(shapes.between(-4, 4))};
    const Rect rect = normalisedRect(corner, other);
    const Pen pen{false, 1, PenDash::kSolid, colour};
    const Brush brush{false, shapes.between(0, 3) == 0 ? static_cast<int>(shapes.between(3, 8)) : 0, colour};
    const int tools = static_cast<int>(shapes.between(0, 2));  // 0 pen and brush, 1 brush alone, 2 pen alone
    const Rect painted =
        paintFramedRect(direct, area, rect, tools == 1 ? nullptr : &pen, tools == 2 ? nullptr : &brush, mode);
    Coverage outline(area);
    Coverage inside(area);
    if (tools != 1) outlineShape(outline, RectShape(Box::of(rect)));
    if (tools != 2) fillShape(inside, RectShape(Box::of(rect)));
    paintCoverage(covered, inside, brush.colour, mode, brush.hatch, &outline);
    paintCoverage(covered, outline, pen.colour, mode);
    ASSERT_NO_FATAL_FAILURE(expectPaintedAsCovered(direct, covered, outline, inside, painted, "rect", shape));
  }
}

// Polygons painted straight onto the surface in the modes that replace pixels, inside with or
// without a hatch, outline or none, against the inside painted without the outline's pixels and
// the outline painted over it, as for every other mode.
TEST(RasterReference, PolygonsPaintedStraightMatchPaintedCoverage) {
  Shapes shapes(4242);
  const DrawingMode replacing[] = {DrawingMode::kCopy, DrawingMode::kWhite, DrawingMode::kInvertedPen,
                                   DrawingMode::kBlack};
  for (int shape = 0; shape < 2000; shape++) {
    Surface direct(24, 20);
    Surface covered(24, 20);
    fillWithNoise(direct, shapes);
    for (int y = 0; y < 20; y++) {
      for (int x = 0; x < 24; x++) covered.setPixel(x, y, direct.pixel(x, y));
    }
    const Rect area = intersect(shapes.area(), Rect{0, 0, 24, 20});
    const DrawingMode mode = replacing[shapes.between(0, 3)];
    ASSERT_TRUE(replacesPixels(mode));
    const Colour colour = static_cast<Colour>(shapes.between(0, 0xFFFFFF));
    std::vector<PointF> corners;
    std::vector<Point> path;
    for (int64_t i = shapes.between(3, 7); i > 0; i--) {
      const Point p = shapes.between(0, 4) == 0
                          ? shapes.point()
                          : Point{static_cast<int>(shapes.between(-6, 30)), static_cast<int>(shapes.between(-6, 26))};
      corners.push_back(PointF{double{1.0} * p.x, double{1.0} * p.y});
      path.push_back(p);
    }
    path.push_back(path.front());
    const Pen pen{false, 1, PenDash::kSolid, colour};
    const Brush brush{false, shapes.between(0, 2) == 0 ? static_cast<int>(shapes.between(3, 8)) : 0, colour ^ 0x3C3C3C};
    const int tools = static_cast<int>(shapes.between(0, 2));  // 0 pen and brush, 1 brush alone, 2 pen alone
    const Rect painted =
        paintPolygon(direct, area, corners, path, tools == 1 ? nullptr : &pen, tools == 2 ? nullptr : &brush, mode);
    Coverage outline(area);
    Coverage inside(area);
    if (tools != 2) fillPolygon(inside, corners);
    int64_t phase = 0;
    for (size_t i = 0; tools != 1 && i + 1 < path.size(); i++)
      strokeLine(outline, path[i], path[i + 1], PenDash::kSolid, phase);
    paintCoverage(covered, inside, brush.colour, mode, brush.hatch, &outline);
    paintCoverage(covered, outline, pen.colour, mode);
    ASSERT_NO_FATAL_FAILURE(expectPaintedAsCovered(direct, covered, outline, inside, painted, "polygon", shape));
  }
  for (DrawingMode other : {DrawingMode::kAnd, DrawingMode::kXor, DrawingMode::kNotAnd, DrawingMode::kNotXor}) {
    EXPECT_FALSE(replacesPixels(other));
  }
}

// Solid lines painted straight onto the surface, a step at a time, against their coverage painted:
// the same pixels, and a painted rectangle that holds them all.
TEST(RasterReference, SolidLinesPaintedStraightMatchTheirCoverage) {
  Shapes shapes(1618);
  for (int shape = 0; shape < 3000; shape++) {
    Surface direct(24, 20);
    Surface covered(24, 20);
    fillWithNoise(direct, shapes);
    for (int y = 0; y < 20; y++) {
      for (int x = 0; x < 24; x++) covered.setPixel(x, y, direct.pixel(x, y));
    }
    const Rect area = intersect(shapes.area(), Rect{0, 0, 24, 20});
    const DrawingMode mode = drawingModeOf(static_cast<int>(shapes.between(0, 7)));
    const Colour colour = static_cast<Colour>(shapes.between(0, 0xFFFFFF));
    const Point from = shapes.point();
    const Point to = shapes.between(0, 2) == 0 ? shapes.point() : near(shapes, from, 30);
    const Rect painted = paintLine(direct, area, from, to, PenDash::kSolid, colour, mode);
    Coverage outline(area);
    int64_t phase = 0;
    strokeLine(outline, from, to, PenDash::kSolid, phase);
    paintCoverage(covered, outline, colour, mode);
    for (int y = 0; y < 20; y++) {
      for (int x = 0; x < 24; x++) {
        ASSERT_EQ(direct.pixel(x, y), covered.pixel(x, y)) << where("line", shape, x, y);
        if (outline.covers(x, y)) ASSERT_TRUE(painted.contains(x, y)) << where("changed", shape, x, y);
      }
    }
  }
}

// Ellipses and rounded rectangles whose outline has the colour of their solid inside, each row
// painted as one run, against their coverage painted.
TEST(RasterReference, OutlinedShapesInOneColourMatchPaintedCoverage) {
  Shapes shapes(1414);
  for (int shape = 0; shape < 2000; shape++) {
    Surface direct(24, 20);
    Surface covered(24, 20);
    fillWithNoise(direct, shapes);
    for (int y = 0; y < 20; y++) {
      for (int x = 0; x < 24; x++) covered.setPixel(x, y, direct.pixel(x, y));
    }
    const Rect area = intersect(shapes.area(), Rect{0, 0, 24, 20});
    const DrawingMode mode = drawingModeOf(static_cast<int>(shapes.between(0, 7)));
    const Colour colour = static_cast<Colour>(shapes.between(0, 0xFFFFFF));
    const Box box = Box::of(normalisedRect(shapes.point(), shapes.point()));
    const EllipseShape ellipse(box);
    const RoundRectShape rounded(box, shapes.between(0, 30), shapes.between(0, 30));
    const Shape& outlined = shape % 2 == 0 ? static_cast<const Shape&>(ellipse) : rounded;
    const Pen pen{false, 1, PenDash::kSolid, colour};
    const Brush brush{false, 0, colour};
    const Rect painted = paintOutlinedShape(direct, area, outlined, &pen, &brush, mode);
    Coverage outline(area);
    Coverage inside(area);
    fillShape(inside, outlined);
    outlineShape(outline, outlined);
    paintCoverage(covered, inside, brush.colour, mode, brush.hatch, &outline);
    paintCoverage(covered, outline, pen.colour, mode);
    ASSERT_NO_FATAL_FAILURE(expectPaintedAsCovered(direct, covered, outline, inside, painted, "outlined shape", shape));
  }
}

// An ellipse's rows found together, each search starting from the row before's, are the rows
// found one by one: boxes of every size from a pixel to the whole range, with rows above, across
// and below them.
TEST(RasterReference, EllipseRowsFoundTogetherAreTheRowsFoundOneByOne) {
  Shapes shapes(8128);
  for (int shape = 0; shape < 3000; shape++) {
    const Point corner = shape % 3 == 0 ? shapes.point()
                                        : Point{static_cast<int>(shapes.between(-200, 200)),
                                                static_cast<int>(shapes.between(-200, 200))};
    const Point other = shape % 5 == 0 ? shapes.point() : near(shapes, corner, 300);
    const Box box = Box::of(normalisedRect(corner, other));
    const EllipseShape ellipse(box);
    const int64_t first = std::max<int64_t>(box.top - shapes.between(0, 3), INT_MIN);
    const int64_t end =
        std::min<int64_t>(box.top + std::min<int64_t>(box.bottom - box.top, 700) + shapes.between(0, 3), INT_MAX);
    std::vector<Span> rows;
    ellipse.appendRows(first, end, rows);
    ASSERT_EQ(rows.size(), static_cast<size_t>(std::max<int64_t>(end - first, 0)));
    for (int64_t y = first; y < end; y++) {
      const Span one = ellipse.row(y);
      const Span together = rows[static_cast<size_t>(y - first)];
      ASSERT_EQ(together.left, one.left) << "ellipse " << shape << " row " << y;
      ASSERT_EQ(together.right, one.right) << "ellipse " << shape << " row " << y;
    }
  }
}

}  // namespace
}  // namespace korvel

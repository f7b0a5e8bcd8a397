// Lines, polygons and the sectors of arcs and pies.
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>

#include "toolkit/raster.h"

namespace korvel {

namespace {
using Wide = __int128;

// round(numerator / denominator) for numerator >= 0 and denominator > 0, halves rounded up or down.
int64_t roundedQuotient(Wide numerator, int64_t denominator, bool halvesUp) {
  if (denominator == 0) return 0;
  return static_cast<int64_t>((2 * numerator + denominator - (halvesUp ? 0 : 1)) / (Wide(2) * denominator));
}

// The first i in [low, high) for which `holds` is true, `holds` being false and then true; high when
// it never holds.
int64_t firstHolding(int64_t low, int64_t high, const std::function<bool(int64_t)>& holds) {
  while (low < high) {
    const int64_t middle = low + (high - low) / 2;
    if (holds(middle)) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  return low;
}

struct StepRange {
  int64_t first = 0;
  int64_t end = 0;  // exclusive
};

// The steps in [range) at which a coordinate that moves monotonically with the step, in direction
// `sign`, lies in [low, high).
StepRange stepsWithin(StepRange range, int sign, int64_t low, int64_t high,
                      const std::function<int64_t(int64_t)>& coordinate) {
  if (sign >= 0) {
    return StepRange{firstHolding(range.first, range.end, [&](int64_t i) { return coordinate(i) >= low; }),
                     firstHolding(range.first, range.end, [&](int64_t i) { return coordinate(i) >= high; })};
  }
  return StepRange{firstHolding(range.first, range.end, [&](int64_t i) { return coordinate(i) < high; }),
                   firstHolding(range.first, range.end, [&](int64_t i) { return coordinate(i) < low; })};
}

int sign(int64_t v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

double normalisedAngle(double angle) {
  constexpr double kTurn = 2 * std::numbers::pi;
  angle = std::fmod(angle, kTurn);
  return angle < 0 ? angle + kTurn : angle;
}
}  // namespace

bool dashCovers(PenDash dash, int64_t step) {
  switch (dash) {
    case PenDash::kSolid: return true;
    case PenDash::kDotted: return step % 6 < 3;
    case PenDash::kDashed: return step % 24 < 18;
    case PenDash::kAlternate: return step % 2 == 0;
  }
  return true;
}

void strokeLine(Coverage& coverage, Point from, Point to, PenDash dash, int64_t& phase, bool withLast) {
  const int64_t dx = int64_t{to.x} - from.x;
  const int64_t dy = int64_t{to.y} - from.y;
  const int64_t adx = std::abs(dx);
  const int64_t ady = std::abs(dy);
  const int64_t steps = std::max(adx, ady);
  const int64_t start = phase;
  phase += steps;
  const int64_t count = withLast ? steps + 1 : steps;
  if (count <= 0) return;

  // Bresenham's pixels in closed form: the minor coordinate of step i is the major step scaled and
  // rounded, so that the visible part of a long line can be found without walking the rest.
  // A pixel half way between two rows (or columns) goes to the upper (or left) one, whichever way
  // the line runs, so that a line and its reverse cover the same pixels.
  const bool alongX = adx >= ady;
  auto x = [&](int64_t i) {
    return from.x + sign(dx) * (alongX ? i : roundedQuotient(Wide(i) * adx, ady, dx < 0));
  };
  auto y = [&](int64_t i) {
    return from.y + sign(dy) * (alongX ? roundedQuotient(Wide(i) * ady, adx, dy < 0) : i);
  };
  const Rect& area = coverage.area();
  StepRange range{0, count};
  range = stepsWithin(range, sign(dx), area.left, area.right, x);
  if (range.first >= range.end) return;
  range = stepsWithin(range, sign(dy), area.top, area.bottom, y);
  for (int64_t i = range.first; i < range.end; i++) {
    if (dashCovers(dash, start + i)) coverage.set(x(i), y(i));
  }
}

void strokeWideLine(Coverage& coverage, Point from, Point to, int width) {
  const int64_t before = width / 2;
  for (const Point& end : {from, to}) {
    const Box cap{end.x - before, end.y - before, end.x - before + width, end.y - before + width};
    fillShape(coverage, EllipseShape(cap));
  }
  const double dx = double{1.0} * to.x - from.x;
  const double dy = double{1.0} * to.y - from.y;
  const double length = std::hypot(dx, dy);
  if (length == 0) return;
  const double nx = -dy / length * width / 2;
  const double ny = dx / length * width / 2;
  const PointF band[] = {{from.x + nx, from.y + ny}, {to.x + nx, to.y + ny}, {to.x - nx, to.y - ny},
                         {from.x - nx, from.y - ny}};
  fillPolygon(coverage, band);
}

void fillPolygon(Coverage& coverage, std::span<const PointF> points) {
  if (points.size() < 3) return;
  const Rect& area = coverage.area();
  double top = std::numeric_limits<double>::infinity();
  double bottom = -top;
  for (const PointF& p : points) {
    top = std::min(top, p.y);
    bottom = std::max(bottom, p.y);
  }
  const auto firstRow = static_cast<int>(std::max<double>(area.top, std::ceil(top)));
  const auto endRow = static_cast<int>(std::min<double>(area.bottom, std::ceil(bottom)));
  std::vector<double> crossings;
  for (int y = firstRow; y < endRow; y++) {
    crossings.clear();
    for (size_t i = 0; i < points.size(); i++) {
      const PointF& p = points[i];
      const PointF& q = points[(i + 1) % points.size()];
      if (p.y == q.y || y < std::min(p.y, q.y) || y >= std::max(p.y, q.y)) continue;
      crossings.push_back(p.x + (y - p.y) * (q.x - p.x) / (q.y - p.y));
    }
    std::sort(crossings.begin(), crossings.end());
    for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
      const double left = std::clamp<double>(std::ceil(crossings[i]), area.left, area.right);
      const double right = std::clamp<double>(std::ceil(crossings[i + 1]), area.left, area.right);
      coverage.setSpan(y, Span{static_cast<int64_t>(left), static_cast<int64_t>(right)});
    }
  }
}

namespace {
// Doubled coordinates of the ellipse's centre, in the pixel grid where pixel x is the point x.
int64_t doubledCentreX(const Box& box) { return box.left + box.right - 1; }
int64_t doubledCentreY(const Box& box) { return box.top + box.bottom - 1; }

// Counter-clockwise on the screen, whose vertical axis points down.
double radialAngle(Point centre, double x, double y) { return std::atan2(centre.y - y, x - centre.x); }

int clampToInt(double v) {
  return static_cast<int>(std::clamp<double>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
}  // namespace

void keepSector(Coverage& coverage, Point centre, Point start, Point end) {
  const double from = radialAngle(centre, start.x, start.y);
  const double sweep = normalisedAngle(radialAngle(centre, end.x, end.y) - from);
  if (sweep == 0) return;
  const Rect area = coverage.bounds();
  for (int y = area.top; y < area.bottom; y++) {
    for (int x = area.left; x < area.right; x++) {
      if (Point{x, y} == centre) continue;
      if (normalisedAngle(radialAngle(centre, x, y) - from) > sweep) coverage.clear(x, y);
    }
  }
}

Point ellipseCentre(const Box& box) {
  auto half = [](int64_t doubled) { return clampToInt(std::floor(static_cast<double>(doubled) / 2)); };
  return Point{half(doubledCentreX(box)), half(doubledCentreY(box))};
}

Point ellipsePointTowards(const Box& box, Point towards) {
  const double cx = static_cast<double>(doubledCentreX(box)) / 2;
  const double cy = static_cast<double>(doubledCentreY(box)) / 2;
  const double a = static_cast<double>(box.right - box.left - 1) / 2;
  const double b = static_cast<double>(box.bottom - box.top - 1) / 2;
  const double dx = towards.x - cx;
  const double dy = towards.y - cy;
  if (a <= 0 || b <= 0 || (dx == 0 && dy == 0)) return ellipseCentre(box);
  const double t = 1 / std::hypot(dx / a, dy / b);
  return Point{clampToInt(std::round(cx + t * dx)), clampToInt(std::round(cy + t * dy))};
}

}  // namespace korvel

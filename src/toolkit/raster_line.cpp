// Lines, polygons and the sectors of arcs and pies.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "toolkit/raster.h"
#include "toolkit/raster_ops.h"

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
template <typename Holds>
int64_t firstHolding(int64_t low, int64_t high, Holds&& holds) {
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
template <typename Coordinate>
StepRange stepsWithin(StepRange range, int sign, int64_t low, int64_t high, Coordinate&& coordinate) {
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

// Bresenham's pixels in closed form: the minor coordinate of step i is the major step scaled and
// rounded, so that the visible part of a long line can be found without walking the rest.
// A pixel half way between two rows (or columns) goes to the upper (or left) one, whichever way
// the line runs, so that a line and its reverse cover the same pixels. The visible steps are then
// walked with the rounding carried from step to step.
struct LineWalk {
  int64_t first = 0;  // the visible steps, first to end - 1
  int64_t end = 0;
  int64_t start = 0;  // the dash phase at step 0
  bool alongX = true;
  int majorSign = 0;
  int minorSign = 0;
  int64_t twiceMinor = 0;  // what the remainder grows by a step
  int64_t d = 1;           // and where it carries into the minor coordinate
  int64_t remainder = 0;
  Point at;  // the pixel of step `first`
};

// The walk of the line's visible steps; no steps when nothing of it is visible. `phase` moves on
// by the line's steps.
LineWalk lineWalk(const Rect& area, Point from, Point to, int64_t& phase, bool withLast) {
  LineWalk walk;
  const int64_t dx = int64_t{to.x} - from.x;
  const int64_t dy = int64_t{to.y} - from.y;
  const int64_t adx = std::abs(dx);
  const int64_t ady = std::abs(dy);
  const int64_t steps = std::max(adx, ady);
  walk.start = phase;
  phase += steps;
  const int64_t count = withLast ? steps + 1 : steps;
  if (count <= 0 || area.isEmpty()) return walk;

  walk.alongX = adx >= ady;
  const bool alongX = walk.alongX;
  const int64_t major = alongX ? adx : ady;
  const int64_t minor = alongX ? ady : adx;
  const bool halvesUp = alongX ? dy < 0 : dx < 0;
  walk.majorSign = sign(alongX ? dx : dy);
  walk.minorSign = sign(alongX ? dy : dx);
  auto x = [&](int64_t i) { return from.x + sign(dx) * (alongX ? i : roundedQuotient(Wide(i) * adx, ady, dx < 0)); };
  auto y = [&](int64_t i) { return from.y + sign(dy) * (alongX ? roundedQuotient(Wide(i) * ady, adx, dy < 0) : i); };
  StepRange range{0, count};
  const bool inside = std::min<int64_t>(from.x, to.x) >= area.left && std::max<int64_t>(from.x, to.x) < area.right &&
                      std::min<int64_t>(from.y, to.y) >= area.top && std::max<int64_t>(from.y, to.y) < area.bottom;
  if (!inside) {
    range = stepsWithin(range, sign(dx), area.left, area.right, x);
    if (range.first >= range.end) return walk;
    range = stepsWithin(range, sign(dy), area.top, area.bottom, y);
    if (range.first >= range.end) return walk;
  }

  // The minor offset of step i is floor(n(i) / d) with n(i) = 2·i·minor + major - (halves up ? 0 :
  // 1) and d = 2·major; n grows by 2·minor a step, and the remainder carries it.
  // A line of no length (drawn with its last pixel) is its first pixel.
  walk.d = std::max<int64_t>(2 * major, 1);
  walk.twiceMinor = 2 * minor;
  const Wide n = major == 0 ? 0 : Wide(2) * range.first * minor + major - (halvesUp ? 0 : 1);
  const auto quotient = static_cast<int64_t>(n / walk.d);
  walk.remainder = static_cast<int64_t>(n % walk.d);
  const int64_t majorAt = (alongX ? from.x : from.y) + walk.majorSign * range.first;
  const int64_t minorAt = (alongX ? from.y : from.x) + walk.minorSign * quotient;
  walk.at = alongX ? Point{static_cast<int>(majorAt), static_cast<int>(minorAt)}
                   : Point{static_cast<int>(minorAt), static_cast<int>(majorAt)};
  walk.first = range.first;
  walk.end = range.end;
  return walk;
}

// `pixel(x, y)` gets each pixel of the line that the dash pattern draws.
template <typename Pixel>
void walkLine(const Rect& area, Point from, Point to, PenDash dash, int64_t& phase, bool withLast, Pixel&& pixel) {
  LineWalk walk = lineWalk(area, from, to, phase, withLast);
  int x = walk.at.x;
  int y = walk.at.y;
  const int majorX = walk.alongX ? walk.majorSign : 0;
  const int majorY = walk.alongX ? 0 : walk.majorSign;
  const int minorX = walk.alongX ? 0 : walk.minorSign;
  const int minorY = walk.alongX ? walk.minorSign : 0;
  const bool solid = dash == PenDash::kSolid;
  for (int64_t i = walk.first; i < walk.end; i++) {
    if (solid || dashCovers(dash, walk.start + i)) pixel(x, y);
    x += majorX;
    y += majorY;
    walk.remainder += walk.twiceMinor;
    if (walk.remainder >= walk.d) {
      walk.remainder -= walk.d;
      x += minorX;
      y += minorY;
    }
  }
}

// Collects a line's pixels as runs: the pixels of a shallow line come a row at a time.
class RunCollector {
 public:
  explicit RunCollector(Coverage& coverage) : coverage_(coverage) {}
  ~RunCollector() { flush(); }
  RunCollector(const RunCollector&) = delete;
  RunCollector& operator=(const RunCollector&) = delete;

  void operator()(int x, int y) {
    if (open_ && y == y_ && x == right_) {
      right_++;
    } else if (open_ && y == y_ && x == left_ - 1) {
      left_--;
    } else {
      flush();
      open_ = true;
      y_ = y;
      left_ = x;
      right_ = x + 1;
    }
  }

 private:
  void flush() {
    if (open_) coverage_.addRun(y_, left_, right_);
    open_ = false;
  }

  Coverage& coverage_;
  bool open_ = false;
  int y_ = 0;
  int left_ = 0;
  int right_ = 0;
};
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
  RunCollector runs(coverage);
  walkLine(coverage.area(), from, to, dash, phase, withLast, runs);
}

namespace {
// The visible steps of a solid line through the surface's words, a pointer moved a step at a
// time. Returns the last pixel painted.
template <typename Op>
Point paintSolidSteps(uint32_t* bits, ptrdiff_t stride, LineWalk walk, Op op) {
  const ptrdiff_t majorStep = walk.alongX ? walk.majorSign : walk.majorSign * stride;
  const ptrdiff_t minorStep = walk.alongX ? walk.minorSign * stride : walk.minorSign;
  uint32_t* word = bits + static_cast<ptrdiff_t>(walk.at.y) * stride + walk.at.x;
  int64_t minorSteps = 0;
  for (int64_t i = walk.first; i < walk.end; i++) {
    *word = op(*word);
    word += majorStep;
    walk.remainder += walk.twiceMinor;
    if (walk.remainder >= walk.d) {
      walk.remainder -= walk.d;
      word += minorStep;
      minorSteps++;
    }
  }
  // The last step's pixel, before the walk moved on from it.
  if (walk.remainder < walk.twiceMinor) minorSteps--;
  const auto majorMoved = static_cast<int>(walk.majorSign * (walk.end - 1 - walk.first));
  const auto minorMoved = static_cast<int>(walk.minorSign * minorSteps);
  return walk.alongX ? Point{walk.at.x + majorMoved, walk.at.y + minorMoved}
                     : Point{walk.at.x + minorMoved, walk.at.y + majorMoved};
}
}  // namespace

Rect paintLine(Surface& surface, const Rect& area, Point from, Point to, PenDash dash, Colour colour,
               DrawingMode mode) {
  const Rect visible = intersect(area, Rect{0, 0, surface.width(), surface.height()});
  uint32_t* bits = surface.bits();
  const ptrdiff_t stride = surface.stride();
  bool any = false;
  Point first;
  Point last;
  int64_t phase = 0;
  if (dash == PenDash::kSolid) {
    const LineWalk walk = lineWalk(visible, from, to, phase, false);
    if (walk.first >= walk.end) return Rect{};
    raster::withModeOperation(mode, colour, [&](auto op) { last = paintSolidSteps(bits, stride, walk, op); });
    any = true;
    first = walk.at;
  } else {
    raster::withModeOperation(mode, colour, [&](auto op) {
      walkLine(visible, from, to, dash, phase, false, [&](int x, int y) {
        uint32_t& word = bits[y * stride + x];
        word = op(word);
        if (!any) first = Point{x, y};
        any = true;
        last = Point{x, y};
      });
    });
  }
  if (!any) return Rect{};
  // A line's pixels move monotonically in both directions: its first and last span the rest.
  return Rect{std::min(first.x, last.x), std::min(first.y, last.y), std::max(first.x, last.x) + 1,
              std::max(first.y, last.y) + 1};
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
  const PointF band[] = {
      {from.x + nx, from.y + ny}, {to.x + nx, to.y + ny}, {to.x - nx, to.y - ny}, {from.x - nx, from.y - ny}};
  fillPolygon(coverage, band);
}

namespace {
// An edge of a polygon that crosses rows: from point p to the next point q, as the polygon lists
// them, crossing the rows first to end - 1.
struct Edge {
  PointF p;
  PointF q;
  int64_t first;
  int64_t end;
};

// The rows of a coverage an edge crosses: y with min(p.y, q.y) <= y < max(p.y, q.y), clamped.
int64_t firstRowAtOrAbove(double y, const Rect& area) {
  return static_cast<int64_t>(std::clamp<double>(std::ceil(y), area.top, area.bottom));
}
}  // namespace

void forEachPolygonRun(const Rect& area, std::span<const PointF> points, const PolygonRun& run) {
  if (points.size() < 3 || area.isEmpty()) return;
  std::vector<Edge> edges;
  for (size_t i = 0; i < points.size(); i++) {
    const PointF& p = points[i];
    const PointF& q = points[(i + 1) % points.size()];
    if (p.y == q.y) continue;
    const int64_t first = firstRowAtOrAbove(std::min(p.y, q.y), area);
    const int64_t end = firstRowAtOrAbove(std::max(p.y, q.y), area);
    if (first < end) edges.push_back(Edge{p, q, first, end});
  }
  // An active edge list: each row looks only at the edges that cross it.
  std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.first < b.first; });
  std::vector<const Edge*> active;
  std::vector<double> crossings;
  size_t next = 0;
  for (int64_t y = area.top; y < area.bottom; y++) {
    if (active.empty() && next < edges.size()) y = std::max(y, edges[next].first);
    if (active.empty() && next >= edges.size()) break;
    while (next < edges.size() && edges[next].first <= y) active.push_back(&edges[next++]);
    std::erase_if(active, [&](const Edge* e) { return e->end <= y; });
    crossings.clear();
    for (const Edge* e : active) {
      const PointF& p = e->p;
      const PointF& q = e->q;
      crossings.push_back(p.x + (static_cast<double>(y) - p.y) * (q.x - p.x) / (q.y - p.y));
    }
    // A row crosses few edges: sorted by insertion.
    for (size_t i = 1; i < crossings.size(); i++) {
      const double c = crossings[i];
      size_t j = i;
      for (; j > 0 && crossings[j - 1] > c; j--) crossings[j] = crossings[j - 1];
      crossings[j] = c;
    }
    for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
      const double left = std::clamp<double>(std::ceil(crossings[i]), area.left, area.right);
      const double right = std::clamp<double>(std::ceil(crossings[i + 1]), area.left, area.right);
      if (left < right) run(static_cast<int>(y), static_cast<int>(left), static_cast<int>(right));
    }
  }
}

void fillPolygon(Coverage& coverage, std::span<const PointF> points) {
  forEachPolygonRun(coverage.area(), points, [&](int y, int left, int right) { coverage.addRun(y, left, right); });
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

constexpr double kTurn = 2 * std::numbers::pi;

// The sweep of a sector: where it starts and how far it turns counter-clockwise.
struct Sweep {
  double from;
  double sweep;
};

Sweep sweepOf(Point centre, Point start, Point end) {
  const double from = radialAngle(centre, start.x, start.y);
  return Sweep{from, normalisedAngle(radialAngle(centre, end.x, end.y) - from)};
}

// The kept part of the pixels left <= x < right of row y, all on one side of the centre's column.
// On such a piece the radial angle t(x) = angle(x) - from moves one way only (down the row above
// the centre, up the row below, not at all on the centre's row). A pixel is kept when t, brought
// into [0, 2π), is at most the sweep, which is, with |t| <= 2π: t < 0 and t + 2π <= sweep, or
// 0 <= t <= sweep, or |t| = 2π. Each of those tests holds on a prefix or a suffix of the piece in
// the order of t, so the kept pixels are found by searching for where each test changes.
void keptOnPiece(Point centre, const Sweep& s, int y, int left, int right, std::vector<RowSpan>& kept) {
  if (left >= right) return;
  const int sideOfCentre = y < centre.y ? -1 : (y > centre.y ? 1 : 0);
  // Index k walks the piece in the order in which t grows.
  auto xAt = [&](int64_t k) { return sideOfCentre < 0 ? right - 1 - k : left + k; };
  auto t = [&](int64_t k) { return radialAngle(centre, static_cast<double>(xAt(k)), y) - s.from; };
  const int64_t length = right - left;
  const int64_t nonNegative = firstHolding(0, length, [&](int64_t k) { return t(k) >= 0; });
  const int64_t pastWrapped = firstHolding(0, length, [&](int64_t k) { return !(t(k) + kTurn <= s.sweep); });
  const int64_t pastSweep = firstHolding(0, length, [&](int64_t k) { return !(t(k) <= s.sweep); });
  const int64_t fullTurn = firstHolding(0, length, [&](int64_t k) { return t(k) >= kTurn; });
  struct Steps {
    int64_t first, end;
  };
  const Steps parts[] = {
      {0, std::min(nonNegative, pastWrapped)}, {nonNegative, std::max(nonNegative, pastSweep)}, {fullTurn, length}};
  for (const Steps& part : parts) {
    if (part.first >= part.end) continue;
    const int64_t a = xAt(part.first);
    const int64_t b = xAt(part.end - 1);
    kept.push_back(RowSpan{y, static_cast<int>(std::min(a, b)), static_cast<int>(std::max(a, b)) + 1});
  }
}

// The kept part of a run, in order and merged.
void keptOfRun(Point centre, const Sweep& s, const RowSpan& run, std::vector<RowSpan>& kept) {
  std::vector<RowSpan> pieces;
  // The pieces left of the centre's column, on it and right of it.
  const int middle = std::clamp(centre.x, run.left, run.right);
  keptOnPiece(centre, s, run.y, run.left, middle, pieces);
  if (centre.x >= run.left && centre.x < run.right) {
    const bool keep = run.y == centre.y || normalisedAngle(radialAngle(centre, centre.x, run.y) - s.from) <= s.sweep;
    if (keep) pieces.push_back(RowSpan{run.y, centre.x, centre.x + 1});
  }
  if (run.right > centre.x) keptOnPiece(centre, s, run.y, std::max(run.left, centre.x + 1), run.right, pieces);
  std::sort(pieces.begin(), pieces.end(), [](const RowSpan& a, const RowSpan& b) { return a.left < b.left; });
  for (const RowSpan& piece : pieces) {
    if (!kept.empty() && kept.back().y == piece.y && piece.left <= kept.back().right) {
      kept.back().right = std::max(kept.back().right, piece.right);
    } else {
      kept.push_back(piece);
    }
  }
}
}  // namespace

bool sectorKeeps(Point centre, Point start, Point end, int x, int y) {
  const Sweep s = sweepOf(centre, start, end);
  if (s.sweep == 0 || Point{x, y} == centre) return true;
  return normalisedAngle(radialAngle(centre, x, y) - s.from) <= s.sweep;
}

void keepSector(Coverage& coverage, Point centre, Point start, Point end) {
  const Sweep s = sweepOf(centre, start, end);
  if (s.sweep == 0) return;
  std::vector<RowSpan> kept;
  for (const RowSpan& run : coverage.spans()) keptOfRun(centre, s, run, kept);
  coverage.replaceSpans(std::move(kept));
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

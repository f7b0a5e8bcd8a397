#include "toolkit/raster.h"

#include <algorithm>
#include <cmath>

namespace korvel {

namespace {
using Wide = __int128;

int64_t clampToRange(int64_t value, int64_t low, int64_t high) { return std::max(low, std::min(value, high)); }

struct SpanOrder {
  bool operator()(const RowSpan& a, const RowSpan& b) const { return a.y != b.y ? a.y < b.y : a.left < b.left; }
};

// Sorts runs of the rows top to bottom - 1 by row, counting each row's runs first, then each
// row's few runs by column: in time linear in the runs and rows.
void sortByRows(std::vector<RowSpan>& spans, int top, int bottom) {
  std::vector<uint32_t> starts(static_cast<size_t>(bottom - top) + 1, 0);
  for (const RowSpan& s : spans) starts[static_cast<size_t>(s.y - top) + 1]++;
  for (size_t i = 1; i < starts.size(); i++) starts[i] += starts[i - 1];
  std::vector<RowSpan> sorted(spans.size());
  std::vector<uint32_t> next(starts.begin(), starts.end() - 1);
  for (const RowSpan& s : spans) sorted[next[static_cast<size_t>(s.y - top)]++] = s;
  for (size_t row = 0; row + 1 < starts.size(); row++) {
    if (starts[row + 1] - starts[row] > 1) {
      std::sort(sorted.begin() + starts[row], sorted.begin() + starts[row + 1], SpanOrder{});
    }
  }
  spans = std::move(sorted);
}
}  // namespace

Coverage::Coverage(const Rect& area) : area_(area) {
  if (area_.isEmpty()) area_ = Rect{};
}

void Coverage::setSpan(int64_t y, Span span) {
  if (y < area_.top || y >= area_.bottom) return;
  const int left = static_cast<int>(clampToRange(span.left, area_.left, area_.right));
  const int right = static_cast<int>(clampToRange(span.right, area_.left, area_.right));
  if (right <= left) return;
  addRun(static_cast<int>(y), left, right);
}

void Coverage::addRun(int y, int left, int right) {
  if (bounds_.isEmpty()) {
    bounds_ = Rect{left, y, right, y + 1};
  } else {
    bounds_ = Rect{std::min(bounds_.left, left), std::min(bounds_.top, y), std::max(bounds_.right, right),
                   std::max(bounds_.bottom, y + 1)};
  }
  // Runs that come in order, as most primitives make them, stay merged as they come.
  if (normalised_ && !spans_.empty()) {
    RowSpan& last = spans_.back();
    if (y == last.y && left >= last.left && left <= last.right) {
      last.right = std::max(last.right, right);
      return;
    }
    if (y < last.y || (y == last.y && left < last.left)) normalised_ = false;
  }
  spans_.push_back(RowSpan{y, left, right});
}

void Coverage::normalise() const {
  if (normalised_) return;
  if (!std::is_sorted(spans_.begin(), spans_.end(), SpanOrder{})) {
    // A line drawn upwards gives its rows from the bottom.
    if (std::is_sorted(spans_.rbegin(), spans_.rend(), SpanOrder{})) {
      std::reverse(spans_.begin(), spans_.end());
    } else {
      sortByRows(spans_, area_.top, area_.bottom);
    }
  }
  size_t kept = 0;
  for (const RowSpan& s : spans_) {
    if (kept > 0 && spans_[kept - 1].y == s.y && s.left <= spans_[kept - 1].right) {
      spans_[kept - 1].right = std::max(spans_[kept - 1].right, s.right);
    } else {
      spans_[kept++] = s;
    }
  }
  spans_.resize(kept);
  normalised_ = true;
}

std::span<const RowSpan> Coverage::spans() const {
  normalise();
  return spans_;
}

void Coverage::replaceSpans(std::vector<RowSpan> runs) {
  spans_ = std::move(runs);
  normalised_ = true;
}

namespace {
// The run holding (x, y), or the end.
std::vector<RowSpan>::iterator runAt(std::vector<RowSpan>& spans, int x, int y) {
  auto found = std::partition_point(spans.begin(), spans.end(),
                                    [&](const RowSpan& s) { return s.y < y || (s.y == y && s.right <= x); });
  if (found == spans.end() || found->y != y || found->left > x) return spans.end();
  return found;
}
}  // namespace

bool Coverage::covers(int x, int y) const {
  normalise();
  return runAt(spans_, x, y) != spans_.end();
}

void Coverage::clear(int x, int y) {
  normalise();
  auto run = runAt(spans_, x, y);
  if (run == spans_.end()) return;
  if (run->left == x && run->right == x + 1) {
    spans_.erase(run);
  } else if (run->left == x) {
    run->left++;
  } else if (run->right == x + 1) {
    run->right--;
  } else {
    const RowSpan rest{y, x + 1, run->right};
    run->right = x;
    spans_.insert(run + 1, rest);
  }
}

Span RectShape::row(int64_t y) const {
  if (box_.isEmpty() || y < box_.top || y >= box_.bottom) return {};
  return Span{box_.left, box_.right};
}

namespace {
// The largest m with m * m * d <= n, for n >= 0 and d > 0, exactly.
int64_t largestSquareWithin(Wide n, Wide d) {
  auto m = static_cast<int64_t>(std::sqrt(static_cast<long double>(n) / static_cast<long double>(d)));
  while (m > 0 && Wide(m) * m * d > n) m--;
  while (Wide(m + 1) * (m + 1) * d <= n) m++;
  return m;
}

// The same for the ellipses that fit a screen, in 64-bit arithmetic: n and m * m * d stay below
// 2^61 when the box is at most 2^15 on each side.
int64_t largestSquareWithinSmall(int64_t n, int64_t d) {
  auto m = static_cast<int64_t>(std::sqrt(static_cast<double>(n) / static_cast<double>(d)));
  while (m > 0 && m * m * d > n) m--;
  while ((m + 1) * (m + 1) * d <= n) m++;
  return m;
}
}  // namespace

namespace {
constexpr int64_t kSmallEllipseLimit = int64_t{1} << 15;
constexpr int64_t kExactEllipseLimit = int64_t{1} << 30;
}  // namespace

void Shape::appendRows(int64_t first, int64_t end, std::vector<Span>& rows) const {
  for (int64_t y = first; y < end; y++) rows.push_back(row(y));
}

Span EllipseShape::row(int64_t y) const {
  if (box_.isEmpty() || y < box_.top || y >= box_.bottom) return {};
  const int64_t width = box_.right - box_.left;
  const int64_t height = box_.bottom - box_.top;
  // In doubled coordinates the pixel centres relative to the ellipse's centre are dx = 2x + 1 -
  // (left + right) and dy likewise; a pixel is inside when dx² h² + dy² w² <= w² h². Across a row
  // dx keeps the parity of width + 1, so the widest dx is the largest such value.
  const int64_t dy = 2 * y + 1 - (box_.top + box_.bottom);
  int64_t m = 0;
  if (width <= kSmallEllipseLimit && height <= kSmallEllipseLimit) {
    m = largestSquareWithinSmall(width * width * (height * height - dy * dy), height * height);
  } else if (width <= kExactEllipseLimit && height <= kExactEllipseLimit) {
    m = largestSquareWithin(Wide(width) * width * (Wide(height) * height - Wide(dy) * dy), Wide(height) * height);
  } else {
    const long double v = static_cast<long double>(dy) / static_cast<long double>(height);
    m = static_cast<int64_t>(static_cast<long double>(width) * std::sqrt(std::max(0.0L, 1 - v * v)));
  }
  return spanOfWidest(y, m);
}

Span EllipseShape::spanOfWidest(int64_t y, int64_t m) const {
  const int64_t width = box_.right - box_.left;
  const int64_t dy = 2 * y + 1 - (box_.top + box_.bottom);
  // The ellipse touches every side of its box, however thin: its middle rows span the full width
  // and every row holds at least its centre pixel or pair.
  if (dy >= -1 && dy <= 1) m = width - 1;
  if ((m & 1) != ((width + 1) & 1)) m--;
  m = std::max<int64_t>(m, (width + 1) & 1);
  const int64_t sum = box_.left + box_.right - 1;
  return Span{(sum - m) / 2, (sum + m) / 2 + 1};
}

// The widest offset of neighbouring rows differs little, so each row's search starts from the
// row before's answer instead of from a square root: the same largest m, found in steps that
// add up to about the ellipse's width.
void EllipseShape::appendRows(int64_t first, int64_t end, std::vector<Span>& rows) const {
  const int64_t width = box_.right - box_.left;
  const int64_t height = box_.bottom - box_.top;
  if (box_.isEmpty() || width > kSmallEllipseLimit || height > kSmallEllipseLimit) {
    return Shape::appendRows(first, end, rows);
  }
  const int64_t d = height * height;
  int64_t m = 0;
  bool searched = false;
  for (int64_t y = first; y < end; y++) {
    if (y < box_.top || y >= box_.bottom) {
      rows.push_back(Span{});
      continue;
    }
    const int64_t dy = 2 * y + 1 - (box_.top + box_.bottom);
    const int64_t n = width * width * (d - dy * dy);
    if (!searched) m = largestSquareWithinSmall(n, d);
    searched = true;
    while (m > 0 && m * m * d > n) m--;
    while ((m + 1) * (m + 1) * d <= n) m++;
    rows.push_back(spanOfWidest(y, m));
  }
}

RoundRectShape::RoundRectShape(const Box& box, int64_t cornerWidth, int64_t cornerHeight)
    : box_(box),
      cornerWidth_(clampToRange(cornerWidth, 0, std::max<int64_t>(0, box.right - box.left))),
      cornerHeight_(clampToRange(cornerHeight, 0, std::max<int64_t>(0, box.bottom - box.top))) {}

Span RoundRectShape::row(int64_t y) const {
  if (box_.isEmpty() || y < box_.top || y >= box_.bottom) return {};
  const int64_t half = cornerHeight_ / 2;
  if (cornerWidth_ == 0 || half == 0 || (y >= box_.top + half && y < box_.bottom - half)) {
    return Span{box_.left, box_.right};
  }
  // A row of the top or bottom band takes its ends from the ellipses of the two corners.
  const int64_t top = y < box_.top + half ? box_.top : box_.bottom - cornerHeight_;
  const int64_t bottom = top + cornerHeight_;
  const Span left = EllipseShape(Box{box_.left, top, box_.left + cornerWidth_, bottom}).row(y);
  const Span right = EllipseShape(Box{box_.right - cornerWidth_, top, box_.right, bottom}).row(y);
  if (left.isEmpty()) return {};
  return Span{left.left, right.right};
}

ShapeRows::ShapeRows(const Shape& shape, int64_t first, int64_t end) : shape_(shape), first_(first) {
  if (end <= first) return;
  rows_.reserve(static_cast<size_t>(end - first));
  shape.appendRows(first, end, rows_);
}

Span ShapeRows::row(int64_t y) const {
  if (y < first_ || y - first_ >= static_cast<int64_t>(rows_.size())) return shape_.row(y);
  return rows_[static_cast<size_t>(y - first_)];
}

void fillShape(Coverage& coverage, const Shape& shape) {
  const Rect& area = coverage.area();
  for (int y = area.top; y < area.bottom; y++) coverage.setSpan(y, shape.row(y));
}

// The outline pixels of one row: the ends of the row's span, each widened until it touches the
// neighbouring row's end diagonally; a row with nothing beside it is all outline.
OutlineRuns outlineRuns(const Shape& shape, int64_t y) {
  const Span span = shape.row(y);
  if (span.isEmpty()) return {};
  int64_t leftEnd = span.left + 1;
  int64_t rightStart = span.right - 1;
  for (const Span& next : {shape.row(y - 1), shape.row(y + 1)}) {
    if (next.isEmpty()) {
      leftEnd = span.right;
      rightStart = span.left;
    } else {
      leftEnd = std::max(leftEnd, next.left);
      rightStart = std::min(rightStart, next.right);
    }
  }
  leftEnd = std::min(leftEnd, span.right);
  return OutlineRuns{Span{span.left, leftEnd}, Span{std::max(rightStart, leftEnd), span.right}};
}

void outlineShape(Coverage& coverage, const Shape& shape) {
  const Rect& area = coverage.area();
  const ShapeRows rows(shape, int64_t{area.top} - 1, int64_t{area.bottom} + 1);
  for (int y = area.top; y < area.bottom; y++) {
    const OutlineRuns runs = outlineRuns(rows, y);
    coverage.setSpan(y, runs.left);
    coverage.setSpan(y, runs.right);
  }
}

void dashedOutline(Coverage& coverage, const Shape& shape, const Box& box, PenDash dash) {
  constexpr int64_t kLongest = int64_t{1} << 16;
  if (dash == PenDash::kSolid || box.right - box.left > kLongest || box.bottom - box.top > kLongest) {
    return outlineShape(coverage, shape);
  }
  // The dashes are counted along the whole outline, in the order of the pixels' angles around the
  // centre, so that clipping does not move them.
  struct Pixel {
    double angle;
    int64_t x, y;
  };
  std::vector<Pixel> pixels;
  const double cx = static_cast<double>(box.left + box.right - 1) / 2;
  const double cy = static_cast<double>(box.top + box.bottom - 1) / 2;
  const ShapeRows rows(shape, box.top - 1, box.bottom + 1);
  for (int64_t y = box.top; y < box.bottom; y++) {
    const OutlineRuns runs = outlineRuns(rows, y);
    for (const Span& run : {runs.left, runs.right}) {
      for (int64_t x = run.left; x < run.right; x++) {
        pixels.push_back(Pixel{std::atan2(cy - static_cast<double>(y), static_cast<double>(x) - cx), x, y});
      }
    }
  }
  std::sort(pixels.begin(), pixels.end(), [](const Pixel& a, const Pixel& b) {
    return a.angle != b.angle ? a.angle < b.angle : (a.y != b.y ? a.y < b.y : a.x < b.x);
  });
  for (size_t i = 0; i < pixels.size(); i++) {
    if (dashCovers(dash, static_cast<int64_t>(i))) coverage.set(pixels[i].x, pixels[i].y);
  }
}

void bandShape(Coverage& coverage, const Shape& outer, const Shape& inner) {
  const Rect& area = coverage.area();
  for (int y = area.top; y < area.bottom; y++) {
    const Span out = outer.row(y);
    const Span in = inner.row(y);
    if (in.isEmpty()) {
      coverage.setSpan(y, out);
      continue;
    }
    coverage.setSpan(y, Span{out.left, std::min(in.left, out.right)});
    coverage.setSpan(y, Span{std::max(in.right, out.left), out.right});
  }
}

}  // namespace korvel

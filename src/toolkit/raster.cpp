#include "toolkit/raster.h"

#include <algorithm>
#include <cmath>

namespace korvel {

namespace {
using Wide = __int128;

int64_t clampToRange(int64_t value, int64_t low, int64_t high) { return std::max(low, std::min(value, high)); }
}  // namespace

Coverage::Coverage(const Rect& area) : area_(area) {
  if (area_.isEmpty()) area_ = Rect{};
  bits_.assign(static_cast<size_t>(area_.width()) * static_cast<size_t>(area_.height()), 0);
}

bool Coverage::covers(int x, int y) const {
  if (!area_.contains(x, y)) return false;
  return bits_[static_cast<size_t>(y - area_.top) * static_cast<size_t>(area_.width()) +
               static_cast<size_t>(x - area_.left)] != 0;
}

void Coverage::set(int64_t x, int64_t y) { setSpan(y, Span{x, x + 1}); }

void Coverage::clear(int x, int y) {
  if (!area_.contains(x, y)) return;
  bits_[static_cast<size_t>(y - area_.top) * static_cast<size_t>(area_.width()) +
        static_cast<size_t>(x - area_.left)] = 0;
}

void Coverage::setSpan(int64_t y, Span span) {
  if (y < area_.top || y >= area_.bottom) return;
  const int left = static_cast<int>(clampToRange(span.left, area_.left, area_.right));
  const int right = static_cast<int>(clampToRange(span.right, area_.left, area_.right));
  if (right <= left) return;
  const int row = static_cast<int>(y);
  auto first = bits_.begin() + static_cast<ptrdiff_t>(row - area_.top) * area_.width();
  std::fill(first + (left - area_.left), first + (right - area_.left), 1);
  bounds_ = unite(bounds_, Rect{left, row, right, row + 1});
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
}  // namespace

Span EllipseShape::row(int64_t y) const {
  if (box_.isEmpty() || y < box_.top || y >= box_.bottom) return {};
  const int64_t width = box_.right - box_.left;
  const int64_t height = box_.bottom - box_.top;
  // In doubled coordinates the pixel centres relative to the ellipse's centre are dx = 2x + 1 -
  // (left + right) and dy likewise; a pixel is inside when dx² h² + dy² w² <= w² h². Across a row
  // dx keeps the parity of width + 1, so the widest dx is the largest such value.
  const int64_t dy = 2 * y + 1 - (box_.top + box_.bottom);
  int64_t m = 0;
  constexpr int64_t kExactLimit = int64_t{1} << 30;
  if (width <= kExactLimit && height <= kExactLimit) {
    m = largestSquareWithin(Wide(width) * width * (Wide(height) * height - Wide(dy) * dy), Wide(height) * height);
  } else {
    const long double v = static_cast<long double>(dy) / static_cast<long double>(height);
    m = static_cast<int64_t>(static_cast<long double>(width) * std::sqrt(std::max(0.0L, 1 - v * v)));
  }
  // The ellipse touches every side of its box, however thin: its middle rows span the full width
  // and every row holds at least its centre pixel or pair.
  if (dy >= -1 && dy <= 1) m = width - 1;
  if ((m & 1) != ((width + 1) & 1)) m--;
  m = std::max<int64_t>(m, (width + 1) & 1);
  const int64_t sum = box_.left + box_.right - 1;
  return Span{(sum - m) / 2, (sum + m) / 2 + 1};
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

void fillShape(Coverage& coverage, const Shape& shape) {
  const Rect& area = coverage.area();
  for (int y = area.top; y < area.bottom; y++) coverage.setSpan(y, shape.row(y));
}

namespace {
struct Runs {
  Span left;
  Span right;
};

// The outline pixels of one row: the ends of the row's span, each widened until it touches the
// neighbouring row's end diagonally; a row with nothing beside it is all outline.
Runs outlineRuns(const Shape& shape, int64_t y) {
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
  return Runs{Span{span.left, leftEnd}, Span{std::max(rightStart, leftEnd), span.right}};
}
}  // namespace

void outlineShape(Coverage& coverage, const Shape& shape) {
  const Rect& area = coverage.area();
  for (int y = area.top; y < area.bottom; y++) {
    const Runs runs = outlineRuns(shape, y);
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
  for (int64_t y = box.top; y < box.bottom; y++) {
    const Runs runs = outlineRuns(shape, y);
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

Colour applyDrawingMode(DrawingMode mode, Colour colour, Colour destination) {
  switch (mode) {
    case DrawingMode::kCopy: return colour & 0xFFFFFF;
    case DrawingMode::kAnd: return destination & colour & 0xFFFFFF;
    case DrawingMode::kXor: return (destination ^ colour) & 0xFFFFFF;
    case DrawingMode::kWhite: return kWhite;
    case DrawingMode::kInvertedPen: return ~colour & 0xFFFFFF;
    case DrawingMode::kNotAnd: return destination & ~colour & 0xFFFFFF;
    case DrawingMode::kNotXor: return ~(destination ^ colour) & 0xFFFFFF;
    case DrawingMode::kBlack: return kBlack;
  }
  return colour & 0xFFFFFF;
}

DrawingMode drawingModeOf(int32_t mode) {
  if (mode < 0 || mode > 7) return DrawingMode::kCopy;
  return static_cast<DrawingMode>(mode);
}

bool hatchCovers(int hatch, int x, int y) {
  const bool horizontal = (y & 7) == 0;
  const bool vertical = (x & 7) == 0;
  const bool forward = ((x - y) & 7) == 0;   // top left to bottom right
  const bool backward = ((x + y) & 7) == 0;  // bottom left to top right
  switch (hatch) {
    case kBrushHorizontal: return horizontal;
    case kBrushVertical: return vertical;
    case kBrushForwardDiagonal: return forward;
    case kBrushBackwardDiagonal: return backward;
    case kBrushCross: return horizontal || vertical;
    case kBrushDiagonalCross: return forward || backward;
    default: return true;
  }
}

void paintCoverage(Surface& surface, const Coverage& coverage, Colour colour, DrawingMode mode, int hatch,
                   const Coverage* except) {
  const Rect& bounds = coverage.bounds();
  for (int y = bounds.top; y < bounds.bottom; y++) {
    for (int x = bounds.left; x < bounds.right; x++) {
      if (!coverage.covers(x, y) || (except != nullptr && except->covers(x, y))) continue;
      if (hatch != 0 && !hatchCovers(hatch, x, y)) continue;
      surface.setPixel(x, y, applyDrawingMode(mode, colour, surface.pixel(x, y)));
    }
  }
}

}  // namespace korvel

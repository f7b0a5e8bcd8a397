// Painting a coverage onto a surface: its runs a row at a time through the surface's rows, in a
// loop compiled for each kind of drawing mode, the hatch of a brush taken as a stride along the run.
#include <algorithm>
#include <cstdint>
#include <span>
#include <type_traits>
#include <vector>

#include "toolkit/pixel_fill.h"
#include "toolkit/raster.h"
#include "toolkit/raster_ops.h"

namespace korvel {

namespace {

using raster::Replace;

template <typename Op>
void paintRun(uint32_t* row, int left, int right, Op op) {
  if constexpr (std::is_same_v<Op, Replace>) {
    fillPixels(row + left, static_cast<size_t>(right - left), op.word);
  } else {
    for (int x = left; x < right; x++) row[x] = op(row[x]);
  }
}

// Every eighth pixel of the run, those with x ≡ residue (mod 8).
template <typename Op>
void paintEighths(uint32_t* row, int left, int right, int residue, Op op) {
  for (int x = left + ((residue - left) & 7); x < right; x += 8) row[x] = op(row[x]);
}

template <typename Op>
void paintHatchedRun(uint32_t* row, int y, int left, int right, int hatch, Op op) {
  const int forward = y & 7;      // x - y ≡ 0: top left to bottom right
  const int backward = (-y) & 7;  // x + y ≡ 0: bottom left to top right
  switch (hatch) {
    case kBrushHorizontal:
      if (forward == 0) paintRun(row, left, right, op);
      return;
    case kBrushVertical: return paintEighths(row, left, right, 0, op);
    case kBrushForwardDiagonal: return paintEighths(row, left, right, forward, op);
    case kBrushBackwardDiagonal: return paintEighths(row, left, right, backward, op);
    case kBrushCross:
      if (forward == 0) return paintRun(row, left, right, op);
      return paintEighths(row, left, right, 0, op);
    case kBrushDiagonalCross:
      paintEighths(row, left, right, forward, op);
      if (backward != forward) paintEighths(row, left, right, backward, op);
      return;
    default: return paintRun(row, left, right, op);
  }
}

template <typename Op>
void paintRuns(Surface& surface, std::span<const RowSpan> runs, int hatch, Op op) {
  uint32_t* bits = surface.bits();
  const int stride = surface.stride();
  const int width = surface.width();
  const int height = surface.height();
  for (const RowSpan& run : runs) {
    if (run.y < 0 || run.y >= height) continue;
    const int left = std::max(run.left, 0);
    const int right = std::min(run.right, width);
    if (right <= left) continue;
    uint32_t* row = bits + static_cast<ptrdiff_t>(run.y) * stride;
    if (hatch == 0) {
      paintRun(row, left, right, op);
    } else {
      paintHatchedRun(row, run.y, left, right, hatch, op);
    }
  }
}

// The runs of `from` without the pixels of `without`; both sorted and merged.
std::vector<RowSpan> subtractRuns(std::span<const RowSpan> from, std::span<const RowSpan> without) {
  std::vector<RowSpan> kept;
  kept.reserve(from.size());
  size_t next = 0;
  for (const RowSpan& run : from) {
    while (next < without.size() &&
           (without[next].y < run.y || (without[next].y == run.y && without[next].right <= run.left))) {
      next++;
    }
    int start = run.left;
    for (size_t i = next; i < without.size() && without[i].y == run.y && without[i].left < run.right; i++) {
      if (without[i].left > start) kept.push_back(RowSpan{run.y, start, without[i].left});
      start = std::max(start, without[i].right);
    }
    if (start < run.right) kept.push_back(RowSpan{run.y, start, run.right});
  }
  return kept;
}

}  // namespace

Colour applyDrawingMode(DrawingMode mode, Colour colour, Colour destination) {
  Colour result = 0;
  raster::withModeOperation(mode, colour, [&](auto op) { result = op(raster::kOpaque | (destination & 0xFFFFFF)); });
  return result & 0xFFFFFF;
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
  std::span<const RowSpan> runs = coverage.spans();
  std::vector<RowSpan> remaining;
  if (except != nullptr && !except->spans().empty()) {
    remaining = subtractRuns(runs, except->spans());
    runs = remaining;
  }
  if (runs.empty()) return;
  raster::withModeOperation(mode, colour, [&](auto op) { paintRuns(surface, runs, hatch, op); });
}

namespace {
// Paints the run of row y from left to right inside `area`, hatched when `hatch` is not 0.
template <typename Op>
void paintClippedRun(uint32_t* bits, ptrdiff_t stride, const Rect& area, int y, int64_t left, int64_t right, int hatch,
                     Op op) {
  const auto from = static_cast<int>(std::max<int64_t>(left, area.left));
  const auto to = static_cast<int>(std::min<int64_t>(right, area.right));
  if (from >= to) return;
  uint32_t* row = bits + static_cast<ptrdiff_t>(y) * stride;
  if (hatch == 0) {
    paintRun(row, from, to, op);
  } else {
    paintHatchedRun(row, y, from, to, hatch, op);
  }
}
}  // namespace

namespace {
// Every pixel of `visible` in one colour.
template <typename Op>
void paintBlock(uint32_t* bits, ptrdiff_t stride, const Rect& visible, Op op) {
  if constexpr (std::is_same_v<Op, Replace>) {
    fillPixelRows(bits + visible.top * stride + visible.left, stride, static_cast<size_t>(visible.height()),
                  static_cast<size_t>(visible.width()), op.word);
  } else {
    for (int y = visible.top; y < visible.bottom; y++) paintRun(bits + y * stride, visible.left, visible.right, op);
  }
}
}  // namespace

Rect paintFilledRect(Surface& surface, const Rect& area, const Rect& rect, Colour colour, DrawingMode mode) {
  const Rect visible = intersect(intersect(area, rect), Rect{0, 0, surface.width(), surface.height()});
  if (visible.isEmpty()) return Rect{};
  uint32_t* bits = surface.bits();
  const ptrdiff_t stride = surface.stride();
  raster::withModeOperation(mode, colour, [&](auto op) { paintBlock(bits, stride, visible, op); });
  return visible;
}

Rect paintFramedRect(Surface& surface, const Rect& area, const Rect& rect, const Pen* pen, const Brush* brush,
                     DrawingMode mode) {
  if (pen == nullptr && brush == nullptr) return Rect{};
  // A frame in the colour of a solid inside covers each pixel once in that colour, as a brush
  // alone would: a rectangle filled in one colour. So does a frame at most two pixels across,
  // which has no inside.
  const bool oneColour = brush != nullptr && brush->hatch == 0 && (pen == nullptr || pen->colour == brush->colour);
  const bool noInside = int64_t{rect.right} - rect.left <= 2 || int64_t{rect.bottom} - rect.top <= 2;
  if (oneColour || (brush == nullptr && noInside)) {
    return paintFilledRect(surface, area, rect, brush != nullptr ? brush->colour : pen->colour, mode);
  }
  const Rect visible = intersect(intersect(area, rect), Rect{0, 0, surface.width(), surface.height()});
  if (visible.isEmpty()) return Rect{};
  uint32_t* bits = surface.bits();
  const ptrdiff_t stride = surface.stride();
  const int64_t left = rect.left;
  const int64_t right = rect.right;
  if (brush != nullptr) {
    // Inside the frame, or all of it without a pen.
    const int inset = pen != nullptr ? 1 : 0;
    const int64_t top = int64_t{rect.top} + inset;
    const int64_t bottom = int64_t{rect.bottom} - inset;
    raster::withModeOperation(mode, brush->colour, [&](auto op) {
      for (int64_t y = std::max<int64_t>(top, visible.top); y < std::min<int64_t>(bottom, visible.bottom); y++) {
        paintClippedRun(bits, stride, visible, static_cast<int>(y), left + inset, right - inset, brush->hatch, op);
      }
    });
  }
  if (pen != nullptr) {
    raster::withModeOperation(mode, pen->colour, [&](auto op) {
      for (int y = visible.top; y < visible.bottom; y++) {
        if (y == rect.top || y == rect.bottom - 1) {
          paintClippedRun(bits, stride, visible, y, left, right, 0, op);
          continue;
        }
        paintClippedRun(bits, stride, visible, y, left, left + 1, 0, op);
        if (right - 1 > left) paintClippedRun(bits, stride, visible, y, right - 1, right, 0, op);
      }
    });
  }
  return visible;
}

namespace {
// Row y of the shape: the inside with `brushOp` and the outline with `penOp` when they are given.
// A brush in one colour with the pen in the same colour, or none, paints each row's whole span
// once in that colour: the outline's runs and the inside between them make up the span.
template <typename BrushOp, typename PenOp>
void paintShapeRows(uint32_t* bits, ptrdiff_t stride, const Rect& visible, const Shape& shape, const Brush* brush,
                    BrushOp brushOp, const Pen* pen, PenOp penOp, Rect& painted) {
  const bool oneColour = brush != nullptr && brush->hatch == 0 && (pen == nullptr || pen->colour == brush->colour);
  Rect rows{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (int y = visible.top; y < visible.bottom; y++) {
    const Span span = shape.row(y);
    const int64_t left = std::max<int64_t>(span.left, visible.left);
    const int64_t right = std::min<int64_t>(span.right, visible.right);
    if (left >= right) continue;
    rows = Rect{std::min(rows.left, static_cast<int>(left)), std::min(rows.top, y),
                std::max(rows.right, static_cast<int>(right)), y + 1};
    if (oneColour) {
      paintRun(bits + y * stride, static_cast<int>(left), static_cast<int>(right), brushOp);
      continue;
    }
    if (pen == nullptr) {
      paintClippedRun(bits, stride, visible, y, span.left, span.right, brush->hatch, brushOp);
      continue;
    }
    const OutlineRuns runs = outlineRuns(shape, y);
    if (brush != nullptr)
      paintClippedRun(bits, stride, visible, y, runs.left.right, runs.right.left, brush->hatch, brushOp);
    paintClippedRun(bits, stride, visible, y, runs.left.left, runs.left.right, 0, penOp);
    paintClippedRun(bits, stride, visible, y, runs.right.left, runs.right.right, 0, penOp);
  }
  if (!rows.isEmpty()) painted = rows;
}
}  // namespace

Rect paintOutlinedShape(Surface& surface, const Rect& area, const Shape& shape, const Pen* pen, const Brush* brush,
                        DrawingMode mode) {
  const Rect visible = intersect(area, Rect{0, 0, surface.width(), surface.height()});
  if (visible.isEmpty() || (pen == nullptr && brush == nullptr)) return Rect{};
  uint32_t* bits = surface.bits();
  const ptrdiff_t stride = surface.stride();
  Rect painted;
  // A missing tool still needs an operation to compile with; it is never used.
  raster::withModeOperation(mode, brush != nullptr ? brush->colour : 0, [&](auto brushOp) {
    raster::withModeOperation(mode, pen != nullptr ? pen->colour : 0, [&](auto penOp) {
      paintShapeRows(bits, stride, visible, shape, brush, brushOp, pen, penOp, painted);
    });
  });
  return painted;
}

bool replacesPixels(DrawingMode mode) {
  bool replaces = false;
  raster::withModeOperation(mode, 0, [&](auto op) { replaces = std::is_same_v<decltype(op), Replace>; });
  return replaces;
}

Rect paintPolygon(Surface& surface, const Rect& area, std::span<const PointF> corners, std::span<const Point> path,
                  const Pen* pen, const Brush* brush, DrawingMode mode) {
  const Rect visible = intersect(area, Rect{0, 0, surface.width(), surface.height()});
  if (visible.isEmpty()) return Rect{};
  Rect painted;
  if (brush != nullptr) {
    uint32_t* bits = surface.bits();
    const ptrdiff_t stride = surface.stride();
    raster::withModeOperation(mode, brush->colour, [&](auto op) {
      Rect runs{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
      forEachPolygonRun(visible, corners, [&](int y, int left, int right) {
        paintClippedRun(bits, stride, visible, y, left, right, brush->hatch, op);
        runs = Rect{std::min(runs.left, left), std::min(runs.top, y), std::max(runs.right, right),
                    std::max(runs.bottom, y + 1)};
      });
      if (!runs.isEmpty()) painted = runs;
    });
  }
  if (pen != nullptr) {
    for (size_t i = 0; i + 1 < path.size(); i++) {
      painted = unite(painted, paintLine(surface, visible, path[i], path[i + 1], PenDash::kSolid, pen->colour, mode));
    }
  }
  return painted;
}

}  // namespace korvel

/*
 * Moves pixels between images supplied by the caller and a drawable's surface. Both drawing entry
 * points go through blit, which cuts the target to the clip, obtains the source colours a row at a
 * time and combines each row with the destination by a loop chosen from the raster operation. The
 * two readers cut their rectangle to the whole surface instead and hand the colours to a callback.
 * Drawing works on surface() and finishes with changed(), while reading takes surfaceToRead().
 */
#include "toolkit/draw_pixels.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>
#include <vector>

#include "toolkit/draw_access.h"
#include "toolkit/raster_operation.h"
#include "toolkit/surface_host.h"

namespace korvel {

namespace {
// The part of [start, start + length) inside [low, high), as ints.
struct Span {
  int from;
  int to;
  bool isEmpty() const { return from == to; }
};

// Without an overlap the end is raised to the start, so the span comes out empty: start 30 and
// length 5 in [0, 10) give 30 and 30. A start too large for an int narrows alike at both ends, so
// the span still tests as empty, but its bounds mean nothing.
Span within(int64_t start, int64_t length, int low, int high) {
  const int64_t from = std::max<int64_t>(start, low);
  const int64_t to = std::min<int64_t>(start + length, high);
  return Span{static_cast<int>(from), static_cast<int>(std::max(from, to))};
}

// With the offset below 2^32 and the source extent below 2^31 the product stays inside 64 bits.
constexpr int64_t kMostTargetExtent = int64_t{1} << 32;

// This has to be asked before any mapping, since sourceAt divides by the target's extent.
bool drawsNothing(const SourceArea& area, const StretchTarget& target) {
  return area.width <= 0 || area.height <= 0 || target.width <= 0 || target.height <= 0 ||
         target.width > kMostTargetExtent || target.height > kMostTargetExtent;
}

// Source coordinate `offset` pixels into a target of `extent` pixels that shows `length` source
// pixels from `start`.
int64_t sourceAt(int64_t offset, int64_t start, int32_t length, int64_t extent) {
  // The product comes before the division, so fractions are dropped only once: 2 source pixels
  // over 5 target pixels map offsets 0 to 4 to 0, 0, 0, 1, 1. Offsets run from 0 to extent - 1, so
  // the result stays below start + length.
  return start + offset * length / extent;
}

uint32_t sourcePixel(const SourceImage& image, int64_t x, int64_t y) {
  if (x < 0 || y < 0 || x >= image.width || y >= image.height) return 0;
  return image.read(image.pixels, static_cast<int32_t>(x), static_cast<int32_t>(y)) & 0x00FFFFFF;
}

// Source pixels sx, sx + 1, ... of row sy, `count` of them, black outside the image.
void readSourceRun(const SourceImage& image, int64_t sx, int64_t sy, int count, uint32_t* colours) {
  if (sy < 0 || sy >= image.height) {
    std::fill(colours, colours + count, 0);
    return;
  }
  const Span inside = within(sx, count, 0, image.width);
  // The number of black pixels to the left of the image. With sx -2, count 5 and an image 2 wide,
  // the run is 2 black, 2 read and 1 black; with no overlap, the whole run is black.
  const int before = inside.isEmpty() ? count : static_cast<int>(inside.from - sx);
  std::fill(colours, colours + std::min(before, count), 0);
  if (inside.isEmpty()) return;
  const int length = inside.to - inside.from;
  uint32_t* run = colours + before;
  // The colours' top byte does not reach the result: the truth tables keep the low 24 bits.
  if (image.readRow != nullptr) {
    image.readRow(image.pixels, inside.from, static_cast<int32_t>(sy), length, run);
  } else {
    for (int i = 0; i < length; i++)
      run[i] = image.read(image.pixels, inside.from + i, static_cast<int32_t>(sy)) & 0x00FFFFFF;
  }
  std::fill(run + length, colours + count, 0);
}

// The truth table's function on every colour bit, compiled for each of the sixteen tables.
template <uint32_t Table>
uint32_t combine(uint32_t s, uint32_t d) {
  // Bit 2s + d of the table is the result for source bit s and destination bit d. Table 0xC keeps
  // both terms that have s set, which gives s, a plain copy; table 0x6 gives s xor d. The top byte
  // is set to 0xFF whatever the inputs hold there.
  uint32_t result = 0;
  if constexpr ((Table & 0x1) != 0) result |= ~s & ~d;
  if constexpr ((Table & 0x2) != 0) result |= ~s & d;
  if constexpr ((Table & 0x4) != 0) result |= s & ~d;
  if constexpr ((Table & 0x8) != 0) result |= s & d;
  return 0xFF000000 | (result & 0x00FFFFFF);
}

// Inlining is forced so that the loop is compiled with the instruction set of the function that
// contains it.
template <uint32_t Table>
[[gnu::always_inline]] inline void combineWords(const uint32_t* source, uint32_t* destination, int count) {
  for (int i = 0; i < count; i++) destination[i] = combine<Table>(source[i], destination[i]);
}

// Each loop compiled twice, as the surface fills are: with the wide vectors of the processors that
// have them, and with those every x86-64 processor has.
template <uint32_t Table>
[[gnu::target("avx2")]] void combineRowWide(const uint32_t* source, uint32_t* destination, int count) {
  combineWords<Table>(source, destination, count);
}
template <uint32_t Table>
void combineRowNarrow(const uint32_t* source, uint32_t* destination, int count) {
  combineWords<Table>(source, destination, count);
}

using RowCombiner = void (*)(const uint32_t* source, uint32_t* destination, int count);

// Entry n of the array is the loop for table n, so the index sequence must start at 0 and cover
// all sixteen tables.
template <size_t... Tables>
constexpr std::array<RowCombiner, sizeof...(Tables)> wideCombiners(std::index_sequence<Tables...>) {
  return {combineRowWide<Tables>...};
}
template <size_t... Tables>
constexpr std::array<RowCombiner, sizeof...(Tables)> narrowCombiners(std::index_sequence<Tables...>) {
  return {combineRowNarrow<Tables>...};
}

// The loop for the operation's table (its function with the pattern bit 0).
RowCombiner combinerOf(uint32_t rasterOperation) {
  static constexpr auto kWide = wideCombiners(std::make_index_sequence<16>());
  static constexpr auto kNarrow = narrowCombiners(std::make_index_sequence<16>());
  // The processor is asked once, on the first call, and the answer kept.
  static const bool wide = __builtin_cpu_supports("avx2");
  // The low half of the operation's third byte is the table: 0x00CC0020 gives 0xC. Four bits
  // cannot index past the sixteen loops.
  return (wide ? kWide : kNarrow)[(rasterOperation >> 16) & 0xF];
}

bool blit(ToolkitObject* object, const SourceImage& image, const SourceArea& area, const StretchTarget& target,
          uint32_t rasterOperation, std::string_view operation) {
  Drawable* drawable = drawableFor(object, operation);
  if (drawable == nullptr) return false;
  if (image.read == nullptr || !ignoresPattern(rasterOperation)) {
    reportInvalidParameter(operation);
    return false;
  }
  // A window whose painting is deferred reports success here, before its surface is fetched or a
  // change announced.
  if (drawsNothing(area, target) || drawable->paintingDeferred()) return true;
  const Rect clip = clipArea(*drawable);
  // The clip area lies within the surface, so columns and rows inside these spans can be addressed
  // below without further checks.
  const Span xs = within(target.left, target.width, clip.left, clip.right);
  const Span ys = within(target.top, target.height, clip.top, clip.bottom);
  if (xs.isEmpty() || ys.isEmpty()) return true;
  const bool withSource = readsSource(rasterOperation);
  const bool unstretched = target.width == area.width;
  const RowCombiner combineRun = combinerOf(rasterOperation);
  Surface& surface = drawable->surface();
  uint32_t* bits = surface.bits();
  const ptrdiff_t stride = surface.stride();
  const int count = xs.to - xs.from;
  // Taken only by rows that are not combined straight from the image's words.
  std::vector<uint32_t> source;
  for (int y = ys.from; y < ys.to; y++) {
    // Unstretched rows map one to one, without the division.
    const int64_t sy = target.height == area.height ? area.top + (y - target.top)
                                                    : sourceAt(y - target.top, area.top, area.height, target.height);
    uint32_t* destination = bits + y * stride + xs.from;
    // Used only when the widths match. With the target at 10, the clip starting at 12 and the area
    // at 5, the run begins at source column 7.
    const int64_t sx = xs.from - target.left + area.left;
    // A run that leaves the image anywhere must go through the buffer, where the missing pixels
    // are filled with black.
    const bool wholeRun = sx >= 0 && sx + count <= image.width && sy >= 0 && sy < image.height;
    if (withSource && unstretched && wholeRun && image.words != nullptr) {
      // The image may refuse its words for a single row; that row then falls through to the
      // buffer.
      if (const uint32_t* words = image.words(image.pixels, static_cast<int32_t>(sx), static_cast<int32_t>(sy))) {
        combineRun(words, destination, count);
        continue;
      }
    }
    // Sized at the first row that needs it and reused afterwards. Rows that read the source
    // overwrite all of it, and an operation without a source leaves it zero throughout.
    if (source.empty()) source.resize(static_cast<size_t>(count), 0);
    if (!withSource) {
      // the source is never read: it stays black
    } else if (unstretched) {
      readSourceRun(image, sx, sy, count, source.data());
    } else {
      for (int x = xs.from; x < xs.to; x++) {
        source[static_cast<size_t>(x - xs.from)] =
            sourcePixel(image, sourceAt(x - target.left, area.left, area.width, target.width), sy);
      }
    }
    combineRun(source.data(), destination, count);
  }
  // Announced after the last row is written, and only for the part inside the clip.
  drawable->changed(Rect{xs.from, ys.from, xs.to, ys.to});
  return true;
}
}  // namespace

bool xp_dwin_draw_stretched(ToolkitObject* object, int32_t sourceWidth, int32_t sourceHeight, SourcePixel read,
                            const void* source, const StretchTarget& target) {
  // With neither readRow nor words, each colour comes through `read`, even when nothing is
  // stretched.
  const SourceImage image{sourceWidth, sourceHeight, read, source};
  const SourceArea whole{0, 0, sourceWidth, sourceHeight};
  return blit(object, image, whole, target, rop::kSrcCopy, "xp_dwin_draw_stretched");
}

bool xp_dwin_draw_blit(ToolkitObject* object, const SourceImage& image, const SourceArea& area,
                       const StretchTarget& target, uint32_t rasterOperation) {
  return blit(object, image, area, target, rasterOperation, "xp_dwin_draw_blit");
}

bool xp_dwin_read_pixels(ToolkitObject* object, int64_t left, int64_t top, int32_t width, int32_t height,
                         PixelSink sink, void* receiver) {
  Drawable* drawable = drawableFor(object, "xp_dwin_read_pixels");
  if (drawable == nullptr) return false;
  if (sink == nullptr) {
    reportInvalidParameter("xp_dwin_read_pixels");
    return false;
  }
  if (width <= 0 || height <= 0) return true;
  const Rect whole = surfaceRect(*drawable);
  const Span xs = within(left, width, whole.left, whole.right);
  const Span ys = within(top, height, whole.top, whole.bottom);
  // constScanLine gives read access without detaching the image, so no copy of the pixels is made.
  const QImage& surface = drawable->surfaceToRead().host().image;
  for (int y = ys.from; y < ys.to; y++) {
    const auto* line = reinterpret_cast<const QRgb*>(surface.constScanLine(y));
    for (int x = xs.from; x < xs.to; x++) {
      // Positions count from the requested corner, not from the visible part: with left at -3, the
      // first pixel of a row arrives as x 3.
      sink(receiver, static_cast<int32_t>(x - left), static_cast<int32_t>(y - top), line[x] & 0x00FFFFFF);
    }
  }
  return true;
}

bool xp_dwin_read_pixel_rows(ToolkitObject* object, int64_t left, int64_t top, int32_t width, int32_t height,
                             PixelRowSink sink, void* receiver) {
  Drawable* drawable = drawableFor(object, "xp_dwin_read_pixel_rows");
  if (drawable == nullptr) return false;
  if (sink == nullptr) {
    reportInvalidParameter("xp_dwin_read_pixel_rows");
    return false;
  }
  if (width <= 0 || height <= 0) return true;
  const Rect whole = surfaceRect(*drawable);
  const Span xs = within(left, width, whole.left, whole.right);
  const Span ys = within(top, height, whole.top, whole.bottom);
  // Without this the sink would be called with a count of 0 for each row; an empty row span needs
  // no test, as the loop does not run.
  if (xs.isEmpty()) return true;
  // The surface's words, 0xFFRRGGBB, are the colours as the sink takes them.
  const Surface& surface = drawable->surfaceToRead();
  const uint32_t* bits = surface.bits();
  const ptrdiff_t stride = surface.stride();
  for (int y = ys.from; y < ys.to; y++) {
    // The sink receives a pointer into the surface's own row, not a copy, so it has to take what
    // it needs during the call.
    sink(receiver, static_cast<int32_t>(xs.from - left), static_cast<int32_t>(y - top), bits + y * stride + xs.from,
         xs.to - xs.from);
  }
  return true;
}

}  // namespace korvel

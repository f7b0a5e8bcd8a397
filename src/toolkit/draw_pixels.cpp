#include "toolkit/draw_pixels.h"

#include <algorithm>
#include <string_view>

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

Span within(int64_t start, int64_t length, int low, int high) {
  const int64_t from = std::max<int64_t>(start, low);
  const int64_t to = std::min<int64_t>(start + length, high);
  return Span{static_cast<int>(from), static_cast<int>(std::max(from, to))};
}

// With the offset below 2^32 and the source extent below 2^31 the product stays inside 64 bits.
constexpr int64_t kMostTargetExtent = int64_t{1} << 32;

bool drawsNothing(const SourceArea& area, const StretchTarget& target) {
  return area.width <= 0 || area.height <= 0 || target.width <= 0 || target.height <= 0 ||
         target.width > kMostTargetExtent || target.height > kMostTargetExtent;
}

// Source coordinate `offset` pixels into a target of `extent` pixels that shows `length` source
// pixels from `start`.
int64_t sourceAt(int64_t offset, int64_t start, int32_t length, int64_t extent) {
  return start + offset * length / extent;
}

uint32_t sourcePixel(const SourceImage& image, int64_t x, int64_t y) {
  if (x < 0 || y < 0 || x >= image.width || y >= image.height) return 0;
  return image.read(image.pixels, static_cast<int32_t>(x), static_cast<int32_t>(y)) & 0x00FFFFFF;
}

bool blit(ToolkitObject* object, const SourceImage& image, const SourceArea& area, const StretchTarget& target,
          uint32_t rasterOperation, std::string_view operation) {
  Drawable* drawable = drawableFor(object, operation);
  if (drawable == nullptr) return false;
  if (image.read == nullptr || !ignoresPattern(rasterOperation)) {
    reportInvalidParameter(operation);
    return false;
  }
  if (drawsNothing(area, target)) return true;
  const Rect clip = clipArea(*drawable);
  const Span xs = within(target.left, target.width, clip.left, clip.right);
  const Span ys = within(target.top, target.height, clip.top, clip.bottom);
  if (xs.isEmpty() || ys.isEmpty()) return true;
  const bool withSource = readsSource(rasterOperation);
  QImage& surface = drawable->surface().host().image;
  for (int y = ys.from; y < ys.to; y++) {
    const int64_t sy = sourceAt(y - target.top, area.top, area.height, target.height);
    auto* line = reinterpret_cast<QRgb*>(surface.scanLine(y));
    for (int x = xs.from; x < xs.to; x++) {
      const int64_t sx = sourceAt(x - target.left, area.left, area.width, target.width);
      const uint32_t s = withSource ? sourcePixel(image, sx, sy) : 0;
      line[x] = 0xFF000000 | applyRasterOperation(rasterOperation, s, line[x] & 0x00FFFFFF);
    }
  }
  drawable->changed(Rect{xs.from, ys.from, xs.to, ys.to});
  return true;
}
}  // namespace

bool xp_dwin_draw_stretched(ToolkitObject* object, int32_t sourceWidth, int32_t sourceHeight, SourcePixel read,
                            const void* source, const StretchTarget& target) {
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
  const QImage& surface = drawable->surface().host().image;
  for (int y = ys.from; y < ys.to; y++) {
    const auto* line = reinterpret_cast<const QRgb*>(surface.constScanLine(y));
    for (int x = xs.from; x < xs.to; x++) {
      sink(receiver, static_cast<int32_t>(x - left), static_cast<int32_t>(y - top), line[x] & 0x00FFFFFF);
    }
  }
  return true;
}

}  // namespace korvel

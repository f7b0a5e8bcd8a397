#include "toolkit/draw_pixels.h"

#include <algorithm>

#include "toolkit/draw_access.h"
#include "toolkit/surface_host.h"

namespace korvel {

namespace {
// The part of [start, start + length) inside [low, high), as ints.
struct Span {
  int from;
  int to;
};

Span within(int64_t start, int64_t length, int low, int high) {
  const int64_t from = std::max<int64_t>(start, low);
  const int64_t to = std::min<int64_t>(start + length, high);
  return Span{static_cast<int>(from), static_cast<int>(std::max(from, to))};
}
}  // namespace

bool xp_dwin_draw_stretched(ToolkitObject* object, int32_t sourceWidth, int32_t sourceHeight, SourcePixel read,
                            const void* source, const StretchTarget& target) {
  Drawable* drawable = drawableFor(object, "xp_dwin_draw_stretched");
  if (drawable == nullptr) return false;
  if (read == nullptr) {
    reportInvalidParameter("xp_dwin_draw_stretched");
    return false;
  }
  if (sourceWidth <= 0 || sourceHeight <= 0 || target.width <= 0 || target.height <= 0) return true;
  const Rect clip = clipArea(*drawable);
  const Span xs = within(target.left, target.width, clip.left, clip.right);
  const Span ys = within(target.top, target.height, clip.top, clip.bottom);
  if (xs.from == xs.to || ys.from == ys.to) return true;
  QImage& image = drawable->surface().host().image;
  for (int y = ys.from; y < ys.to; y++) {
    const auto sy = static_cast<int32_t>((y - target.top) * sourceHeight / target.height);
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = xs.from; x < xs.to; x++) {
      const auto sx = static_cast<int32_t>((x - target.left) * sourceWidth / target.width);
      line[x] = 0xFF000000 | read(source, sx, sy);
    }
  }
  drawable->changed(Rect{xs.from, ys.from, xs.to, ys.to});
  return true;
}

}  // namespace korvel

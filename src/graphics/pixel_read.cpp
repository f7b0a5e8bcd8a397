/*
 * Reads single pixels back from a window's backing pixmap or, without one, from the window itself,
 * and turns them into colour components and a colour number.
 */
#include "graphics/pixel_read.h"

#include "toolkit/draw_access.h"
#include "toolkit/toolkit_object.h"

namespace korvel {

std::optional<Colour> readPixel(ToolkitObject* object, int32_t x, int32_t y) {
  Drawable* drawable = drawableOf(object);
  if (drawable == nullptr || !clipArea(*drawable).contains(x, y)) return std::nullopt;
  // The mask clears the top byte: 0xFF102030 is returned as 0x00102030.
  return drawable->surfaceToRead().pixel(x, y) & 0x00FFFFFF;
}

ToolkitObject* drawingSurfaceOf(const WindowRecord& record) {
  return record.backingPixmap != nullptr ? record.backingPixmap : record.toolkitWindow;
}

std::optional<PixelReading> readCurrentWindowPixel(int32_t x, int32_t y) {
  const std::optional<Colour> pixel = readPixel(drawingSurfaceOf(currentWindowRecord()), x, y);
  if (!pixel) return std::nullopt;
  return PixelReading{componentsOf(*pixel), nearestColourNumber(*pixel, kSurfaceDepth)};
}

}  // namespace korvel

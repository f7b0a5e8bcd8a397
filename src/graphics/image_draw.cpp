/*
 * Draws a record by giving the toolkit a callback, recordPixel, that looks up one source pixel at
 * a time. A failure comes back from stretchRecord as an errno-style number and is only logged, so
 * the palette step still follows it.
 */
#include "graphics/image_draw.h"

#include <cerrno>

#include "graphics/image_pixels.h"
#include "platform/debug_log.h"
#include "toolkit/draw_pixels.h"

namespace korvel {

namespace {
uint32_t recordPixel(const void* source, int32_t x, int32_t y) {
  return static_cast<const RecordPixels*>(source)->at(x, y);
}

// The reason the pixels could not be drawn, or 0 when they were.
int stretchRecord(ToolkitObject* window, const ImageRecord& record, const StretchTarget& target) {
  const std::optional<PixelLayout> layout = pixelLayoutOf(record.bytes());
  if (!layout) return EINVAL;
  // Lives on this stack frame, so the pointer passed with the callback is good only until the
  // function returns.
  const RecordPixels pixels(record.bytes(), *layout);
  if (!xp_dwin_draw_stretched(window, layout->width, layout->height, recordPixel, &pixels, target)) return EBADF;
  return 0;
}
}  // namespace

void drawImage(WindowRecord& window, const ImageRecord& record, bool selectPalette, int32_t left, int32_t top,
               int32_t right, int32_t bottom) {
  const ImageHeader header = record.header();
  if (header.width == 0 && header.height == 0) return;
  // Widened before subtracting, since right - left can overflow 32 bits; left 10 and right 19 give
  // a width of 10.
  const StretchTarget target{left, top, int64_t{right} - left + 1, int64_t{bottom} - top + 1};
  if (const int reason = stretchRecord(window.toolkitWindow, record, target); reason != 0) {
    DebugLog("SetDIBits error: %d", reason);
  }
  if (selectPalette && record.palette() != nullptr && !window.objects.busy) {
    xp_vobj_set_palet(window.toolkitWindow, record.palette());
  }
}

}  // namespace korvel

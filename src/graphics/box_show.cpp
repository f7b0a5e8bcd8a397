#include "graphics/box_show.h"

#include <array>
#include <optional>

#include "graphics/clip_saver.h"
#include "graphics/device_bitmap.h"
#include "graphics/image_pixels.h"
#include "graphics/image_record.h"
#include "graphics/output_window.h"
#include "toolkit/draw.h"
#include "toolkit/draw_pixels.h"
#include "toolkit/raster_operation.h"
#include "vm/operands.h"

namespace korvel {

namespace {
// Indexed by mode k; each result is named as f(S, D).
constexpr std::array<uint32_t, 16> kModeOperations = {
    rop::kBlackness,        // 0: 0
    rop::kSrcAnd,           // 1: S and D
    rop::kSrcErase,         // 2: S and not D
    rop::kSrcCopy,          // 3: S
    rop::kNotSrcAndDst,     // 4: not S and D
    rop::kDst,              // 5: D
    rop::kSrcInvert,        // 6: S xor D
    rop::kSrcPaint,         // 7: S or D
    rop::kNotSrcErase,      // 8: not (S or D)
    rop::kNotSrcXorDst,     // 9: not (S xor D)
    rop::kDstInvert,        // 10: not D
    rop::kSrcOrNotDst,      // 11: S or not D
    rop::kNotSrcCopy,       // 12: not S
    rop::kMergePaint,       // 13: not S or D
    rop::kNotSrcAndNotDst,  // 14: not (S and D)
    rop::kWhiteness,        // 15: 1
};

uint32_t recordPixel(const void* pixels, int32_t x, int32_t y) {
  return static_cast<const RecordPixels*>(pixels)->at(x, y);
}
void recordRow(const void* pixels, int32_t x, int32_t y, int32_t count, uint32_t* colours) {
  static_cast<const RecordPixels*>(pixels)->readRow(x, y, count, colours);
}
const uint32_t* recordWords(const void* pixels, int32_t x, int32_t y) {
  return static_cast<const RecordPixels*>(pixels)->wordsAt(x, y);
}
uint32_t devicePixel(const void* pixels, int32_t x, int32_t y) {
  return static_cast<const DeviceBitmap*>(pixels)->at(x, y);
}

// Draws `text`'s image through `draw`, which takes the source image. The surfaces are true colour,
// so the palette a palette device would realise for an image record changes nothing here.
template <typename Draw>
void withImageOf(std::span<const uint8_t> text, Draw&& draw) {
  if (isDeviceBitmapString(text)) {
    const std::optional<DeviceBitmap> bitmap = DeviceBitmap::of(text);
    if (bitmap) draw(SourceImage{bitmap->width(), bitmap->height(), devicePixel, &*bitmap});
    return;
  }
  const std::optional<PixelLayout> layout = pixelLayoutOf(text);
  if (!layout) return;
  const RecordPixels pixels(text, *layout);
  draw(SourceImage{layout->width, layout->height, recordPixel, &pixels, recordRow, recordWords});
}
}  // namespace

uint32_t rasterOperationOfMode(int32_t mode) {
  if (mode < 0 || mode >= static_cast<int32_t>(kModeOperations.size())) return rop::kSrcCopy;
  return kModeOperations[static_cast<size_t>(mode)];
}

void showImage(ToolkitObject* target, int32_t x, int32_t y, std::span<const uint8_t> text, int32_t mode) {
  withImageOf(text, [&](const SourceImage& image) {
    const SourceArea whole{0, 0, image.width, image.height};
    const StretchTarget at{x, int64_t{y} - image.height + 1, image.width, image.height};
    xp_dwin_draw_blit(target, image, whole, at, rasterOperationOfMode(mode));
  });
}

void showImageStretched(ToolkitObject* target, const StretchedShow& where, std::span<const uint8_t> text,
                        int32_t mode) {
  withImageOf(text, [&](const SourceImage& image) {
    const SourceArea from{where.sourceX, int64_t{where.sourceBottom} - image.height + 1, image.width, image.height};
    const StretchTarget to{where.left, int64_t{where.bottom} - where.height + 1, where.width, where.height};
    xp_dwin_draw_blit(target, image, from, to, rasterOperationOfMode(mode));
  });
}

void showBoxOnWindow(WindowRecord& record, int32_t x, int32_t y, const Rect& clip, std::span<const uint8_t> text,
                     int32_t mode) {
  if (text.empty() || record.toolkitWindow == nullptr) return;
  {
    const ClipSaver saver(record);
    drawPixelwiseOnWindowAndPixmap(record, [&](ToolkitObject* target) {
      xp_dwin_set_clip(target, &clip);
      showImage(target, x, y, text, mode);
    });
  }
  postDrawRefresh(record, false);
}

void showBoxOnCurrentWindow(int32_t x, int32_t y, const Rect& clip, const StringSlot* image, int32_t mode) {
  showDefaultWindowStep();
  const StringValue* text = slotString(image);
  showBoxOnWindow(currentWindowRecord(), x, y, clip, std::span<const uint8_t>(text->bytes(), text->length), mode);
}

}  // namespace korvel

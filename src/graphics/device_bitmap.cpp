/*
 * Reads image strings as 32-bit bitmaps without copying their pixels. DeviceBitmap::of checks the
 * header and cuts out the bytes that count as loaded; at() then looks pixels up in that view, so
 * the text must outlive the bitmap.
 */
#include "graphics/device_bitmap.h"

#include <algorithm>
#include <cstring>

namespace korvel {

namespace {
constexpr uint64_t kBytesPerPixel = kDeviceBitsPerPixel / 8;

uint32_t wordAt(std::span<const uint8_t> text, size_t at) {
  uint32_t word;
  // Copied bytewise because the text need not be aligned for a 32-bit read.
  std::memcpy(&word, text.data() + at, sizeof word);
  return word;
}
}  // namespace

bool isDeviceBitmapString(std::span<const uint8_t> text) {
  return text.size() >= 8 && (wordAt(text, 0) != 0 || wordAt(text, 4) != 0);
}

std::optional<DeviceBitmap> DeviceBitmap::of(std::span<const uint8_t> text) {
  if (!isDeviceBitmapString(text) || text.size() < kDeviceBitmapHeaderSize) return std::nullopt;
  const auto width = static_cast<int32_t>(wordAt(text, 0));
  const auto height = static_cast<int32_t>(wordAt(text, 4));
  if (width < 1 || height < 1) return std::nullopt;
  // 64 bits hold even two 31-bit sizes times 4, where 32 bits would wrap.
  const uint64_t bitmapBytes = uint64_t{static_cast<uint32_t>(width)} * static_cast<uint32_t>(height) * kBytesPerPixel;
  const uint64_t held = text.size() - kDeviceBitmapHeaderSize;
  const uint64_t loaded = std::min({uint64_t{wordAt(text, 8)}, held, bitmapBytes});
  return DeviceBitmap(text.subspan(kDeviceBitmapHeaderSize, static_cast<size_t>(loaded)), width, height);
}

uint32_t DeviceBitmap::at(int32_t x, int32_t y) const {
  const uint64_t pixel = uint64_t{static_cast<uint32_t>(y)} * static_cast<uint32_t>(width_) + static_cast<uint32_t>(x);
  const uint64_t offset = pixel * kBytesPerPixel;
  // A pixel not wholly loaded is black: with width 2 and 12 bytes, pixel (1, 1) starts at byte 12
  // and gives 0.
  if (offset + kBytesPerPixel > bits_.size()) return 0;
  const uint8_t* p = bits_.data() + offset;
  return uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
}

}  // namespace korvel

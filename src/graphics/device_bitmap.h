// The older form of an image string, kept so that strings saved by earlier programs still show:
// three little-endian words (width, height, byte count) and then the bits of a bitmap in the
// display's own format. Its first two words are not both zero, which is how it is told from an
// image record. Nothing makes such strings any more; box show reads them.
//
// Our display's own format is that of its surfaces: 32 bits per pixel, stored blue, green, red and
// one unused byte, rows from the top, each row 4 × width bytes (which also meets the 2-byte row
// alignment that device bitmaps have).
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace korvel {

inline constexpr size_t kDeviceBitmapHeaderSize = 12;
inline constexpr int32_t kDeviceBitsPerPixel = 32;

// Whether an image string is in the older form: its first two words are not both zero. Strings
// too short to hold two words are in neither form.
bool isDeviceBitmapString(std::span<const uint8_t> text);

// The pixels of an older string as a bitmap of its width and height, loaded as a device loads
// bitmap bits: the first min(byte count, bytes the string holds after its header, bytes the bitmap
// holds) bytes fill the bitmap from its first row on, and the pixels beyond them stay black.
class DeviceBitmap {
 public:
  // None when the text is not in the older form, is shorter than its header, or names a width or
  // height below 1.
  static std::optional<DeviceBitmap> of(std::span<const uint8_t> text);

  int32_t width() const { return width_; }
  int32_t height() const { return height_; }

  // The colour 0x00RRGGBB of pixel (x, y), inside the bitmap.
  uint32_t at(int32_t x, int32_t y) const;

 private:
  DeviceBitmap(std::span<const uint8_t> bits, int32_t width, int32_t height)
      : bits_(bits), width_(width), height_(height) {}

  std::span<const uint8_t> bits_;  // the bytes that were loaded
  int32_t width_;
  int32_t height_;
};

}  // namespace korvel

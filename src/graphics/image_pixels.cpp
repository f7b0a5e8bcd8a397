/*
 * Turns pixels of six depths into 0x00RRGGBB words. Pixel reads find their stored row through
 * row(); at() then decodes one pixel by depth, while readRow() has direct paths for 24 and 32 bits
 * and falls back on at() for the rest. Coordinates are not checked here, and the layout must
 * already match the bytes, as pixelLayoutOf() establishes.
 */
#include "graphics/image_pixels.h"

#include <cstring>

namespace korvel {

namespace {
constexpr uint32_t rgbOf(uint32_t red, uint32_t green, uint32_t blue) { return red << 16 | green << 8 | blue; }

// A 5-bit channel scaled to 8 bits, truncated.
constexpr uint32_t widened(uint32_t five) { return (five & 0x1F) * 255 / 31; }
}  // namespace

const uint8_t* RecordPixels::row(int32_t y) const {
  // In a bottom-up image of 10 rows, y = 0 is stored row 9.
  const uint64_t stored = layout_.topDown ? static_cast<uint64_t>(y) : static_cast<uint64_t>(layout_.height - 1 - y);
  return bytes_.data() + layout_.pixelOffset + stored * layout_.stride;
}

uint32_t RecordPixels::tableColour(uint32_t i) const {
  const uint8_t* entry = bytes_.data() + kImageHeaderSize + 4 * size_t{i};
  return rgbOf(entry[2], entry[1], entry[0]);
}

uint32_t RecordPixels::indexed(uint32_t index) const { return index < layout_.tableColours ? tableColour(index) : 0; }

uint32_t RecordPixels::at(int32_t x, int32_t y) const {
  const uint8_t* r = row(y);
  const size_t ux = static_cast<size_t>(x);
  switch (layout_.bitsPerPixel) {
    // The leftmost pixel is the highest bit: x = 10 reads byte 1 shifted right by 5.
    case 1: return indexed((r[ux / 8] >> (7 - ux % 8)) & 1);
    case 4: return indexed((r[ux / 2] >> (ux % 2 == 0 ? 4 : 0)) & 0xF);
    case 8: return indexed(r[ux]);
    case 16: {
      const uint32_t v = r[2 * ux] | uint32_t{r[2 * ux + 1]} << 8;
      return rgbOf(widened(v >> 10), widened(v >> 5), widened(v));
    }
    case 24: return rgbOf(r[3 * ux + 2], r[3 * ux + 1], r[3 * ux]);
    case 32: return rgbOf(r[4 * ux + 2], r[4 * ux + 1], r[4 * ux]);
    default: return 0;
  }
}

const uint32_t* RecordPixels::wordsAt(int32_t x, int32_t y) const {
  if (layout_.bitsPerPixel != 32) return nullptr;
  const uint8_t* at = row(y) + 4 * static_cast<size_t>(x);
  if (reinterpret_cast<uintptr_t>(at) % alignof(uint32_t) != 0) return nullptr;
  return reinterpret_cast<const uint32_t*>(at);
}

void RecordPixels::readRow(int32_t x, int32_t y, int32_t count, uint32_t* colours) const {
  // Below 8 bits this rounds down to a whole byte, but those depths go through at(), which starts
  // from x itself.
  const uint8_t* r = row(y) + static_cast<size_t>(x) * layout_.bitsPerPixel / 8;
  switch (layout_.bitsPerPixel) {
    case 32:
      // Blue, green, red and a byte that is not read: a little-endian word without its top byte.
      std::memcpy(colours, r, 4 * static_cast<size_t>(count));
      for (int32_t i = 0; i < count; i++) colours[i] &= 0x00FFFFFF;
      return;
    case 24:
      for (int32_t i = 0; i < count; i++, r += 3) colours[i] = rgbOf(r[2], r[1], r[0]);
      return;
    default:
      for (int32_t i = 0; i < count; i++) colours[i] = at(x + i, y);
      return;
  }
}

}  // namespace korvel

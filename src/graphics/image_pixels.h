// Reading a record's pixels as colours, whatever its depth: indexed pixels through the colour
// table, 16-bit pixels as 5-5-5 values, 24- and 32-bit pixels as they are stored (blue, green,
// red). Drawing, PNG writing and palettes all read pixels this way.
#pragma once

#include <cstdint>
#include <span>

#include "graphics/image_record.h"

namespace korvel {

class RecordPixels {
 public:
  // `bytes` must be a record with this layout and outlive the reader.
  RecordPixels(std::span<const uint8_t> bytes, const PixelLayout& layout) : bytes_(bytes), layout_(layout) {}

  int32_t width() const { return layout_.width; }
  int32_t height() const { return layout_.height; }

  // The colour 0x00RRGGBB of pixel (x, y), row y counted from the top of the image. An index
  // beyond the colour table gives black.
  uint32_t at(int32_t x, int32_t y) const;
  // The colours of `count` pixels of row y from x on, all inside the image.
  void readRow(int32_t x, int32_t y, int32_t count, uint32_t* colours) const;
  // In a record of 32 bits a pixel, pixel (x, y) and the rest of its row as words whose low 24
  // bits are the colours (blue, green, red and a byte that is not read, little-endian); nullptr
  // for other depths, or where the bytes do not lie on a word's boundary.
  const uint32_t* wordsAt(int32_t x, int32_t y) const;

  // Colour table entry i as 0x00RRGGBB; i must be below layout.tableColours.
  uint32_t tableColour(uint32_t i) const;

 private:
  const uint8_t* row(int32_t y) const;
  uint32_t indexed(uint32_t index) const;

  std::span<const uint8_t> bytes_;
  PixelLayout layout_;
};

}  // namespace korvel

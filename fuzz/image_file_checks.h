// What the image-file targets check of a record a decoder made: it has a valid layout (every
// record the image-file operations make must), and the pixels of its first rows and columns read
// (a record may be far wider than the file: a picture of no rows).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "graphics/image_pixels.h"
#include "graphics/image_record.h"

namespace korvel::fuzz {

inline void checkRecord(const ImageRecord& record) {
  std::optional<PixelLayout> layout = pixelLayoutOf(record.bytes());
  if (!layout) std::abort();  // a decoder's record must hold together
  RecordPixels pixels(record.bytes(), *layout);
  constexpr int32_t kColumns = 1024;
  std::vector<uint32_t> row(kColumns);
  for (int32_t y = 0; y < std::min(layout->height, 64); y++) {
    for (int32_t x = 0; x < std::min(layout->width, 4 * kColumns); x += kColumns) {
      pixels.readRow(x, y, std::min(kColumns, layout->width - x), row.data());
    }
  }
  std::vector<uint8_t> held = stringBytesOf(record);
  if (!pixelLayoutOf(held)) std::abort();  // nor may the string that holds it
}

}  // namespace korvel::fuzz

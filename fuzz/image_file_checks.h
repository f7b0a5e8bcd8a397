// What the image-file targets check of a record a decoder made: it has a valid layout (every
// record the image-file operations make must), and every pixel of its first rows reads.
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
  std::vector<uint32_t> row(static_cast<size_t>(layout->width));
  for (int32_t y = 0; y < std::min(layout->height, 64); y++) pixels.readRow(0, y, layout->width, row.data());
  std::vector<uint8_t> held = stringBytesOf(record);
  if (!pixelLayoutOf(held)) std::abort();  // nor may the string that holds it
}

}  // namespace korvel::fuzz

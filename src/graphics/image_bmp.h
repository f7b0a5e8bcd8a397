// Windows BMP files: a 14-byte file header ("BM", file size, two reserved words, offset of the
// pixels) followed by exactly what an image record holds from its byte 24 on.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "graphics/image_record.h"

namespace korvel {

inline constexpr size_t kBmpFileHeaderSize = 14;

// The record of a BMP file's bytes: the file's size field names how much of it is the bitmap, and
// the record is that size + 14 bytes long. Raises 7104 for anything but an uncompressed 1-, 4-,
// 8- or 24-bit bitmap with a 40-byte information header, its colour table directly behind it
// and as many pixel rows as it claims, all inside the file.
ImageRecord readBmp(std::span<const uint8_t> file);

// The file header, then the record from byte 24 on: information header, colour table and pixels
// unchanged. `record` must have a valid layout.
std::vector<uint8_t> bmpFileBytes(std::span<const uint8_t> record);

}  // namespace korvel

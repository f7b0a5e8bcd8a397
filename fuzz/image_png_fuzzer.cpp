// PNG files: the input is a file's bytes, read through libpng as the image-file built-ins read a
// PNG file. libpng refuses a chunk whose CRC does not match, which nearly every mutation breaks,
// and libFuzzer sees no coverage inside libpng to learn that from: the target writes each chunk's
// CRC anew before the file is read, so that mutations reach the chunks' contents.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/errors.h"
#include "graphics/image_png.h"
#include "image_file_checks.h"

namespace {

uint32_t bigEndian32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// Chunks after the 8-byte signature: length, type, data, CRC over type and data.
void rewriteCrcs(std::vector<uint8_t>& file) {
  for (size_t at = 8; file.size() - at >= 12;) {
    const uint64_t length = bigEndian32(&file[at]);
    if (length > file.size() - at - 12) return;
    const size_t crcAt = at + 8 + length;
    const uLong crc = crc32(0, &file[at + 4], static_cast<uInt>(length + 4));
    for (int i = 0; i < 4; i++) file[crcAt + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    at = crcAt + 4;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> file(data, data + size);
  if (size >= 8) rewriteCrcs(file);
  try {
    korvel::fuzz::checkRecord(korvel::readPng(file));
  } catch (const korvel::RuntimeError&) {
  }
  return 0;
}

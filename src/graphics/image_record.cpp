/*
 * Checks, builds and copies out image records. pixelLayoutOf() yields a layout only when the
 * header agrees with itself and with the length, so pixel readers can rely on its offsets.
 * newRecordBytes() gives decoders a zeroed buffer with its header in place, and stringBytesOf()
 * makes the string form of a finished record.
 */
#include "graphics/image_record.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include "base/errors.h"

namespace korvel {

namespace {
bool supportedDepth(uint16_t bits) {
  return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// The header's own words must describe the same image as its information header, which is what
// the pixels are laid out by.
bool headerHoldsTogether(const ImageHeader& h) {
  const BitmapInfoHeader& info = h.info;
  if (h.zero != 0 || h.palette != 0) return false;
  if (info.size != kInfoHeaderSize || info.planes != 1 || info.compression != 0) return false;
  if (!supportedDepth(info.bitsPerPixel)) return false;
  // INT32_MIN has no positive counterpart, so negating it on the next line would overflow.
  if (info.width < 0 || info.height == INT32_MIN) return false;
  if (h.width != info.width || h.height != (info.height < 0 ? -info.height : info.height)) return false;
  return h.colourTableSize % 4 == 0;
}
}  // namespace

ImageHeader readImageHeader(std::span<const uint8_t> bytes) {
  ImageHeader header;
  std::memcpy(&header, bytes.data(), sizeof header);
  return header;
}

void writeImageHeader(std::span<uint8_t> bytes, const ImageHeader& header) {
  std::memcpy(bytes.data(), &header, sizeof header);
}

std::optional<PixelLayout> pixelLayoutOf(std::span<const uint8_t> bytes) {
  if (bytes.size() < kImageHeaderSize) return std::nullopt;
  const ImageHeader h = readImageHeader(bytes);
  if (!headerHoldsTogether(h)) return std::nullopt;
  PixelLayout layout;
  layout.width = h.width;
  layout.height = h.height;
  layout.topDown = h.info.height < 0;
  layout.bitsPerPixel = h.info.bitsPerPixel;
  layout.stride = paddedRowBytes(static_cast<uint64_t>(h.width), h.info.bitsPerPixel);
  // Summed in 64 bits, since two sizes near 4 GiB would wrap in 32.
  const uint64_t end = uint64_t{kImageHeaderSize} + h.colourTableSize + h.pixelDataSize;
  // A row of 5 pixels at 24 bits is 15 bytes padded to 16, so 3 rows need a pixelDataSize of at
  // least 48; a larger one is accepted.
  if (end > bytes.size() || layout.stride * static_cast<uint64_t>(h.height) > h.pixelDataSize) return std::nullopt;
  layout.tableColours = h.colourTableSize / 4;
  layout.pixelOffset = kImageHeaderSize + h.colourTableSize;
  return layout;
}

std::vector<uint8_t> newRecordBytes(size_t length, const ImageHeader& header) {
  std::vector<uint8_t> bytes;
  try {
    // At least the header's size, because writeImageHeader() copies a whole header without
    // checking the length.
    bytes.resize(std::max(length, kImageHeaderSize), 0);
  } catch (const std::bad_alloc&) {
    RaiseError(err::kOutOfMemory);
  }
  writeImageHeader(bytes, header);
  return bytes;
}

std::vector<uint8_t> stringBytesOf(const ImageRecord& record) {
  const ImageHeader h = record.header();
  // The 72 is the 64-byte header and 8 zero bytes after the pixels. readPng() allots only 68, so
  // fewer bytes may be copied than the string holds, and the rest stay zero.
  std::vector<uint8_t> bytes(size_t{h.colourTableSize} + h.pixelDataSize + 72, 0);
  const size_t kept = std::min(bytes.size(), record.bytes().size());
  std::copy_n(record.bytes().begin(), kept, bytes.begin());
  std::fill_n(bytes.begin() + offsetof(ImageHeader, palette), 4, 0);
  return bytes;
}

}  // namespace korvel

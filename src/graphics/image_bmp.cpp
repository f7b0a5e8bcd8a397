/*
 * Converts between BMP file bytes and image records, which share the information header, colour
 * table and pixels byte for byte. readBmp checks the sizes from the outside in, each test making
 * the next read or subtraction valid, and only then builds the record. bmpFileBytes goes the other
 * way and puts a new file header in front of the record's own bytes.
 */
#include "graphics/image_bmp.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "base/errors.h"

namespace korvel {

namespace {
constexpr size_t kFileSizeAt = 2;
constexpr size_t kPixelOffsetAt = 10;

// memcpy because the fields sit at offsets such as 10 that are not aligned for a 32-bit read.
// There is no bounds check: the caller must have made sure that at + 4 bytes exist.
uint32_t word32At(std::span<const uint8_t> bytes, size_t at) {
  uint32_t v;
  std::memcpy(&v, bytes.data() + at, 4);
  return v;
}

void putWord32(std::vector<uint8_t>& bytes, size_t at, uint32_t v) { std::memcpy(bytes.data() + at, &v, 4); }

[[noreturn]] void refuse() { RaiseError(err::kWrongFileType); }

// 32 bits as well as the classic depths: a box kept from a true-colour window has 32 bits per
// pixel, and the file it is written to must read back.
bool fileDepth(uint16_t bits) { return bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32; }

// The colour count of an information header: 24- and 32-bit images have no table; indexed ones
// the colours used, or all their depth can index when that is 0, never more.
uint32_t colourCount(const BitmapInfoHeader& info) {
  if (info.bitsPerPixel == 24 || info.bitsPerPixel == 32) return 0;
  const uint32_t most = uint32_t{1} << info.bitsPerPixel;
  if (info.coloursUsed > most) refuse();
  return info.coloursUsed != 0 ? info.coloursUsed : most;
}

// Needs at least 54 bytes in `file`, which readBmp tests first. INT32_MIN is refused as a height
// because readBmp negates negative heights, and that one has no positive counterpart.
BitmapInfoHeader checkedInfo(std::span<const uint8_t> file) {
  BitmapInfoHeader info;
  std::memcpy(&info, file.data() + kBmpFileHeaderSize, sizeof info);
  if (info.size != kInfoHeaderSize || info.planes != 1 || info.compression != 0) refuse();
  if (!fileDepth(info.bitsPerPixel) || info.width < 0 || info.height == INT32_MIN) refuse();
  return info;
}
}  // namespace

ImageRecord readBmp(std::span<const uint8_t> file) {
  if (file.size() < kBmpFileHeaderSize + kInfoHeaderSize || file[0] != 'B' || file[1] != 'M') refuse();
  const uint64_t fileSize = word32At(file, kFileSizeAt);
  // The size field may be smaller than the data given, and bytes past it are then ignored; it may
  // not be larger.
  if (fileSize < kBmpFileHeaderSize + kInfoHeaderSize || fileSize > file.size()) refuse();
  const BitmapInfoHeader info = checkedInfo(file);
  const uint64_t tableSize = 4 * uint64_t{colourCount(info)};
  const uint64_t bitmapPart = fileSize - kBmpFileHeaderSize;
  // Keeps the unsigned subtraction for pixelSize from wrapping round.
  if (bitmapPart < kInfoHeaderSize + tableSize) refuse();
  // An 8-bit image with coloursUsed 0 has 256 entries of 4 bytes, so its pixels must start at 14 +
  // 40 + 1024 = 1078.
  if (word32At(file, kPixelOffsetAt) != kBmpFileHeaderSize + kInfoHeaderSize + tableSize) refuse();
  const int32_t height = info.height < 0 ? -info.height : info.height;
  const uint64_t pixelSize = bitmapPart - kInfoHeaderSize - tableSize;
  // Both factors are 64-bit: even 2^31 - 1 rows of 2^31 - 1 pixels at 4 bytes each stay below
  // 2^64, so a huge claimed size cannot wrap into a small one.
  if (paddedRowBytes(static_cast<uint64_t>(info.width), info.bitsPerPixel) * static_cast<uint64_t>(height) >
      pixelSize) {
    refuse();
  }
  ImageHeader header{};
  header.width = info.width;
  header.height = height;
  header.colourTableSize = static_cast<uint32_t>(tableSize);
  header.pixelDataSize = static_cast<uint32_t>(pixelSize);
  // The information header keeps the sign of its height, while header.height above holds the
  // absolute value.
  header.info = info;
  std::vector<uint8_t> bytes = newRecordBytes(static_cast<size_t>(fileSize) + kBmpFileHeaderSize, header);
  std::copy(file.begin() + kBmpFileHeaderSize + kInfoHeaderSize, file.begin() + static_cast<ptrdiff_t>(fileSize),
            bytes.begin() + kImageHeaderSize);
  return ImageRecord(std::move(bytes));
}

std::vector<uint8_t> bmpFileBytes(std::span<const uint8_t> record) {
  const ImageHeader h = readImageHeader(record);
  const size_t body = kInfoHeaderSize + size_t{h.colourTableSize} + h.pixelDataSize;
  // The zero fill also supplies the two reserved words at bytes 6 to 9, which are not written
  // below.
  std::vector<uint8_t> file(kBmpFileHeaderSize + body, 0);
  file[0] = 'B';
  file[1] = 'M';
  putWord32(file, kFileSizeAt, h.colourTableSize + h.pixelDataSize + 54);
  putWord32(file, kPixelOffsetAt, h.colourTableSize + 54);
  const auto from = record.begin() + kInfoHeaderOffset;
  std::copy(from, from + static_cast<ptrdiff_t>(body), file.begin() + kBmpFileHeaderSize);
  return file;
}

}  // namespace korvel

// Image records: the bytes of an image as the program holds it in a string. A 64-byte header (the
// record's own words, then a Windows BITMAPINFOHEADER) is followed by the colour table, 4 bytes
// per colour (blue, green, red, 0), and the pixel rows, each padded to a multiple of 4 bytes. All
// integers are little-endian.
//
// Word 4 names the record's palette. A host pointer does not fit in it, so a record keeps its
// palette beside its bytes and the word stays zero: every image string has it zero anyway.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "toolkit/palette.h"

namespace korvel {

static_assert(std::endian::native == std::endian::little, "image records are read in place as little-endian");

struct BitmapInfoHeader {
  uint32_t size;  // 40
  int32_t width;
  int32_t height;  // positive: rows stored bottom-up; negative: top-down
  uint16_t planes;
  uint16_t bitsPerPixel;
  uint32_t compression;
  uint32_t imageSize;
  int32_t horizontalResolution;
  int32_t verticalResolution;
  uint32_t coloursUsed;
  uint32_t coloursImportant;
};

struct ImageHeader {
  uint32_t zero;
  uint32_t palette;
  int32_t width;
  int32_t height;
  uint32_t colourTableSize;
  uint32_t pixelDataSize;
  BitmapInfoHeader info;
};

static_assert(sizeof(BitmapInfoHeader) == 40);
static_assert(offsetof(BitmapInfoHeader, planes) == 12);
static_assert(offsetof(BitmapInfoHeader, bitsPerPixel) == 14);
static_assert(offsetof(BitmapInfoHeader, compression) == 16);
static_assert(offsetof(BitmapInfoHeader, coloursUsed) == 32);
static_assert(offsetof(BitmapInfoHeader, coloursImportant) == 36);
static_assert(sizeof(ImageHeader) == 64);
static_assert(offsetof(ImageHeader, palette) == 4);
static_assert(offsetof(ImageHeader, width) == 8);
static_assert(offsetof(ImageHeader, height) == 12);
static_assert(offsetof(ImageHeader, colourTableSize) == 16);
static_assert(offsetof(ImageHeader, pixelDataSize) == 20);
static_assert(offsetof(ImageHeader, info) == 24);

inline constexpr size_t kImageHeaderSize = sizeof(ImageHeader);
inline constexpr uint32_t kInfoHeaderSize = sizeof(BitmapInfoHeader);
inline constexpr size_t kInfoHeaderOffset = offsetof(ImageHeader, info);

// No record, and no file read to make one, may be larger: the VM arena that image strings live in
// is 1 GiB, and a record larger than this could not become a string beside the program's data.
inline constexpr uint64_t kMostImageBytes = uint64_t{256} << 20;

// Where a record's pixels are and how to read them, once its header has been checked against its
// length.
struct PixelLayout {
  int32_t width = 0;
  int32_t height = 0;  // rows
  bool topDown = false;
  uint16_t bitsPerPixel = 0;
  uint64_t stride = 0;        // bytes per padded row
  uint32_t tableColours = 0;  // entries present in the colour table
  size_t pixelOffset = 0;
};

// Bytes per row of `width` pixels of `bits` each, padded to 4 bytes.
constexpr uint64_t paddedRowBytes(uint64_t width, uint64_t bits) { return (width * bits + 31) / 32 * 4; }

ImageHeader readImageHeader(std::span<const uint8_t> bytes);  // needs kImageHeaderSize bytes
void writeImageHeader(std::span<uint8_t> bytes, const ImageHeader& header);

// The layout of a record whose header holds together: the device-independent form (first two words
// zero), a 40-byte information header, one plane, 1, 4, 8, 16, 24 or 32 bits per pixel without
// compression, width and height that agree with the information header, and a colour table and
// pixel rows that lie inside the bytes. Anything else is no layout: the bytes may come from a
// program or a file and can be anything.
std::optional<PixelLayout> pixelLayoutOf(std::span<const uint8_t> bytes);

struct PaletteDeleter {
  void operator()(ToolkitPalette* palette) const { xp_palet_destroy(palette); }
};
using PalettePtr = std::unique_ptr<ToolkitPalette, PaletteDeleter>;

// A record with its palette, which it owns. Every record made by the image-file operations has a
// valid layout.
class ImageRecord {
 public:
  ImageRecord() = default;
  explicit ImageRecord(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

  const std::vector<uint8_t>& bytes() const { return bytes_; }
  ImageHeader header() const { return readImageHeader(bytes_); }
  ToolkitPalette* palette() const { return palette_.get(); }
  void setPalette(PalettePtr palette) { palette_ = std::move(palette); }

 private:
  std::vector<uint8_t> bytes_;
  PalettePtr palette_;
};

// A record of `length` zero bytes with the header filled for pixel rows of the given form; the
// caller puts the colour table and the pixels in. `length` must be at least the header, table and
// pixels. Raises 5000 when the memory cannot be had.
std::vector<uint8_t> newRecordBytes(size_t length, const ImageHeader& header);

// What an image string holds for the record: the record's bytes with the palette word zero,
// colour table size + pixel data size + 72 bytes long (zero bytes after the pixels).
std::vector<uint8_t> stringBytesOf(const ImageRecord& record);

}  // namespace korvel

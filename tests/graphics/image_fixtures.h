// Small images for the image-file tests, made by the tests themselves: records laid out by hand,
// PNG files through libpng and JPEG files through libjpeg.
#pragma once

#include <jpeglib.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "graphics/image_record.h"

namespace korvel::testing {

using Bytes = std::vector<uint8_t>;

inline void putWord(Bytes& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }
inline void putHalf(Bytes& b, size_t at, uint16_t v) { std::memcpy(b.data() + at, &v, 2); }
inline uint32_t wordAt(const Bytes& b, size_t at) {
  uint32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

// A record as box keep makes one: header, colour table (0xRRGGBB each, stored blue, green, red,
// 0), then the rows given top row first (unpadded), stored bottom-up unless topDown.
inline Bytes makeRecord(int32_t width, uint16_t bits, const std::vector<uint32_t>& table,
                        const std::vector<Bytes>& rows, bool topDown = false) {
  const auto height = static_cast<int32_t>(rows.size());
  const size_t stride = paddedRowBytes(static_cast<uint64_t>(width), bits);
  const size_t tableSize = 4 * table.size();
  Bytes b(64 + tableSize + stride * rows.size(), 0);
  putWord(b, 8, static_cast<uint32_t>(width));
  putWord(b, 12, static_cast<uint32_t>(height));
  putWord(b, 16, static_cast<uint32_t>(tableSize));
  putWord(b, 20, static_cast<uint32_t>(stride * rows.size()));
  putWord(b, 24, 40);
  putWord(b, 28, static_cast<uint32_t>(width));
  putWord(b, 32, static_cast<uint32_t>(topDown ? -height : height));
  putHalf(b, 36, 1);
  putHalf(b, 38, bits);
  putWord(b, 56, static_cast<uint32_t>(table.size()));
  for (size_t i = 0; i < table.size(); i++) {
    b[64 + 4 * i] = static_cast<uint8_t>(table[i]);
    b[65 + 4 * i] = static_cast<uint8_t>(table[i] >> 8);
    b[66 + 4 * i] = static_cast<uint8_t>(table[i] >> 16);
  }
  for (size_t y = 0; y < rows.size(); y++) {
    const size_t stored = topDown ? y : rows.size() - 1 - y;
    std::copy(rows[y].begin(), rows[y].end(), b.begin() + static_cast<ptrdiff_t>(64 + tableSize + stored * stride));
  }
  return b;
}

// The BMP file of a record: "BM", sizes, then the record from byte 24.
inline Bytes bmpOf(const Bytes& record) {
  Bytes file(14, 0);
  file[0] = 'B';
  file[1] = 'M';
  const uint32_t body = static_cast<uint32_t>(record.size() - 24);
  putWord(file, 2, body + 14);
  putWord(file, 10, wordAt(record, 16) + 54);
  file.insert(file.end(), record.begin() + 24, record.end());
  return file;
}

inline void writeFile(const std::string& path, const Bytes& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

inline Bytes readFile(const std::string& path) {
  Bytes bytes;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return bytes;
  for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(static_cast<uint8_t>(c));
  std::fclose(f);
  return bytes;
}

struct PngFixture {
  PngFixture(uint32_t w, uint32_t h, int type, int depth, std::vector<Bytes> packedRows)
      : width(w), height(h), colourType(type), bitDepth(depth), rows(std::move(packedRows)) {}

  uint32_t width = 1;
  uint32_t height = 1;
  int colourType = PNG_COLOR_TYPE_RGB;
  int bitDepth = 8;
  std::vector<Bytes> rows;  // packed samples as PNG stores them, top row first
  std::vector<png_color> palette;
  std::vector<png_byte> transparency;  // palette alpha
  std::optional<png_color_16> background;
  bool interlaced = false;
};

// The test fixture's writer: errors abort the test program, which is what a broken fixture is.
inline void writePngFile(const std::string& path, const PngFixture& fixture) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, f);
  png_set_IHDR(png, info, fixture.width, fixture.height, fixture.bitDepth, fixture.colourType,
               fixture.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!fixture.palette.empty())
    png_set_PLTE(png, info, fixture.palette.data(), static_cast<int>(fixture.palette.size()));
  if (!fixture.transparency.empty()) {
    png_set_tRNS(png, info, fixture.transparency.data(), static_cast<int>(fixture.transparency.size()), nullptr);
  }
  if (fixture.background) png_set_bKGD(png, info, &*fixture.background);
  png_write_info(png, info);
  std::vector<png_bytep> rows;
  for (const Bytes& r : fixture.rows) rows.push_back(const_cast<png_bytep>(r.data()));
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
}

// A JPEG of solid colour (or grey with one component), with or without the JFIF marker.
inline Bytes jpegOf(uint32_t width, uint32_t height, int components, const uint8_t* colour, bool jfif = true) {
  jpeg_compress_struct c{};
  jpeg_error_mgr errors{};
  c.err = jpeg_std_error(&errors);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = width;
  c.image_height = height;
  c.input_components = components;
  c.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&c);
  c.write_JFIF_header = jfif ? TRUE : FALSE;
  jpeg_set_quality(&c, 95, TRUE);
  jpeg_start_compress(&c, TRUE);
  Bytes row(static_cast<size_t>(width) * components);
  for (size_t i = 0; i < row.size(); i++) row[i] = colour[i % static_cast<size_t>(components)];
  while (c.next_scanline < c.image_height) {
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  Bytes bytes(out, out + size);
  jpeg_destroy_compress(&c);
  std::free(out);
  return bytes;
}

}  // namespace korvel::testing

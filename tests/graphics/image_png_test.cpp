// PNG files: every colour type read as a 24-bit top-down record in blue, green, red order,
// transparency composed onto white or the file's background, and records of every depth written
// as RGB and read back.
#include "graphics/image_png.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include "builtins/scratch_dir.h"
#include "graphics/image_files.h"
#include "graphics/image_pixels.h"
#include "image_fixtures.h"
#include "support/value_testing.h"

namespace korvel {
namespace {

using testing::Bytes;
using testing::makeRecord;
using testing::PngFixture;
using testing::raisedBy;
using testing::ScratchDir;

// The colours of a record's pixels, top row first, through the same reader drawing uses.
std::vector<uint32_t> coloursOf(const ImageRecord& record) {
  const std::optional<PixelLayout> layout = pixelLayoutOf(record.bytes());
  // A failed EXPECT does not stop the function, so the return below is what keeps the empty layout
  // from being dereferenced.
  EXPECT_TRUE(layout);
  std::vector<uint32_t> colours;
  if (!layout) return colours;
  const RecordPixels pixels(record.bytes(), *layout);
  // Rows run from y = 0 down and pixels from left to right, the order in which the expected lists
  // are written.
  for (int32_t y = 0; y < pixels.height(); y++) {
    for (int32_t x = 0; x < pixels.width(); x++) colours.push_back(pixels.at(x, y));
  }
  return colours;
}

// The fixture is written as a real file and read back as bytes, so readPng sees what libpng
// produces. The directory has to last only until those bytes are loaded.
ImageRecord readPngFixture(const PngFixture& fixture) {
  ScratchDir dir;
  testing::writePngFile(dir / "in.png", fixture);
  return readPng(testing::readFile(dir / "in.png"));
}

struct PngCase {
  const char* name;
  PngFixture fixture;
  std::vector<uint32_t> colours;  // expected, top row first
};

// The fields of png_color_16 are palette index, red, green, blue and grey; index and grey stay 0
// because only RGB fixtures use this.
png_color_16 backgroundRgb(png_uint_16 r, png_uint_16 g, png_uint_16 b) { return png_color_16{0, r, g, b, 0}; }

// Each fixture gives width, height, colour type, bit depth and then the raw bytes of each row, so
// samples under 8 bits are packed by hand.
std::vector<PngCase> readCases() {
  std::vector<PngCase> cases;
  cases.push_back({"RGB",
                   {2, 2, PNG_COLOR_TYPE_RGB, 8, {{255, 0, 0, 0, 255, 0}, {0, 0, 255, 1, 2, 3}}},
                   {0xFF0000, 0x00FF00, 0x0000FF, 0x010203}});
  // 16-bit samples are stored high byte first: 0x1234, 0xABCD and 0xFFFF come out as 0x12, 0xAB
  // and 0xFF.
  cases.push_back(
      {"RGB 16-bit cut to 8", {1, 1, PNG_COLOR_TYPE_RGB, 16, {{0x12, 0x34, 0xAB, 0xCD, 0xFF, 0xFF}}}, {0x12ABFF}});
  cases.push_back({"grey", {3, 1, PNG_COLOR_TYPE_GRAY, 8, {{0, 0x80, 0xFF}}}, {0x000000, 0x808080, 0xFFFFFF}});
  // 0xA0 is 1010 0000. The three pixels take the leading bits 1, 0, 1, giving white, black, white,
  // and the other five bits are padding.
  cases.push_back({"grey 1-bit", {3, 1, PNG_COLOR_TYPE_GRAY, 1, {{0xA0}}}, {0xFFFFFF, 0x000000, 0xFFFFFF}});
  // Two 4-bit indices share the byte, the left pixel in the high half: 0x10 is entry 1, then entry
  // 0, so the colours come out in reverse table order.
  PngFixture palette{2, 1, PNG_COLOR_TYPE_PALETTE, 4, {{0x10}}};
  palette.palette = {{10, 20, 30}, {40, 50, 60}};
  cases.push_back({"palette 4-bit", palette, {0x28323C, 0x0A141E}});
  // Fully transparent pixels show the background, opaque ones themselves.
  cases.push_back(
      {"RGBA onto white", {2, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, {{1, 2, 3, 0, 9, 8, 7, 255}}}, {0xFFFFFF, 0x090807}});
  // The samples are black with alpha 0, so white can only come from the background.
  cases.push_back(
      {"RGBA 16-bit onto white", {1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 16, {{0, 0, 0, 0, 0, 0, 0, 0}}}, {0xFFFFFF}});
  cases.push_back(
      {"grey and alpha onto white", {2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {{0, 0, 0x40, 255}}}, {0xFFFFFF, 0x404040}});
  PngFixture ownBackground{2, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, {{1, 2, 3, 0, 9, 8, 7, 255}}};
  // 200, 0, 100 is 0xC80064. It must win over the default white under the first pixel, and leave
  // the opaque second one alone.
  ownBackground.background = backgroundRgb(200, 0, 100);
  cases.push_back({"RGBA onto its own background", ownBackground, {0xC80064, 0x090807}});
  PngFixture transparentIndex{2, 1, PNG_COLOR_TYPE_PALETTE, 8, {{0, 1}}};
  transparentIndex.palette = {{10, 20, 30}, {40, 50, 60}};
  // One alpha value covers entry 0 only; PNG treats palette entries beyond the list as opaque, so
  // entry 1 keeps its colour.
  transparentIndex.transparency = {0};
  cases.push_back({"palette with a transparent entry", transparentIndex, {0xFFFFFF, 0x28323C}});
  // Nine different greys, so a pixel that an interlace pass puts in the wrong place shows up in
  // the comparison.
  PngFixture interlaced{3, 3, PNG_COLOR_TYPE_GRAY, 8, {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}}};
  interlaced.interlaced = true;
  cases.push_back({"interlaced",
                   interlaced,
                   {0x000000, 0x010101, 0x020202, 0x030303, 0x040404, 0x050505, 0x060606, 0x070707, 0x080808}});
  return cases;
}

TEST(PngFiles, EveryKindReadsAsTopDown24BitBlueGreenRed) {
  for (const PngCase& c : readCases()) {
    SCOPED_TRACE(c.name);
    const ImageRecord record = readPngFixture(c.fixture);
    const ImageHeader h = record.header();
    const uint64_t stride = paddedRowBytes(c.fixture.width, 24);
    EXPECT_EQ(h.width, static_cast<int32_t>(c.fixture.width));
    EXPECT_EQ(h.height, static_cast<int32_t>(c.fixture.height));
    // The negative height marks the rows as stored top-down, while the record's own height above
    // stays positive.
    EXPECT_EQ(h.info.height, -static_cast<int32_t>(c.fixture.height));
    EXPECT_EQ(h.info.bitsPerPixel, 24);
    EXPECT_EQ(h.colourTableSize, 0u);
    EXPECT_EQ(h.pixelDataSize, stride * c.fixture.height);
    // Pixels start at byte 64, so 68 leaves four bytes after the rows.
    EXPECT_EQ(record.bytes().size(), stride * c.fixture.height + 68);
    EXPECT_EQ(coloursOf(record), c.colours);
  }
}

TEST(PngFiles, FirstPixelStoredBlueFirst) {
  const ImageRecord record = readPngFixture({1, 1, PNG_COLOR_TYPE_RGB, 8, {{0x11, 0x22, 0x33}}});
  EXPECT_EQ(record.bytes()[64], 0x33);
  EXPECT_EQ(record.bytes()[65], 0x22);
  EXPECT_EQ(record.bytes()[66], 0x11);
}

TEST(PngFiles, BrokenFilesAreRefused) {
  ScratchDir dir;
  testing::writePngFile(dir / "good.png", {4, 4, PNG_COLOR_TYPE_RGB, 8, std::vector<Bytes>(4, Bytes(12, 7))});
  const Bytes good = testing::readFile(dir / "good.png");
  // The intact file must be readable first, or the refusals below would prove nothing about the
  // damage done to each copy.
  ASSERT_NO_THROW(readPng(good));
  // Losing one byte spoils the signature. That gives 7104, whereas a file with a good signature
  // that fails later gives 5000.
  EXPECT_EQ(raisedBy([&] { readPng(Bytes(good.begin() + 1, good.end())); }), 7104) << "no signature";
  EXPECT_EQ(raisedBy([&] { readPng(Bytes()); }), 7104) << "empty";
  EXPECT_EQ(raisedBy([&] { readPng(Bytes(good.begin(), good.begin() + 8)); }), 5000) << "signature only";
  // The closing IEND chunk takes 12 bytes, so cutting 20 also removes the last eight bytes of the
  // chunk before it.
  EXPECT_EQ(raisedBy([&] { readPng(Bytes(good.begin(), good.end() - 20)); }), 5000) << "cut in the data";
  Bytes corrupt = good;
  corrupt[20] ^= 0xFF;  // inside the header chunk: its CRC no longer matches
  EXPECT_EQ(raisedBy([&] { readPng(corrupt); }), 5000) << "bad CRC";
  // A header claiming 100000 × 100000 pixels would need 30 GB: refused before any allocation.
  Bytes huge = good;
  // 0x000186A0 is 100000, high byte first, once for the width at offset 16 and once for the height
  // at offset 20.
  const uint8_t size[8] = {0, 1, 0x86, 0xA0, 0, 1, 0x86, 0xA0};
  std::copy(size, size + 8, huge.begin() + 16);
  // A chunk's CRC covers its type and data, here 4 + 13 = 17 bytes from offset 12. It is computed
  // after the new size is in place; with the old CRC the file would be refused as corrupt and the
  // size would go untested.
  const uint32_t crc = static_cast<uint32_t>(crc32(0, huge.data() + 12, 17));
  // The CRC is stored high byte first: the shifts are 24, 16, 8 and 0 for bytes 29 to 32.
  for (int i = 0; i < 4; i++) huge[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
  EXPECT_EQ(raisedBy([&] { readPng(huge); }), 5000) << "huge";
}

struct WriteCase {
  const char* name;
  Bytes record;
  std::vector<uint32_t> colours;  // top row first
};

// Table depths are packed from the high bits: 0x40 is 0100 0000, so three 1-bit pixels take
// entries 0, 1, 0, and 0xA0 gives 1, 0, 1. At 4 bits, 0x12 0x00 gives entries 1, 2, 0. Rows are
// listed top first whichever way the record stores them, so both two-row 24-bit cases expect the
// same colours.
std::vector<WriteCase> writeCases() {
  return {
      {"1-bit through the table",
       makeRecord(3, 1, {0x102030, 0xF0E0D0}, {{0x40}, {0xA0}}),
       {0x102030, 0xF0E0D0, 0x102030, 0xF0E0D0, 0x102030, 0xF0E0D0}},
      {"4-bit through the table",
       makeRecord(3, 4, {0x000000, 0xFF0000, 0x00FF00}, {{0x12, 0x00}}),
       {0xFF0000, 0x00FF00, 0x000000}},
      {"8-bit through the table", makeRecord(2, 8, {0x010203, 0x040506}, {{1, 0}}), {0x040506, 0x010203}},
      {"8-bit index beyond the table is black", makeRecord(1, 8, {0xFFFFFF}, {{7}}), {0x000000}},
      // 5-5-5, lowest bits blue: 0x7FFF white; red 16 gives 16 · 255 / 31 = 131 (truncated).
      {"16-bit 5-5-5", makeRecord(2, 16, {}, {{0xFF, 0x7F, 0x00, 0x40}}), {0xFFFFFF, 0x830000}},
      {"24-bit", makeRecord(1, 24, {}, {{0x30, 0x20, 0x10}, {0x60, 0x50, 0x40}}), {0x102030, 0x405060}},
      {"24-bit top-down", makeRecord(1, 24, {}, {{0x30, 0x20, 0x10}, {0x60, 0x50, 0x40}}, true), {0x102030, 0x405060}},
      {"32-bit drops the fourth byte", makeRecord(1, 32, {}, {{0x03, 0x02, 0x01, 0xEE}}), {0x010203}},
  };
}

TEST(PngFiles, RecordsOfEveryDepthWriteAsRgb) {
  ScratchDir dir;
  for (const WriteCase& c : writeCases()) {
    SCOPED_TRACE(c.name);
    writeImage("png", c.record, dir / "out.png");
    const Bytes file = testing::readFile(dir / "out.png");
    ASSERT_TRUE(hasPngSignature(file));
    // The header chunk's data starts at byte 16 with eight bytes of width and height, which puts
    // the depth at 24, the colour type at 25 and the interlace method at 28.
    EXPECT_EQ(file[24], 8) << "bit depth";
    EXPECT_EQ(file[25], PNG_COLOR_TYPE_RGB);
    EXPECT_EQ(file[28], PNG_INTERLACE_NONE);
    // The reader is checked on its own against libpng's fixtures above, so a swapped channel here
    // points to the writer.
    EXPECT_EQ(coloursOf(readPng(file)), c.colours);
  }
}

TEST(PngFiles, EmptyImageIsALibpngError) {
  ScratchDir dir;
  // The width is 0, which libpng does not accept in a header.
  EXPECT_EQ(raisedBy([&] { writeImage("PNG", makeRecord(0, 24, {}, {}), dir / "e.png"); }), 5000);
}

}  // namespace
}  // namespace korvel

// JPEG decoding: quantised to the colours of a 2-, 16- or 256-colour display, true colour on a
// display of more, greyscale always through a grey table, and libjpeg's failures as messages.
#include "graphics/image_jpeg.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "graphics/image_pixels.h"
#include "image_fixtures.h"
#include "support/value_testing.h"

namespace korvel {
namespace {

using testing::Bytes;

// Red, green, blue. Packed as 0xRRGGBB this is 0xFA780A, the value the decoded pixels are compared
// with.
constexpr uint8_t kOrange[3] = {250, 120, 10};
constexpr intptr_t kTrueColour = 5;

// The row callback takes no argument that could carry a tally, so the count lives out here and a
// test must zero it before decoding.
int rowsSeen = 0;
void countRow() { rowsSeen++; }

// Within the error a lossy file allows.
bool near(uint32_t colour, uint32_t expected) {
  // The shifts pick blue, green and red in turn, so a tag in the top byte plays no part.
  for (int shift : {0, 8, 16}) {
    // Both channels become signed before the subtraction, as an unsigned difference would wrap.
    // 0x78 against 0x7E differs by 6 and passes; 0x7F would fail.
    if (std::abs(static_cast<int>((colour >> shift) & 0xFF) - static_cast<int>((expected >> shift) & 0xFF)) > 6)
      return false;
  }
  return true;
}

TEST(JpegFiles, TrueColourDisplayGives24BitBlueGreenRed) {
  rowsSeen = 0;
  const JpegDecoding d = decodeJpeg(testing::jpegOf(5, 3, 3, kOrange), kTrueColour, countRow);
  ASSERT_TRUE(d.record) << d.failure;
  const ImageHeader h = d.record->header();
  const uint64_t stride = paddedRowBytes(5, 24);
  EXPECT_EQ(h.width, 5);
  EXPECT_EQ(h.height, 3);
  EXPECT_EQ(h.info.height, -3);
  EXPECT_EQ(h.info.bitsPerPixel, 24);
  EXPECT_EQ(h.colourTableSize, 0u);
  EXPECT_EQ(h.pixelDataSize, stride * 3);
  // The pixels start at byte 64, so a total of 72 beyond the rows leaves eight bytes after the
  // last one.
  EXPECT_EQ(d.record->bytes().size(), stride * 3 + 72);
  EXPECT_EQ(rowsSeen, 3);
  const uint8_t* first = d.record->bytes().data() + 64;
  // The bytes 0A 78 FA are put together from the third down, giving 0xFA780A; a record stored red
  // first would give 0x0A78FA and fail.
  EXPECT_TRUE(near(uint32_t{first[2]} << 16 | first[1] << 8 | first[0], 0xFA780A)) << "stored blue, green, red";
}

struct QuantisedCase {
  intptr_t colourClass;
  uint32_t mostColours;
};

TEST(JpegFiles, PaletteDisplaysGetAQuantised8BitImage) {
  for (const QuantisedCase c :
       {QuantisedCase{0, 2}, QuantisedCase{1, 16}, QuantisedCase{2, 16}, QuantisedCase{3, 256}}) {
    SCOPED_TRACE(c.colourClass);
    const JpegDecoding d = decodeJpeg(testing::jpegOf(6, 2, 3, kOrange), c.colourClass, nullptr);
    ASSERT_TRUE(d.record) << d.failure;
    const ImageHeader h = d.record->header();
    // The table may hold fewer colours than the display allows, so every size and offset below
    // follows from this count, not from mostColours.
    const uint32_t n = h.info.coloursUsed;
    EXPECT_GE(n, 1u);
    EXPECT_LE(n, c.mostColours);
    EXPECT_EQ(h.info.bitsPerPixel, 8);
    EXPECT_EQ(h.info.height, -2);
    EXPECT_EQ(h.colourTableSize, 4 * n);
    EXPECT_EQ(h.pixelDataSize, paddedRowBytes(6, 8) * 2);
    EXPECT_EQ(d.record->bytes().size(), h.pixelDataSize + 4 * n + 72);
    const std::optional<PixelLayout> layout = pixelLayoutOf(d.record->bytes());
    ASSERT_TRUE(layout);
    const RecordPixels pixels(d.record->bytes(), *layout);
    for (uint32_t i = 0; i < n; i++) EXPECT_EQ(d.record->bytes()[64 + 4 * i + 3], 0) << "table entry " << i;
    // Every pixel indexes the table (an index beyond it would read as black).
    const uint8_t* indices = d.record->bytes().data() + 64 + 4 * n;
    for (int i = 0; i < 6; i++) EXPECT_LT(indices[i], n);
    // Two colours need not include one near orange, so the colour itself is checked only from 16
    // up.
    if (c.mostColours >= 16) {
      EXPECT_TRUE(near(pixels.at(0, 0), 0xFA780A)) << std::hex << pixels.at(0, 0);
    }
  }
}

TEST(JpegFiles, GreyscaleCountsAsA256ColourDisplay) {
  const uint8_t grey[1] = {90};
  // The file has one component but the true-colour class is passed, so an 8-bit result shows that
  // the file decides here and not the display.
  const JpegDecoding d = decodeJpeg(testing::jpegOf(4, 4, 1, grey), kTrueColour, nullptr);
  ASSERT_TRUE(d.record) << d.failure;
  const ImageHeader h = d.record->header();
  EXPECT_EQ(h.info.bitsPerPixel, 8);
  const uint32_t n = h.info.coloursUsed;
  ASSERT_GE(n, 1u);
  EXPECT_LE(n, 256u);
  for (uint32_t i = 0; i < n; i++) {
    const uint8_t* entry = d.record->bytes().data() + 64 + 4 * i;
    EXPECT_TRUE(entry[0] == entry[1] && entry[1] == entry[2]) << "entry " << i << " is grey";
  }
  const RecordPixels pixels(d.record->bytes(), *pixelLayoutOf(d.record->bytes()));
  EXPECT_TRUE(near(pixels.at(3, 3), 0x5A5A5A));
}

TEST(JpegFiles, UndecodableFileGivesLibjpegsMessage) {
  Bytes broken = testing::jpegOf(4, 4, 3, kOrange);
  broken.resize(20);  // the markers before the frame header, then nothing
  // Three ways to fail: a JPEG start that breaks off, bytes of another kind, and no bytes. Each
  // must come back as a message without a record.
  for (const Bytes& file : {broken, Bytes{'n', 'o', 't', ' ', 'j', 'p', 'e', 'g'}, Bytes{}}) {
    const JpegDecoding d = decodeJpeg(file, kTrueColour, nullptr);
    EXPECT_FALSE(d.record);
    EXPECT_FALSE(d.failure.empty());
  }
}

TEST(JpegFiles, HugeDimensionsAreRefusedBeforeDecoding) {
  Bytes file = testing::jpegOf(8, 8, 3, kOrange);
  // The baseline frame header: FF C0, length, precision, height, width.
  for (size_t i = 0; i + 8 < file.size(); i++) {
    // With the marker at i, the height is at i + 5 and the width at i + 7, high byte first. The
    // loop bound keeps i + 8, the last byte patched, inside the file.
    if (file[i] != 0xFF || file[i + 1] != 0xC0) continue;
    // 0xFFDC is 65500, the largest side libjpeg itself accepts, so the refusal has to come from
    // the decoder's own size check.
    file[i + 5] = 0xFF, file[i + 6] = 0xDC;  // height 65500
    file[i + 7] = 0xFF, file[i + 8] = 0xDC;  // width 65500
    break;
  }
  // This refusal is raised as an error number, unlike libjpeg's failures, which are returned in
  // the result.
  EXPECT_EQ(testing::raisedBy([&] { decodeJpeg(file, kTrueColour, nullptr); }), 5000);
}

}  // namespace
}  // namespace korvel

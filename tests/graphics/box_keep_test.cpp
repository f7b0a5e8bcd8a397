// Box keep: the pixel format each colour class gets, the record's header and length, how each
// depth stores its pixels (indexed ones through the nearest colour of the system palette's first
// entries), pixels off the surface, rectangles that make no image or too large a one, and a kept
// box written as a BMP file and read back.
#include "graphics/box_keep.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>

#include "graphics/colour_table.h"
#include "graphics/image_files.h"
#include "graphics/image_pixels.h"
#include "support/box_testing.h"
#include "support/draw_test_helpers.h"
#include "support/drawing_testing.h"
#include "toolkit/palette.h"

namespace korvel {
namespace {

using test::Bytes;
using test::wordAt;

constexpr BoxFormat kTrueColour{32, 0};

// Paints the canvas from rows of letters, top row first.
void paint(test::Canvas& canvas, const std::vector<std::string>& lines) {
  for (size_t y = 0; y < lines.size(); y++) {
    for (size_t x = 0; x < lines[y].size(); x++) {
      canvas.surface().setPixel(static_cast<int>(x), static_cast<int>(y), test::letterColours().at(lines[y][x]));
    }
  }
}

// The kept pixels as rows of letters, read back as the image operations read records.
std::vector<std::string> letters(const Bytes& record) {
  const std::optional<PixelLayout> layout = pixelLayoutOf(record);
  if (!layout) return {"no layout"};
  const RecordPixels pixels(record, *layout);
  const std::map<Colour, char> legend = test::letterLegend();
  std::vector<std::string> lines;
  for (int32_t y = 0; y < pixels.height(); y++) {
    std::string line;
    for (int32_t x = 0; x < pixels.width(); x++) {
      const auto found = legend.find(pixels.at(x, y));
      line += found != legend.end() ? found->second : '?';
    }
    lines.push_back(line);
  }
  return lines;
}

size_t systemIndexOf(Colour colour) {
  const PalettePtr system(xp_palet_create(static_cast<int32_t>(PaletteKind::system)));
  return static_cast<size_t>(std::find(system->colours.begin(), system->colours.end(), colour) -
                             system->colours.begin());
}

// The colour table a box takes its entries from depends on the highest colour number; these
// tests use a 256-colour table whatever the display made of it.
class BoxKeep : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = highestColourNumber();
    setHighestColourNumber(255);
  }
  void TearDown() override { setHighestColourNumber(saved_); }

 private:
  int32_t saved_ = 0;
};

TEST(BoxFormat, FollowsTheDisplayColourClass) {
  struct Case {
    intptr_t colourClass;
    int32_t deviceBits;
    BoxFormat format;
  } cases[] = {{0, 32, {1, 2}},  {1, 32, {4, 16}}, {2, 32, {4, 16}}, {3, 32, {8, 256}}, {4, 32, {8, 256}},
               {5, 32, {32, 0}}, {5, 24, {24, 0}}, {5, 16, {16, 0}}, {7, 32, {8, 256}}};
  for (const Case& c : cases) {
    const BoxFormat format = boxFormatFor(c.colourClass, c.deviceBits);
    EXPECT_EQ(format, c.format) << "class " << c.colourClass << " gives " << format.bitsPerPixel << " bits";
  }
  // The offscreen display is a true-colour one, and the surfaces hold 32 bits a pixel.
  EXPECT_EQ(displayBoxFormat(), kTrueColour);
}

TEST_F(BoxKeep, ATrueColourBoxIsItsHeaderAndFourBytesAPixelBottomRowFirst) {
  test::Canvas canvas(5, 3);
  paint(canvas, {".RGB.", ".#YC.", "....."});
  const Bytes box = keepBox(canvas.object(), 1, 0, 3, 1, kTrueColour);
  ASSERT_EQ(box.size(), 64u + 4 * 3 * 2);
  struct Field {
    size_t at;
    uint32_t value;
  } fields[] = {{0, 0},  {4, 0},  {8, 3},  {12, 2}, {16, 0}, {20, 24}, {24, 40}, {28, 3}, {32, 2}, {36, 1 | 32 << 16},
                {40, 0}, {44, 0}, {48, 0}, {52, 0}, {56, 0}, {60, 0}};
  for (const Field& f : fields) EXPECT_EQ(wordAt(box, f.at), f.value) << "at " << f.at;
  // Row 1 of the box (black, yellow, cyan) is stored first, each pixel blue, green, red, 0.
  const Bytes firstStored(box.begin() + 64, box.begin() + 76);
  EXPECT_EQ(firstStored, (Bytes{0, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0xFF, 0xFF, 0, 0}));
  EXPECT_EQ(letters(box), (std::vector<std::string>{"RGB", "#YC"}));
  EXPECT_EQ(keepBox(canvas.object(), 2, 2, 2, 2, kTrueColour).size(), 64u + 4);
}

TEST_F(BoxKeep, AOnePixelBoxOnA256ColourDisplayHasTheWholeTable) {
  test::Canvas canvas(20, 20);
  canvas.surface().setPixel(10, 10, test::kRed);
  const Bytes box = keepBox(canvas.object(), 10, 10, 10, 10, BoxFormat{8, 256});
  ASSERT_EQ(box.size(), 64u + 1024 + 4);
  EXPECT_EQ(wordAt(box, 16), 1024u);
  EXPECT_EQ(wordAt(box, 20), 4u);
  EXPECT_EQ(wordAt(box, 56), 256u);  // colours used
  const PalettePtr system(xp_palet_create(static_cast<int32_t>(PaletteKind::system)));
  const std::optional<PixelLayout> layout = pixelLayoutOf(box);
  ASSERT_TRUE(layout);
  const RecordPixels pixels(box, *layout);
  for (uint32_t i = 0; i < 256; i++) ASSERT_EQ(pixels.tableColour(i), system->colours[i]) << i;
  EXPECT_EQ(box[64 + 1024], systemIndexOf(test::kRed));
}

TEST_F(BoxKeep, IndexedPixelsArePackedFromTheHighBitsAsTheirNearestTableColour) {
  test::Canvas canvas(9, 1);
  // The system palette's first 16 entries hold red, green and black, but not pure white or blue:
  // white comes nearest to its off-white (255, 251, 240), and blue, entry 16, to navy (0, 0, 128).
  paint(canvas, {"RG.B#...."});
  const size_t offWhite = systemIndexOf(0xFFFBF0);
  const size_t navy = systemIndexOf(0x000080);
  ASSERT_LT(offWhite, 16u);
  ASSERT_LT(navy, 16u);
  const Bytes four = keepBox(canvas.object(), 0, 0, 4, 0, BoxFormat{4, 16});
  ASSERT_EQ(four.size(), 64u + 64 + 4);  // five pixels: 3 bytes, padded to 4
  const auto nibbles = [](size_t high, size_t low) { return static_cast<uint8_t>(high << 4 | low); };
  EXPECT_EQ(Bytes(four.begin() + 128, four.end()),
            (Bytes{nibbles(systemIndexOf(test::kRed), systemIndexOf(test::kGreen)), nibbles(offWhite, navy),
                   nibbles(systemIndexOf(kBlack), 0), 0}));
  // Two colours, black and dark red: red pixels take dark red, the rest black.
  paint(canvas, {"R#R#R#RR#"});
  const Bytes one = keepBox(canvas.object(), 0, 0, 8, 0, BoxFormat{1, 2});
  ASSERT_EQ(one.size(), 64u + 8 + 4);  // nine pixels: 2 bytes, padded to 4
  EXPECT_EQ(Bytes(one.begin() + 72, one.end()), (Bytes{0xAB, 0x00, 0, 0}));
}

TEST_F(BoxKeep, DirectDepthsGiveBackTheColoursTheyKept) {
  test::Canvas canvas(4, 2);
  const std::vector<std::string> picture = {"RGBY", "CM#."};
  paint(canvas, picture);
  // Components of 0 and 255 survive even the 5 bits a channel of 16-bit pixels.
  for (uint16_t bits : {16, 24, 32}) {
    const Bytes box = keepBox(canvas.object(), 0, 0, 3, 1, BoxFormat{bits, 0});
    EXPECT_EQ(box.size(), 64 + paddedRowBytes(4, bits) * 2) << bits;
    EXPECT_EQ(letters(box), picture) << bits;
  }
}

TEST_F(BoxKeep, ReadsThroughTheClipAndKeepsOffSurfacePixelsBlack) {
  test::Canvas canvas(2, 2);
  paint(canvas, {"RR", "RR"});
  const Rect none{0, 0, 0, 0};
  xp_dwin_set_clip(canvas.object(), &none);
  EXPECT_EQ(letters(keepBox(canvas.object(), -1, -1, 1, 0, kTrueColour)), (std::vector<std::string>{"###", "#RR"}));
}

TEST_F(BoxKeep, RectanglesWithoutAnImageOrWithTooLargeAnOne) {
  test::Canvas canvas(2, 2);
  EXPECT_TRUE(keepBox(canvas.object(), 5, 5, 4, 10, kTrueColour).empty());
  EXPECT_TRUE(keepBox(canvas.object(), 5, 5, 10, 4, kTrueColour).empty());
  EXPECT_TRUE(keepBox(canvas.object(), INT32_MAX, 0, INT32_MIN, 0, kTrueColour).empty());
  EXPECT_EQ(test::raisedBy([&] {
              keepBox(canvas.object(), INT32_MIN, 0, INT32_MAX, 0, BoxFormat{1, 2});
            }),
            err::kOutOfMemory);
  EXPECT_EQ(test::raisedBy([&] { keepBox(canvas.object(), 0, 0, 20000, 20000, kTrueColour); }), err::kOutOfMemory);
}

// The BMP reader takes 1, 4, 8 and 24 bits a pixel, so a box kept on a 256-colour display.
TEST_F(BoxKeep, AKeptBoxWrittenAsABmpFileReadsBackTheSame) {
  test::Canvas canvas(3, 2);
  paint(canvas, {"RG.", "B#Y"});
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("korvel-box-" + std::to_string(getpid()) + ".bmp");
  const Bytes box = keepBox(canvas.object(), 0, 0, 2, 1, BoxFormat{8, 256});
  std::optional<ImageRecord> back;
  const ErrorCode raised = test::raisedBy([&] {
    writeImage("MS BMP", box, file.string());
    back = readImage("", file.string(), false, 0);
  });
  std::filesystem::remove(file);
  ASSERT_EQ(raised, 0);
  ASSERT_TRUE(back);
  // As read, the record is followed by four zero bytes that the file's length adds.
  ASSERT_EQ(back->bytes().size(), box.size() + 4);
  EXPECT_TRUE(std::equal(box.begin(), box.end(), back->bytes().begin()));
}

}  // namespace
}  // namespace korvel

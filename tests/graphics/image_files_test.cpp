// Image files as the built-ins see them: the format a file's bytes show, files that cannot be
// opened or created, formats that cannot be written, and image strings that do not hold records.
#include "graphics/image_files.h"

#include <gtest/gtest.h>

#include <functional>

#include "builtins/scratch_dir.h"
#include "image_fixtures.h"
#include "support/value_testing.h"

namespace korvel {
namespace {

using testing::Bytes;
using testing::makeRecord;
using testing::raisedBy;
using testing::ScratchDir;

// Drives readImage and writeImage through real files in a scratch directory, and imageFromString
// and stringBytesOf on bytes in memory. Most checks wrap the call in raisedBy and compare the
// error code it gives, 0 meaning that nothing was raised. One table of bad records serves both the
// writing and the string tests, because both must refuse the same records. Quiet mode outlives the
// call that sets it, so the test that turns it on also turns it off.
const uint8_t kGreen[3] = {0, 200, 0};

struct Detection {
  const char* name;
  Bytes file;
  ErrorCode error;  // 0: read as the bits per pixel below
  // Compared only when error is 0; the refused cases leave it 0.
  uint16_t bits;
};

// Writes fixture.png into dir as a side effect, because the PNG writer works on a path; the bytes
// are then read back into the table.
std::vector<Detection> detections(const ScratchDir& dir) {
  testing::writePngFile(dir / "fixture.png", {1, 1, PNG_COLOR_TYPE_RGB, 8, {{1, 2, 3}}});
  // Starts with a GIF signature and is padded to 16 bytes, so it is refused for its content and
  // not for being too short.
  Bytes notImage = {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  return {
      {"BM", testing::bmpOf(makeRecord(1, 8, {0}, {{0}})), 0, 8},
      {"JFIF at byte 6", testing::jpegOf(2, 2, 3, kGreen), 0, 24},
      {"JPEG without JFIF", testing::jpegOf(2, 2, 3, kGreen, false), 7104, 0},
      {"PNG signature", testing::readFile(dir / "fixture.png"), 0, 24},
      {"GIF", notImage, 7104, 0},
      {"shorter than a signature", Bytes{0x89, 'P'}, 7104, 0},
      {"empty", Bytes{}, 7104, 0},
  };
}

TEST(ImageFiles, NoFormatDetectsBmpJfifAndPngOnly) {
  ScratchDir dir;
  for (const Detection& c : detections(dir)) {
    SCOPED_TRACE(c.name);
    // Each case overwrites the same file, whose name has no extension, so the bytes alone can
    // decide the format.
    testing::writeFile(dir / "in", c.file);
    std::optional<ImageRecord> record;
    EXPECT_EQ(raisedBy([&] { record = readImage("", dir / "in", false, 0); }), c.error);
    if (c.error == 0) {
      ASSERT_TRUE(record);
      EXPECT_EQ(record->header().info.bitsPerPixel, c.bits);
    }
  }
}

TEST(ImageFiles, NamedFormatMustMatchTheFile) {
  ScratchDir dir;
  testing::writeFile(dir / "a.bmp", testing::bmpOf(makeRecord(1, 24, {}, {{1, 2, 3}})));
  EXPECT_EQ(raisedBy([&] { readImage("PNG", dir / "a.bmp", false, 0); }), 7104);
  // GIF is not a format that can be named for reading, whatever the file holds.
  EXPECT_EQ(raisedBy([&] { readImage("GIF", dir / "a.bmp", false, 0); }), 7104);
  // A JPEG without the JFIF marker reads when it is named as one.
  testing::writeFile(dir / "plain.jpg", testing::jpegOf(2, 2, 3, kGreen, false));
  // With an empty format name the same bytes are refused with 7104, as the detection table shows.
  EXPECT_EQ(raisedBy([&] { readImage("jpeg", dir / "plain.jpg", false, 0); }), 0);
}

TEST(ImageFiles, MissingFileIs9003UnlessQuiet) {
  ScratchDir dir;
  EXPECT_EQ(raisedBy([&] { readImage("", dir / "none.bmp", false, 0); }), 9003);
  EXPECT_EQ(raisedBy([&] { readImage("MS BMP", dir.path(), false, 0); }), 9003) << "a directory";
  // The setting stays on after the call. The checks up to the reset are EXPECTs, which carry on
  // after a failure, so the reset is reached and later tests see missing files reported again.
  setImageQuietMode(true);
  std::optional<ImageRecord> record;
  EXPECT_EQ(raisedBy([&] { record = readImage("", dir / "none.bmp", false, 0); }), 0);
  // In quiet mode a missing file is told by an empty optional, which callers must test before use.
  EXPECT_FALSE(record);
  setImageQuietMode(false);
}

TEST(ImageFiles, FileNamesIgnoreCaseAsProgramFilesDo) {
  ScratchDir dir;
  writeImage("MS BMP", makeRecord(1, 24, {}, {{1, 2, 3}}), dir / "Picture.bmp");
  EXPECT_TRUE(readImage("", dir / "PICTURE.BMP", false, 0));
}

struct BadWrite {
  const char* name;
  std::string format;
  Bytes record;
};

// Each record is a copy of one good 2 × 1 24-bit record, 64 + 8 = 72 bytes, with one fault. The
// first three cases keep it intact and are refused for the format name alone.
std::vector<BadWrite> badWrites() {
  const Bytes good = makeRecord(2, 24, {}, {{1, 2, 3, 4, 5, 6}});
  Bytes older = good;
  older[0] = 2;
  Bytes paletteWord = good;
  paletteWord[4] = 1;
  Bytes cut = good;
  // Leaves 71 bytes while the size word at byte 20 still promises 8 bytes of pixels.
  cut.resize(cut.size() - 1);
  Bytes bigTable = good;
  // Added to the 64-byte header in 32 bits, this size would wrap round to 60 and seem to fit.
  testing::putWord(bigTable, 16, 0xFFFFFFFC);
  Bytes wide = good;
  testing::putWord(wide, 8, 1000);
  // Both width words change together, so they still agree and the row size must be what fails:
  // 1000 pixels need 3000 bytes and there are 8.
  testing::putWord(wide, 28, 1000);
  Bytes disagreeing = good;
  // Here only the outer width changes, to 1, while the bitmap header keeps 2.
  testing::putWord(disagreeing, 8, 1);
  Bytes depth = good;
  testing::putHalf(depth, 38, 7);
  return {
      {"JPEG", "JPEG", good},
      {"no format", "", good},
      {"GIF", "GIF", good},
      {"empty string", "MS BMP", Bytes{}},
      {"shorter than the header", "PNG", Bytes(63, 0)},
      {"older device-dependent form", "MS BMP", older},
      {"palette word set", "MS BMP", paletteWord},
      {"pixels cut short", "MS BMP", cut},
      {"table beyond the string", "PNG", bigTable},
      {"rows beyond the pixels", "PNG", wide},
      {"width words disagree", "MS BMP", disagreeing},
      {"7 bits per pixel", "PNG", depth},
  };
}

TEST(ImageFiles, BadFormatOrRecordIs7104AndLeavesAnEmptyFile) {
  ScratchDir dir;
  for (const BadWrite& c : badWrites()) {
    SCOPED_TRACE(c.name);
    // Gives the file three bytes first, so a size of 0 afterwards shows that writeImage emptied it
    // before refusing.
    testing::writeFile(dir / "out", {1, 2, 3});
    EXPECT_EQ(raisedBy([&] { writeImage(c.format, c.record, dir / "out"); }), 7104);
    EXPECT_TRUE(std::filesystem::exists(dir / "out"));
    EXPECT_EQ(std::filesystem::file_size(dir / "out"), 0u);
  }
}

TEST(ImageFiles, FileThatCannotBeCreatedIs9002) {
  ScratchDir dir;
  const Bytes good = makeRecord(1, 24, {}, {{1, 2, 3}});
  EXPECT_EQ(raisedBy([&] { writeImage("MS BMP", good, dir / "no/such/dir.bmp"); }), 9002);
  // The file is created before the format is looked at.
  EXPECT_EQ(raisedBy([&] { writeImage("JPEG", good, dir / "no/such/dir.jpg"); }), 9002);
}

// Devices hold no picture; written, the null device takes one, and a printer is refused.
TEST(ImageFiles, DevicesAreNoPictureFiles) {
  ScratchDir dir;
  const Bytes good = makeRecord(1, 24, {}, {{1, 2, 3}});
  EXPECT_EQ(raisedBy([&] { readImage("", "NUL", false, 0); }), 9003);
  // A directory in front, an extension and lower case still leave the name a device.
  EXPECT_EQ(raisedBy([&] { readImage("MS BMP", dir.path() + "\\nul.bmp", false, 0); }), 9003);
  EXPECT_EQ(raisedBy([&] { writeImage("MS BMP", good, dir.path() + "\\NUL.BMP"); }), 0);
  EXPECT_EQ(raisedBy([&] { writeImage("MS BMP", good, "PRN"); }), 9002);
  EXPECT_EQ(raisedBy([&] { writeImage("MS BMP", good, "LPT1:"); }), 9002);
  EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "no file named after a device";
}

TEST(ImageStrings, RecordFromStringGetsAPaletteOfItsColours) {
  const ImageRecord indexed = imageFromString(makeRecord(1, 8, {0x0A0B0C, 0x0D0E0F}, {{1}}));
  ASSERT_TRUE(indexed.palette());
  const std::vector<Colour>& table = indexed.palette()->colours;
  EXPECT_NE(std::find(table.begin(), table.end(), 0x0D0E0Fu), table.end());
  // Pixel bytes are stored blue, green, red, so 0x33, 0x22, 0x11 is the colour 0x112233. With no
  // table to copy, the palette has to come from the pixels.
  const ImageRecord trueColour = imageFromString(makeRecord(2, 24, {}, {{0x33, 0x22, 0x11, 0x66, 0x55, 0x44}}));
  ASSERT_TRUE(trueColour.palette());
  const std::vector<Colour>& pixels = trueColour.palette()->colours;
  EXPECT_NE(std::find(pixels.begin(), pixels.end(), 0x112233u), pixels.end());
  EXPECT_NE(std::find(pixels.begin(), pixels.end(), 0x445566u), pixels.end());
}

TEST(ImageStrings, StringsThatHoldNoRecordAre7104) {
  for (const BadWrite& c : badWrites()) {
    // These three carry the good record and fail on the format name, which imageFromString does
    // not take.
    if (c.format == "JPEG" || c.format == "" || c.format == "GIF") continue;
    EXPECT_EQ(raisedBy([&] { imageFromString(c.record); }), 7104) << c.name;
  }
}

TEST(ImageStrings, StringFromImageIsTablePlusPixelsPlus72) {
  const Bytes source = makeRecord(3, 4, {1, 2, 3}, {{0x12, 0x30}});
  const ImageRecord record = imageFromString(source);
  const Bytes text = stringBytesOf(record);
  // Three colours take 12 bytes, and three 4-bit pixels take 2, padded to 4. The source has 64 +
  // 16 = 80 bytes and the string 88, so 8 zero bytes follow the record.
  ASSERT_EQ(text.size(), 12 + 4 + 72u);
  EXPECT_TRUE(std::equal(source.begin(), source.end(), text.begin()));
  EXPECT_TRUE(
      std::all_of(text.begin() + static_cast<ptrdiff_t>(source.size()), text.end(), [](uint8_t b) { return b == 0; }));
}

}  // namespace
}  // namespace korvel

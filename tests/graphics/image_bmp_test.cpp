// BMP files: records written and read back byte for byte, and files whose headers lie refused.
#include "graphics/image_bmp.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "builtins/scratch_dir.h"
#include "graphics/image_files.h"
#include "image_fixtures.h"
#include "support/value_testing.h"

namespace korvel {
namespace {

using testing::Bytes;
using testing::makeRecord;
using testing::putHalf;
using testing::putWord;
using testing::raisedBy;
using testing::ScratchDir;

// Takes hand-built records through writeImage, a look at the raw file, and readImage, then gives
// readBmp files in memory with one thing wrong in each. A record has 24 bytes of its own before
// the 40-byte bitmap header; the file replaces them with a 14-byte header, so a field at byte n of
// the record is at byte n - 10 of the file. What is read back is longer than the record written,
// with zero bytes at the end.
struct RoundTrip {
  const char* name;
  Bytes record;
};

// Rows are given unpadded and makeRecord pads them to the stride. The widths leave padding in
// several cases: 9 pixels of 1 bit take 2 bytes and are stored in 4, and 2 pixels of 24 bits take
// 6 and are stored in 8.
std::vector<RoundTrip> roundTrips() {
  return {
      {"1-bit", makeRecord(9, 1, {0x000000, 0xFFFFFF}, {{0xA5, 0x80}, {0x5A, 0x00}})},
      {"4-bit", makeRecord(3, 4, {0xFF0000, 0x00FF00, 0x0000FF}, {{0x01, 0x20}, {0x21, 0x00}})},
      {"8-bit", makeRecord(2, 8, {0x102030, 0x405060, 0x708090}, {{0, 1}, {2, 1}, {1, 0}})},
      {"24-bit", makeRecord(2, 24, {}, {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}})},
      {"24-bit top-down", makeRecord(1, 24, {}, {{1, 2, 3}, {4, 5, 6}}, true)},
      {"32-bit, as a box kept from a true-colour window", makeRecord(2, 32, {}, {{1, 2, 3, 0, 4, 5, 6, 0}})},
  };
}

TEST(BmpFiles, WrittenAsFileHeaderThenRecordAndReadBackUnchanged) {
  ScratchDir dir;
  for (const RoundTrip& c : roundTrips()) {
    SCOPED_TRACE(c.name);
    const std::string path = dir / "out.bmp";
    writeImage("MS BMP", c.record, path);
    const Bytes file = testing::readFile(path);
    // Bytes 16 and 20 of a record hold the sizes of its colour table and its pixels, from which
    // the expected file size and data offset follow.
    const uint32_t table = testing::wordAt(c.record, 16);
    const uint32_t pixels = testing::wordAt(c.record, 20);
    // "BM", file size, two reserved zero halves, data offset; then the record from byte 24.
    ASSERT_EQ(file.size(), 14 + 40 + table + pixels);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(testing::wordAt(file, 2), table + pixels + 54);
    EXPECT_EQ(testing::wordAt(file, 6), 0u);
    // The pixels start behind both headers, 14 + 40 = 54 bytes, and the table. With 3 colours that
    // is 54 + 12 = 66.
    EXPECT_EQ(testing::wordAt(file, 10), table + 54);
    EXPECT_TRUE(std::equal(file.begin() + 14, file.end(), c.record.begin() + 24));

    // Read back: the same header, table and pixels, then zero bytes to the file size + 14.
    const std::optional<ImageRecord> back = readImage("", path, false, 0);
    ASSERT_TRUE(back);
    // The 2 × 2 24-bit record has 64 + 16 = 80 bytes and its file 70. Reading gives 70 + 14 = 84,
    // so 4 zero bytes follow the record.
    ASSERT_EQ(back->bytes().size(), file.size() + 14);
    EXPECT_TRUE(std::equal(c.record.begin(), c.record.end(), back->bytes().begin()));
    EXPECT_TRUE(std::all_of(back->bytes().begin() + static_cast<ptrdiff_t>(c.record.size()), back->bytes().end(),
                            [](uint8_t b) { return b == 0; }));
  }
}

TEST(BmpFiles, FormatNamesIgnoreCase) {
  ScratchDir dir;
  const Bytes record = makeRecord(1, 24, {}, {{1, 2, 3}});
  writeImage("ms bmp", record, dir / "a.bmp");
  EXPECT_TRUE(readImage("Ms Bmp", dir / "a.bmp", false, 0));
}

// The third argument asks for the palette. The test looks the two colours up by value, so it does
// not depend on their order or on how many others the palette holds.
TEST(BmpFiles, ReadWithPaletteTakesTheTableColours) {
  ScratchDir dir;
  writeImage("MS BMP", makeRecord(2, 8, {0x123456, 0xABCDEF}, {{0, 1}}), dir / "p.bmp");
  const std::optional<ImageRecord> record = readImage("MS BMP", dir / "p.bmp", true, 0);
  // Stops the test here if either is missing, since the next line dereferences both.
  ASSERT_TRUE(record && record->palette());
  const std::vector<Colour>& colours = record->palette()->colours;
  EXPECT_NE(std::find(colours.begin(), colours.end(), 0x123456u), colours.end());
  EXPECT_NE(std::find(colours.begin(), colours.end(), 0xABCDEFu), colours.end());
}

// A good 8-bit 2 × 2 file with a 2-colour table, changed by each case into one that lies.
struct Hostile {
  const char* name;
  // Edits a copy of the good file in place; it may also shorten it.
  std::function<void(Bytes&)> change;
};

// Offsets are file offsets: 2 file size, 10 data offset, 14 header size, 18 width, 22 height, 26
// planes, 28 bits per pixel, 30 compression, 46 colour count. The good file has 70 bytes. Some
// values probe arithmetic as well as range: height 0x80000000 has no positive counterpart in 32
// bits, and 200 colours pass the 8-bit limit of 256 but need 800 bytes.
std::vector<Hostile> hostileFiles() {
  return {
      {"size field beyond the file", [](Bytes& f) { putWord(f, 2, static_cast<uint32_t>(f.size() + 1)); }},
      {"size field 0xFFFFFFFF", [](Bytes& f) { putWord(f, 2, 0xFFFFFFFF); }},
      {"size field below the headers", [](Bytes& f) { putWord(f, 2, 53); }},
      {"file cut inside the pixels", [](Bytes& f) { f.resize(f.size() - 1); }},
      {"file cut inside the header", [](Bytes& f) { f.resize(30); }},
      {"only the signature", [](Bytes& f) { f.resize(2); }},
      {"core header of 12 bytes", [](Bytes& f) { putWord(f, 14, 12); }},
      {"version 5 header", [](Bytes& f) { putWord(f, 14, 124); }},
      {"2 planes", [](Bytes& f) { putHalf(f, 26, 2); }},
      {"16 bits per pixel", [](Bytes& f) { putHalf(f, 28, 16); }},
      {"32 bits per pixel behind a colour table", [](Bytes& f) { putHalf(f, 28, 32); }},
      {"0 bits per pixel", [](Bytes& f) { putHalf(f, 28, 0); }},
      {"run-length compressed", [](Bytes& f) { putWord(f, 30, 1); }},
      {"more colours than 8 bits index", [](Bytes& f) { putWord(f, 46, 257); }},
      {"colour table beyond the file", [](Bytes& f) { putWord(f, 46, 200); }},
      {"width beyond the pixels", [](Bytes& f) { putWord(f, 18, 0x7FFFFFFF); }},
      {"negative width", [](Bytes& f) { putWord(f, 18, 0xFFFFFFFF); }},
      {"height beyond the pixels", [](Bytes& f) { putWord(f, 22, 1000000); }},
      {"most negative height", [](Bytes& f) { putWord(f, 22, 0x80000000); }},
      {"pixels not behind the table", [](Bytes& f) { putWord(f, 10, 0); }},
      {"not BM", [](Bytes& f) { f[1] = 'A'; }},
  };
}

TEST(BmpFiles, HostileHeadersAndTruncatedFilesAreRefused) {
  const Bytes good = testing::bmpOf(makeRecord(2, 8, {0xFF0000, 0x0000FF}, {{0, 1}, {1, 0}}));
  // Shows that the unchanged file reads, so each refusal below comes from its own change.
  ASSERT_NO_THROW(readBmp(good));
  for (const Hostile& c : hostileFiles()) {
    Bytes file = good;
    c.change(file);
    EXPECT_EQ(raisedBy([&] { readBmp(file); }), 7104) << c.name;
  }
}

TEST(BmpFiles, SizeFieldDecidesWhatIsRead) {
  // Bytes after the size the header gives are not the image's.
  Bytes file = testing::bmpOf(makeRecord(1, 24, {}, {{1, 2, 3}}));
  const size_t size = file.size();
  // The four nines come after the 58 bytes the size field counts, and the field is left as it was.
  file.insert(file.end(), {9, 9, 9, 9});
  const ImageRecord record = readBmp(file);
  ASSERT_EQ(record.bytes().size(), size + 14);
  // The record proper ends at 64 + 4 = 68, with no table and one padded row. Bytes 68 to 71 must
  // be zero, where a reader that went by the real file length could bring in the nines.
  EXPECT_TRUE(std::all_of(record.bytes().begin() + 68, record.bytes().end(), [](uint8_t b) { return b == 0; }));
}

}  // namespace
}  // namespace korvel

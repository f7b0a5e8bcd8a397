/*
 * Checks how the loader turns image bytes into addresses and records, and how it stops on a
 * malformed image. ImageBuilder produces the bytes, adopt() copies them into a block and makes
 * that the current image, and prepareImage() then relocates the string table and fills in the
 * region bases and routine records, which the tests read back from the shared `loader` state. The
 * broken images all come from one good fixture, changed before or after it is built. They are
 * loaded in a child process, because the loader ends the process when it rejects an image.
 */
#include "image/image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "image/image_builder.h"
#include "platform/process_exit.h"
#include "values/memory_block.h"
#include "vm/builtin_table.h"

namespace korvel {
namespace {

using testing::ImageBuilder;
using testing::TestRoutine;

// Copies the bytes into a block and makes them the current image.
void adopt(const std::vector<uint8_t>& bytes) {
  auto* block = allocateImageBlock(static_cast<uint32_t>(bytes.size()));
  std::memcpy(block, bytes.data(), bytes.size());
  adoptImage(block, static_cast<uint32_t>(bytes.size()));
}

void prepare(const std::vector<uint8_t>& bytes) {
  adopt(bytes);
  prepareImage();
}

ImageBuilder twoConstants() {
  ImageBuilder b;
  // A record is an 8-byte head plus the text, padded to a multiple of 4: 16 bytes for "hello" and
  // 12 for "ab". The area thus has 28 bytes and the stored offsets are 4 and 20. The constants are
  // set first because constantOffset() adds up their sizes.
  b.constants = {"hello", "ab"};
  b.stringTable = {b.constantOffset(0), b.constantOffset(1)};
  return b;
}

TEST(ImagePrepare, RelocatesTheStringTableToTheConstants) {
  ImageBuilder b = twoConstants();
  ASSERT_EQ(b.stringTable[0], 4u);
  prepare(b.build());
  VmAddr stringArea = vmAddr(loader.image + kStringAreaOffset);
  EXPECT_EQ(loader.stringAreaBase, stringArea);
  const uint8_t* table = vmPtr(loader.regionBase1) + b.numeric.size();
  EXPECT_EQ(readLe32(table), stringArea) << "entry 4 names the first constant, at image offset 2088";
  VmAddr second = readLe32(table + 4);
  // The stored offset 20 becomes the start of the area plus 20 - 4.
  EXPECT_EQ(second, stringArea + 16);
  EXPECT_EQ(readLe32(vmPtr(second)), kConstantRefCount);
  EXPECT_EQ(readLe32(vmPtr(second) + 4), 2u);
  EXPECT_EQ(std::memcmp(vmPtr(second) + 8, "ab", 2), 0);
}

TEST(ImagePrepare, ComputesRegionBases) {
  ImageBuilder b = twoConstants();
  b.region2Offset = 12;
  b.region3BackOffset = 4;
  prepare(b.build());
  VmAddr numeric = vmAddr(loader.image) + kStringAreaOffset + 16 + 12;  // two padded constants
  EXPECT_EQ(loader.regionBase1, numeric);
  EXPECT_EQ(loader.regionBase2, numeric + 12);
  // The numeric area has 16 bytes and the string table two entries of 4, so this is numeric + 20.
  EXPECT_EQ(loader.regionBase3, numeric + 16 + 8 - 4) << "back from the end of the string table";
}

TEST(ImagePrepare, BuildsRoutineRecords) {
  ImageBuilder b;
  TestRoutine withTables;
  withTables.code = std::vector<uint8_t>(40, 0x98);
  uint16_t offsets[] = {14, 18, 22, 26, 30, 34, 36};
  std::copy(std::begin(offsets), std::end(offsets), withTables.sections);
  // The filler 0x98 would be a count of 152 here, far more than the 17 bytes left in the 54-byte
  // body can hold.
  withTables.code[36 - kCodeStart] = 0;  // shared-channel table: count 0
  b.routines = {TestRoutine{}, withTables};
  b.startRoutine = 1;
  b.startOffset = 20;
  prepare(b.build());
  ASSERT_EQ(loader.routineCount, 2u);
  const RoutineRecord& plain = routineRecord(0);
  EXPECT_EQ(plain.length, kCodeStart + 16);
  EXPECT_EQ(plain.table2, plain.base) << "offset 0 names the body start";
  // For this section, offset 0 does not name the body start: the record points to a common empty
  // table instead.
  EXPECT_EQ(plain.sharedChannels, kEmptySharedChannelsAddr);
  const RoutineRecord& r = routineRecord(1);
  EXPECT_EQ(readLe32(vmPtr(r.base) - 4), kCodeStart + 40u) << "the body follows its length field";
  VmAddr fields[] = {r.table1, r.table2, r.table3, r.table4, r.callTable, r.lineTable, r.sharedChannels};
  for (uint32_t k = 0; k < kCodeSectionWords; k++) EXPECT_EQ(fields[k], r.base + offsets[k]) << "section " << k;
  EXPECT_EQ(loader.startRoutine, 1);
  EXPECT_EQ(loader.startOffset, 20);
}

// Each case breaks one thing; the loader must stop with the given text before following it.
struct BrokenImage {
  const char* name;
  std::function<void(ImageBuilder&)> change;         // on the builder
  std::function<void(std::vector<uint8_t>&)> patch;  // on the bytes
  // A regular expression searched for in the child's standard error, hence the escaped
  // parentheses; the cases with ^ and $ demand the whole text.
  const char* message;
};

void setWord(std::vector<uint8_t>& image, size_t at, uint32_t v) { writeLe32(image.data() + at, v); }
uint32_t wordAt(const std::vector<uint8_t>& image, size_t at) { return readLe32(image.data() + at); }

// The image offset of routine 0's length field.
size_t routineZero(const std::vector<uint8_t>& image) {
  // The routine table follows the string, numeric and string table areas, whose sizes are the
  // header words at 8, 12 and 16. Its entries point at a record's length field, not at the count 4
  // bytes before it.
  size_t table = kStringAreaOffset + wordAt(image, 8) + wordAt(image, 12) + wordAt(image, 16);
  return wordAt(image, static_cast<uint32_t>(table));
}

// Some values sit right at a limit. String table entry 32 means byte 28 of a 28-byte area, and
// start offset 30 is the first byte behind a 30-byte body. With 0xFFFFFFF0 as a size, a 32-bit
// total would wrap round to 2140, a plausible number next to the image's 2184 bytes.
const BrokenImage brokenImages[] = {
    {"bad magic", nullptr, [](auto& i) { i[0] = 0xD5; }, "^version error\n$"},
    {"bad version", nullptr, [](auto& i) { setWord(i, 4, 2201); }, "^version error\n$"},
    {"shorter than magic and version", nullptr, [](auto& i) { i.resize(6); }, "^version error\n$"},
    {"shorter than the built-in table", nullptr, [](auto& i) { i.resize(100); },
     "Internal error: the image has 100 bytes"},
    {"sizes do not add up", nullptr, [](auto& i) { setWord(i, 24, wordAt(i, 24) + 4); },
     "Internal error: the header's area sizes add up to"},
    {"a size near 4 GiB", nullptr, [](auto& i) { setWord(i, 8, 0xFFFFFFF0); },
     "Internal error: the header's area sizes add up to"},
    {"string table size not a multiple of 4", nullptr,
     [](auto& i) {
       // Moving 2 bytes from one size to another keeps the total right, so the check of the sum
       // passes and the one for multiples of 4 has to catch it.
       setWord(i, 16, wordAt(i, 16) + 2);
       setWord(i, 24, wordAt(i, 24) - 2);
     },
     "not a multiple of 4"},
    {"region 2 beyond the regions", [](auto& b) { b.region2Offset = 1000; }, nullptr,
     "Internal error: region offsets 1000"},
    {"region 3 before the numeric area", [](auto& b) { b.region3BackOffset = 1000; }, nullptr,
     "Internal error: region offsets"},
    {"string table entry 0", [](auto& b) { b.stringTable[1] = 0; }, nullptr,
     "Internal error: string table entry 1 \\(0\\) names no constant"},
    {"string table entry past the area", [](auto& b) { b.stringTable[0] = 32; }, nullptr,
     "string table entry 0 \\(32\\)"},
    {"constant longer than its area", nullptr, [](auto& i) { setWord(i, kStringAreaOffset + 4, 0x7FFFFFFF); },
     "string table entry 0 \\(4\\)"},
    {"routine outside the code area", nullptr,
     [](auto& i) {
       size_t table = kStringAreaOffset + wordAt(i, 8) + wordAt(i, 12) + wordAt(i, 16);
       setWord(i, table, 100);
     },
     "Internal error: routine 0 starts at 100, outside the code area"},
    {"body longer than the image", nullptr, [](auto& i) { setWord(i, routineZero(i), 5000); },
     "Internal error: routine 0 has a body of 5000 bytes"},
    {"body shorter than its section words", nullptr, [](auto& i) { setWord(i, routineZero(i), 10); },
     "routine 0 has a body of 10 bytes"},
    {"section word past the body", [](auto& b) { b.routines[0].sections[5] = 31; }, nullptr,
     "Internal error: routine 0: section word 5 \\(31\\) points past its body of 30 bytes"},
    {"shared-channel table past the body",
     [](auto& b) {
       // count 3, but room for two numbers only
       b.routines[0] = TestRoutine{{0, 0, 0, 0, 0, 0, kCodeStart}, {3, 9, 0, 1, 0, 2}};
     },
     nullptr, "routine 0: its shared-channel table at 14 runs past its body"},
    {"start routine missing", [](auto& b) { b.startRoutine = 1; }, nullptr,
     "Internal error: the main entry \\(routine 1, offset 14\\) is not code of one of the 1 routines"},
    {"start offset inside the section words", [](auto& b) { b.startOffset = 3; }, nullptr,
     "the main entry \\(routine 0, offset 3\\)"},
    {"start offset past the body", [](auto& b) { b.startOffset = 30; }, nullptr, "the main entry"},
    {"built-in defined in a missing routine",
     [](auto& b) {
       // The definition holds the offset first and the routine second; this image has routine 0
       // only.
       b.builtins = {{7, {kCodeStart, 3}}};
     },
     nullptr, "Internal error: built-in 7 is defined at routine 3, offset 14"},
};

TEST(ImagePrepare, BrokenImagesStopBeforeTheirFaultIsFollowed) {
  for (const BrokenImage& c : brokenImages) {
    // A fresh fixture for each case. `change` acts before build() derives sizes and offsets, so
    // those still agree; `patch` acts on the finished bytes and can make them disagree.
    ImageBuilder b = twoConstants();
    if (c.change) c.change(b);
    std::vector<uint8_t> bytes = b.build();
    if (c.patch) c.patch(bytes);
    EXPECT_EXIT(prepare(bytes), ::testing::ExitedWithCode(kFatalErrorExitCode), c.message) << c.name;
  }
}

// std::exit(3) is reached only if prepare() returns, and "^$" demands that nothing was printed.
TEST(ImagePrepare, TheFixtureItselfIsAGoodImage) {
  // Guards the table above: every case must fail because of its own change only.
  EXPECT_EXIT(
      {
        prepare(twoConstants().build());
        std::exit(3);
      },
      ::testing::ExitedWithCode(3), "^$");
}

}  // namespace
}  // namespace korvel

// Decoded operands belong to one image: after another image has been prepared, the same routine
// index and the same operand byte must be decoded again from the new image's descriptors.
#include "vm/operand_cache.h"

#include <gtest/gtest.h>

#include <cstring>

#include "image/image.h"
#include "image/image_builder.h"
#include "values/memory_block.h"
#include "values/number.h"
#include "vm/dispatch.h"
#include "vm/interpreter.h"
#include "vm/machine.h"

namespace korvel {
namespace {

using testing::ImageBuilder;
using testing::TestRoutine;

struct Descriptor {
  uint16_t mode;
  uint16_t offset;
};

// An image whose main routine runs NumMove ?1, ?2 and then jumps to itself, with `source` as
// entry 1 of its numeric table and the second numeric cell as entry 2. The numeric area holds
// the integers 7, 0, 9 and 11; region 2 starts 8 bytes into it.
std::vector<uint8_t> moveImage(Descriptor source) {
  TestRoutine r;
  r.code = {
      0x12, 0x00, 0x00, 0x20,  // template: 36 bytes, no locals, finish as a unit
      0xC0, 0x01, 0x02,        // NumMove ?1, ?2
      0x84, 0x3E,              // Jump to itself
      0xA3, 0x00,              // line table: end
  };
  r.sections[0] = static_cast<uint16_t>(kCodeStart + r.code.size());
  r.sections[5] = static_cast<uint16_t>(kCodeStart + r.code.size() - 2);
  uint8_t table[12] = {};
  writeLe16(table + 4, source.mode);
  writeLe16(table + 6, source.offset);
  writeLe16(table + 8, 0x20);  // Region1Cell 8: the second numeric cell
  writeLe16(table + 10, 8);
  r.code.insert(r.code.end(), table, table + sizeof table);

  ImageBuilder b;
  b.routines = {r};
  b.numeric = std::vector<uint8_t>(32);
  const int32_t values[] = {7, 0, 9, 11};
  for (size_t i = 0; i < 4; i++) SetInteger(reinterpret_cast<NumericValue*>(b.numeric.data() + 8 * i), values[i]);
  return b.build();
}

// Prepares the image, runs one slice (the move, then the jump until the slice ends) and returns
// what the move stored.
int32_t runMove(const std::vector<uint8_t>& bytes) {
  uint8_t* block = allocateImageBlock(static_cast<uint32_t>(bytes.size()));
  std::memcpy(block, bytes.data(), bytes.size());
  adoptImage(block, static_cast<uint32_t>(bytes.size()));
  prepareProgram();
  enterMainProgram();
  vm.instructionCount = 0;
  RunSlice();
  const NumericValue* result = vmPtr<NumericValue>(loader.regionBase1 + 8);
  EXPECT_TRUE(isIntegerForm(*result));
  return static_cast<int32_t>(result->low);
}

TEST(OperandCache, ANewImageDecodesTheSameOperandByteAfresh) {
  // In order: each image reuses routine 0 and operand byte 1 with another descriptor than the
  // image before it.
  struct Case {
    Descriptor source;
    int32_t moved;
  } cases[] = {
      {{0x20, 0}, 7},    // Region1Cell 0
      {{0x20, 16}, 9},   // Region1Cell 16
      {{0x30, 16}, 11},  // Region2Cell 16: region 2 starts at the second cell
      {{0x20, 0}, 7},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(runMove(moveImage(c.source)), c.moved) << "mode " << c.source.mode << " offset " << c.source.offset;
  }
}

TEST(OperandCache, DecodedTablesAreKeptPerRoutineWithinAnImage) {
  runMove(moveImage({0x20, 16}));
  DecodedTables* first = decodedTables(0);
  EXPECT_EQ(decodedTables(0), first) << "the same image decodes a routine once";
  const DecodedOperand& entry = first->table[0][1];
  EXPECT_EQ(entry.kind, DecodedKind::direct) << "the byte the move read has been decoded";
  EXPECT_EQ(entry.displacement, loader.regionBase1 + 16);
  EXPECT_EQ(first->table[0][3].kind, DecodedKind::undecoded) << "a byte never read stays undecoded";
}

// A table's length is the distance to the next section that starts after it, or to the end of the
// body: the image records no lengths, and an operand index past it names another section's bytes.
TEST(OperandCache, ADescriptorTableEndsWhereTheNextSectionStarts) {
  struct Case {
    const char* what;
    uint16_t sections[kCodeSectionWords];  // tables 1-4, call table, line table, shared channels
    uint32_t length;
    uint32_t entries[kDescriptorTableCount];
  } cases[] = {
      {"in order after the code", {20, 28, 40, 44, 52, 60, 0}, 64, {2, 3, 1, 2}},
      {"empty tables have offset 0", {20, 0, 0, 32, 0, 40, 0}, 44, {3, 0, 0, 2}},
      {"the last section runs to the end of the body", {20, 0, 0, 0, 0, 16, 0}, 34, {3, 0, 0, 0}},
      {"sections out of order", {40, 20, 0, 0, 0, 30, 36}, 48, {2, 2, 0, 0}},
      {"two tables at one offset", {20, 20, 0, 0, 0, 28, 0}, 32, {2, 2, 0, 0}},
      {"a part of a descriptor is none", {20, 0, 0, 0, 0, 27, 0}, 30, {1, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    auto* body = static_cast<uint8_t*>(BlockAllocZeroed(c.length, 1));
    for (uint32_t k = 0; k < kCodeSectionWords; k++) writeLe16(body + 2 * k, c.sections[k]);
    RoutineRecord r{};
    r.base = vmAddr(body);
    r.length = c.length;
    uint32_t entries[kDescriptorTableCount];
    descriptorTableEntries(r, entries);
    for (uint32_t t = 0; t < kDescriptorTableCount; t++)
      EXPECT_EQ(entries[t], c.entries[t]) << c.what << ", table " << t + 1;
    BlockFree(body);
  }
}

}  // namespace
}  // namespace korvel

/*
 * Checks that changing an array's count or bounds keeps the surviving elements, releases the
 * surplus ones and leaves the array untouched when the change is refused. The tests hold the array
 * through an AddressCell, because growing may move the block, and take its address afterwards from
 * the cell or the result. Each test frees its array at the end.
 */
#include "builtins/array_shape.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "platform/process_exit.h"
#include "support/value_testing.h"
#include "values/memory_block.h"

namespace korvel {
namespace {

using testing::abortOnExit;
using testing::raisedBy;

// The slot has no maximum length, so the text is not cut. The caller releases the returned value.
StringValue* textValue(const std::string& text) {
  StringSlot slot{0, kNoMaxLength};
  return StringFromBytes(&slot, text.data(), static_cast<uint32_t>(text.size()));
}

// Builds the big-endian form that the bounds text uses: 7 becomes the bytes 0, 0, 0, 7, and -1
// becomes four bytes of 255.
std::string be32(int32_t v) {
  auto u = static_cast<uint32_t>(v);
  return {static_cast<char>(u >> 24), static_cast<char>(u >> 16), static_cast<char>(u >> 8), static_cast<char>(u)};
}

class ArrayShapeTest : public testing::BlockBalanceTest {
 protected:
  // A one-dimensional string array of n elements "e0", "e1", ... from lower bound 1.
  VmAddr stringArray(uint32_t n) {
    ArrayShape shape(ElementKind::string, {{1, static_cast<int32_t>(n)}});
    ArrayValue* a = ArrayCreate(shape.get(), kNoMaxLength);
    for (uint32_t i = 0; i < n; ++i) {
      StringValue* v = textValue("e" + std::to_string(i));
      StringAssign(&a->strings()[i], v);
      // The element now holds the value itself; without this release the value would outlive its
      // element and the count of freed blocks would be wrong.
      StringRelease(v);
    }
    return vmAddr(a);
  }
};

TEST_F(ArrayShapeTest, ShrinkingReleasesSurplusStringsAndGrowingWithinTheRoomKeepsTheBlock) {
  AddressCell cell = stringArray(10);
  uint32_t blocksBefore = blockHeapStats().blocksInUse;
  ArrayValue* a = setArrayCount(&cell, 4);
  // Elements 4 to 9 each held a value in a block of its own, and the array's block stays, so
  // exactly six go.
  EXPECT_EQ(blockHeapStats().blocksInUse, blocksBefore - 6) << "six element values freed";
  EXPECT_EQ(a->storageCount, 4u);
  EXPECT_EQ(a->count, 10u) << "the capacity stays";
  EXPECT_EQ(stringView(slotValue(&a->strings()[3])), "e3");

  ArrayValue* again = setArrayCount(&cell, 10);
  EXPECT_EQ(again, a) << "the block had room for ten";
  EXPECT_EQ(again->storageCount, 10u);
  // The slots that come back must be empty strings, not the addresses of values freed by the
  // shrinking.
  for (uint32_t i = 4; i < 10; ++i) {
    EXPECT_EQ(again->strings()[i].value, kEmptyStringAddr) << i;
    EXPECT_EQ(again->strings()[i].maxLength, kNoMaxLength) << i;
  }
  ArrayFree(again);
}

TEST_F(ArrayShapeTest, GrowingPastTheRoomMovesTheBlockAndTheCellFollows) {
  AddressCell cell = stringArray(2);
  ArrayValue* a = setArrayCount(&cell, 300);
  // After a move the old address is stale, so the cell must hold the new one.
  EXPECT_EQ(cell, vmAddr(a));
  EXPECT_EQ(a->count, 300u);
  EXPECT_EQ(a->storageCount, 300u);
  EXPECT_GE(BlockSize(a), arrayBlockSize(1, 300));
  EXPECT_EQ(stringView(slotValue(&a->strings()[1])), "e1");
  EXPECT_EQ(a->strings()[299].value, kEmptyStringAddr);
  ArrayFree(a);
}

TEST_F(ArrayShapeTest, OutOfMemoryWhileGrowingLeavesTheArrayAsItWas) {
  AddressCell cell = stringArray(3);
  VmAddr before = cell;
  // The failure is set up only after the array exists, so that it strikes the growing and not the
  // preparation.
  blockFailAfter(1);
  EXPECT_EQ(raisedBy([&] { setArrayCount(&cell, 5000); }), err::kOutOfMemory);
  blockFailAfter(0);
  EXPECT_EQ(cell, before);
  ArrayValue* a = vmPtr<ArrayValue>(cell);
  EXPECT_EQ(a->storageCount, 3u);
  EXPECT_EQ(a->dim()[0].extent, 3);
  ArrayFree(a);
}

// The bounds text may be one of the elements that the new bounds release.
TEST_F(ArrayShapeTest, BoundsTextHeldByAReleasedElementIsReadFirst) {
  AddressCell cell = stringArray(4);
  ArrayValue* a = vmPtr<ArrayValue>(cell);
  // A dimension is given as its lower bound and then its extent: 7 and 1 make an array whose only
  // index is 7.
  StringValue* bounds = textValue(be32(7) + be32(1));
  StringAssign(&a->strings()[3], bounds);
  // From here the element alone holds the text, so shrinking to one element releases the very
  // bounds being applied.
  StringRelease(bounds);
  a = setArrayBounds(&cell, slotValue(&a->strings()[3]));
  EXPECT_EQ(a->storageCount, 1u);
  EXPECT_EQ(a->dim()[0].lower, 7);
  EXPECT_EQ(a->dim()[0].extent, 1);
  ArrayFree(a);
}

TEST_F(ArrayShapeTest, RefusedBoundsChangeNothing) {
  struct Case {
    const char* name;
    std::string bounds;
    ErrorCode error;
  };
  // The second case must report the negative extent although 65536 times -1, taken as unsigned,
  // looks too large. In the third, 65536 * 65536 is 2^32, which would wrap to 0 in 32 bits. In the
  // fourth the element count fits in 32 bits, so the block's size has to be checked as well.
  const Case cases[] = {
      {"negative extent", be32(0) + be32(3) + be32(0) + be32(-1), err::kIllegalArrayBounds},
      {"negative extent after a huge product", be32(0) + be32(65536) + be32(0) + be32(-1), err::kIllegalArrayBounds},
      {"2^32 elements", be32(0) + be32(65536) + be32(0) + be32(65536), err::kArrayTooLarge},
      {"a block past 32 bits", be32(0) + be32(1) + be32(0) + be32(536870908), err::kArrayTooLarge},
  };
  for (const Case& c : cases) {
    ArrayShape shape(ElementKind::numeric, {{1, 2}, {1, 3}});
    AddressCell cell = vmAddr(ArrayCreate(shape.get(), kNoMaxLength));
    StringValue* bounds = textValue(c.bounds);
    EXPECT_EQ(raisedBy([&] { setArrayBounds(&cell, bounds); }), c.error) << c.name;
    // A refused call leaves the bounds text with the caller, who still releases it.
    StringRelease(bounds);
    const ArrayValue* a = vmPtr<ArrayValue>(cell);
    // The array was made as 2 by 3, so six elements and a second extent of 3 show that neither
    // dimension was changed.
    EXPECT_EQ(a->storageCount, 6u) << c.name;
    EXPECT_EQ(a->dim()[1].extent, 3) << c.name;
    ArrayFree(vmPtr<ArrayValue>(cell));
  }
}

}  // namespace
}  // namespace korvel

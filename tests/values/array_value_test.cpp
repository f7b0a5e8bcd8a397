/*
 * Exercises arrays kept in heap blocks: ArrayCreate makes an array from a shape, and the result is
 * compared word by word or through its typed slots. String elements share reference-counted
 * values, so copying and freeing are followed through refCount. An array obtained by a test is
 * handed back with ArrayFree, and each extra string with StringRelease. Failures come from
 * impossible shapes, forced allocation errors and damaged headers.
 */
#include "values/array_value.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/errors.h"
#include "platform/process_exit.h"
#include "support/value_testing.h"
#include "values/memory_block.h"

namespace korvel {
namespace {

using testing::abortOnExit;
using testing::raisedBy;

uint32_t blocksInUse() { return blockHeapStats().blocksInUse; }

uint32_t word(const ArrayValue* a, uint32_t offset) {
  uint32_t w;
  std::memcpy(&w, reinterpret_cast<const uint8_t*>(a) + offset, 4);
  return w;
}

std::vector<ArrayDim> unitDims(uint32_t n) { return std::vector<ArrayDim>(n, ArrayDim{0, 1}); }

// The slot is dropped without a release, so its one reference passes to the caller, who owes a
// StringRelease.
StringValue* textValue(const char* text) {
  StringSlot slot{0, kNoMaxLength};
  return StringFromText(&slot, text);
}

class ArrayTest : public testing::BlockBalanceTest {};

TEST_F(ArrayTest, NumericArrayOfTwoDimensionsHasTheExactLayout) {
  ArrayShape shape(ElementKind::numeric, {{1, 3}, {-2, 4}});
  ArrayValue* a = ArrayCreate(shape.get(), 77);
  ASSERT_EQ(BlockSize(a), 132u);  // 20 + 8 × (2 + 12)
  // Dimensions, kind, capacity, maximum length and storage count fill 20 bytes, followed by a
  // lower bound and an extent per dimension. Here 3 × 4 gives 12 elements, −2 is stored as
  // FFFFFFFE, and the elements begin at 20 + 2 × 8 = 36.
  const uint32_t header[] = {2, 0xFFFFFFFF, 12, 77, 12, 1, 3, 0xFFFFFFFE, 4};
  for (uint32_t i = 0; i < 9; ++i) EXPECT_EQ(word(a, 4 * i), header[i]) << "word " << i;
  for (uint32_t e = 0; e < 12; ++e) {
    EXPECT_EQ(word(a, 36 + 8 * e), 0u) << "element " << e;
    EXPECT_EQ(word(a, 40 + 8 * e), 0xFFFFFFFFu) << "element " << e;
  }
  EXPECT_EQ(reinterpret_cast<uint8_t*>(a->numbers()), reinterpret_cast<uint8_t*>(a) + 36);
  ArrayFree(a);
}

TEST_F(ArrayTest, StringElementsStartAsTheEmptyStringWithTheMaximum) {
  ArrayShape shape(ElementKind::string, {{0, 5}});
  uint32_t emptyCount = EmptyString()->refCount;
  ArrayValue* a = ArrayCreate(shape.get(), 40);
  EXPECT_EQ(word(a, 4), 0xFFFFFFFEu);
  EXPECT_EQ(a->maxLength, 40);
  for (uint32_t e = 0; e < 5; ++e) {
    // One dimension puts the elements at 20 + 8 = 28. Each is a string address and its own
    // maximum, and holds a counted reference to the shared empty string, hence the five added to
    // its count.
    EXPECT_EQ(word(a, 28 + 8 * e), kEmptyStringAddr);
    EXPECT_EQ(word(a, 32 + 8 * e), 40u);
  }
  EXPECT_EQ(EmptyString()->refCount, emptyCount + 5);
  ArrayFree(a);
  ArrayFree(nullptr);
}

TEST_F(ArrayTest, ShapesThatCannotBeStoredAreRefused) {
  struct Case {
    const char* name;
    ArrayShape shape;
    ErrorCode error;
  };
  // The last two cases sit on either side of the size limit. 20 + 8 × (1 + 536870908) = 4294967292
  // still fits 32 bits, so the error is lack of memory; one more element gives 4294967300, which
  // would wrap to 4.
  const Case cases[] = {
      {"no dimensions", ArrayShape(ElementKind::numeric, {}), err::kArrayTooLarge},
      {"31 dimensions", ArrayShape(ElementKind::numeric, unitDims(31)), err::kArrayTooLarge},
      {"negative extent", ArrayShape(ElementKind::numeric, {{0, 3}, {0, -1}}), err::kArrayTooLarge},
      {"negative extent after a zero one", ArrayShape(ElementKind::numeric, {{0, 0}, {0, -1}}), err::kArrayTooLarge},
      // In 32 bits the product wraps to 0 and the next to a small positive count.
      {"2^32 elements", ArrayShape(ElementKind::numeric, {{0, 65536}, {0, 65536}}), err::kArrayTooLarge},
      {"3 × (2^31 − 1)", ArrayShape(ElementKind::string, {{0, 3}, {0, 0x7FFFFFFF}}), err::kArrayTooLarge},
      // The largest count whose block size fits 32 bits, and one more.
      {"block of 2^32 − 4 bytes", ArrayShape(ElementKind::numeric, {{0, 536870908}}), err::kOutOfMemory},
      {"block beyond 2^32 − 1", ArrayShape(ElementKind::numeric, {{0, 536870909}}), err::kArrayTooLarge},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(raisedBy([&] { ArrayCreate(c.shape.get(), kNoMaxLength); }), c.error) << c.name;
  }
}

TEST_F(ArrayTest, EmptyAndThirtyDimensionalShapesAreStored) {
  // A zero extent empties the whole array, however large the other one is. The block still keeps
  // the header and both dimensions, 20 + 16 = 36 bytes.
  ArrayShape zero(ElementKind::string, {{5, 0}, {0, 0x7FFFFFFF}});
  ArrayValue* a = ArrayCreate(zero.get(), kNoMaxLength);
  EXPECT_EQ(a->count, 0u);
  EXPECT_EQ(BlockSize(a), 36u);
  ArrayFree(a);

  std::vector<ArrayDim> dims = unitDims(30);
  dims[25].extent = 2;
  dims[29].extent = 3;
  ArrayShape thirty(ElementKind::numeric, dims);
  ArrayValue* b = ArrayCreate(thirty.get(), kNoMaxLength);
  EXPECT_EQ(b->count, 6u);
  EXPECT_EQ(BlockSize(b), 20u + 8 * (30 + 6));
  ArrayFree(b);
}

TEST_F(ArrayTest, CopySharesStringsAndDropsTheMaximum) {
  ArrayShape shape(ElementKind::string, {{1, 2}, {0, 2}});
  ArrayValue* a = ArrayCreate(shape.get(), 10);
  StringValue* abc = textValue("abc");
  StringAssign(&a->strings()[1], abc);
  StringAssign(&a->strings()[3], abc);
  StringRelease(abc);  // the elements are its only holders now
  ASSERT_EQ(abc->refCount, 2u);

  ArrayValue* copy = ArrayCopy(a);
  EXPECT_EQ(std::memcmp(copy->dim(), a->dim(), 2 * sizeof(ArrayDim)), 0);
  EXPECT_EQ(copy->maxLength, kNoMaxLength);
  // One reference per element: two in the original and two in the copy. Writing through the copy's
  // element gives one up, leaving 3, and freeing the copy gives up the other.
  EXPECT_EQ(abc->refCount, 4u);
  for (uint32_t e = 0; e < 4; ++e) {
    EXPECT_EQ(copy->strings()[e].value, a->strings()[e].value) << e;
    EXPECT_EQ(copy->strings()[e].maxLength, kNoMaxLength) << e;
  }

  // Writing the copy's element copies its value first; the original does not see it.
  StringValue* w = StringWritable(&copy->strings()[1], 3);
  EXPECT_NE(w, abc);
  w->bytes()[0] = 'X';
  EXPECT_EQ(stringView(slotValue(&a->strings()[1])), "abc");
  EXPECT_EQ(abc->refCount, 3u);

  ArrayFree(copy);
  EXPECT_EQ(abc->refCount, 2u);
  uint32_t before = blocksInUse();
  ArrayFree(a);
  EXPECT_EQ(blocksInUse(), before - 2);  // the array and "abc"
}

TEST_F(ArrayTest, CopyOfNumbersCopiesEveryCell) {
  ArrayShape shape(ElementKind::numeric, {{0, 3}});
  ArrayValue* a = ArrayCreate(shape.get(), 9);
  SetInteger(&a->numbers()[0], -7);
  a->numbers()[2] = {0x00000000, 0x40090000};  // the double 3.125
  ArrayValue* copy = ArrayCopy(a);
  // The first 12 bytes are dimensions, kind and capacity. The maximum at offset 12 is not carried
  // over: 9 becomes 7FFFFFFF, which means no maximum.
  EXPECT_EQ(std::memcmp(copy, a, 12), 0);
  EXPECT_EQ(word(copy, 12), 0x7FFFFFFFu);
  EXPECT_EQ(std::memcmp(copy->numbers(), a->numbers(), 3 * sizeof(NumericValue)), 0);
  ArrayFree(copy);
  ArrayFree(a);
}

TEST_F(ArrayTest, FreeReleasesOnlyTheElementsInStorage) {
  // The bounds built-ins shrink an array by releasing the elements past the new count and
  // lowering the storage count; the capacity at offset 8 stays, and so do the old slot words.
  ArrayShape shape(ElementKind::string, {{0, 4}});
  ArrayValue* a = ArrayCreate(shape.get(), kNoMaxLength);
  StringValue* v = textValue("kept");
  for (uint32_t e = 0; e < 4; ++e) StringAssign(&a->strings()[e], v);
  // These two releases stand for elements 2 and 3, whose slots still hold the address: 1 + 4 − 2 =
  // 3. Freeing by capacity instead of storage count would release the string four times and lose
  // the reference the test holds.
  StringRelease(v);
  StringRelease(v);
  a->storageCount = 2;
  ASSERT_EQ(v->refCount, 3u);
  ArrayFree(a);
  EXPECT_EQ(v->refCount, 1u);
  StringRelease(v);
}

TEST_F(ArrayTest, OutOfMemoryLeavesTheSourceAsItWas) {
  ArrayShape shape(ElementKind::string, {{0, 2}});
  ArrayValue* a = ArrayCreate(shape.get(), kNoMaxLength);
  StringValue* v = textValue("kept");
  StringAssign(&a->strings()[0], v);
  blockFailAfter(1);
  EXPECT_EQ(raisedBy([&] { ArrayCopy(a); }), err::kOutOfMemory);
  blockFailAfter(1);
  EXPECT_EQ(raisedBy([&] { ArrayCreate(shape.get(), 1); }), err::kOutOfMemory);
  // One reference is the test's and one is element 0's. A copy that counted its references before
  // it had its block would leave 3.
  EXPECT_EQ(v->refCount, 2u);
  StringRelease(v);
  ArrayFree(a);
}

using ArrayDeathTest = ArrayTest;

TEST_F(ArrayDeathTest, AnUnknownElementKindIsAnInternalError) {
  ArrayShape shape(ElementKind::numeric, {{0, 1}});
  // The kind is damaged in the test's own shape, and EXPECT_DEATH makes the call in a child
  // process, so the abort does not end the test run.
  auto* bad = const_cast<ArrayValue*>(shape.get());
  bad->kind = static_cast<ElementKind>(3);  // would later be taken for a string value
  EXPECT_DEATH(ArrayCreate(bad, 0), "Internal error");
}

// An array cell filled through a corrupt descriptor may hold any number: only an array of the kind
// the operand is for, whose header and elements lie inside the arena, is taken for one.
TEST_F(ArrayTest, AnArrayAddressMustNameAnArrayOfItsKindInsideTheArena) {
  ArrayShape shape(ElementKind::numeric, {{1, 3}});
  ArrayValue* a = ArrayCreate(shape.get(), kNoMaxLength);
  StringValue* text = textValue("abcdefgh");
  const VmAddr at = vmAddr(a);
  struct Case {
    const char* what;
    std::function<void()> change;  // made to the array before the test, undone after
    VmAddr address;
    ElementKind kind;
    bool array;
  };
  // Holds the fixed header fields, which are all that the cases change; they are put back each
  // time because ArrayFree needs the true counts. A storage count of arenaSize() / 8 fills the
  // whole arena with 8-byte elements, yet these start 28 bytes into the array, so they run past
  // the end.
  const ArrayValue saved = *a;
  const Case cases[] = {
      {"an array of its kind", [] {}, at, ElementKind::numeric, true},
      {"an array of the other kind", [] {}, at, ElementKind::string, false},
      {"no array", [] {}, 0, ElementKind::numeric, false},
      {"off a word boundary", [] {}, at + 2, ElementKind::numeric, false},
      {"a string value", [] {}, vmAddr(text), ElementKind::numeric, false},
      {"no dimensions", [&] { a->dims = 0; }, at, ElementKind::numeric, false},
      {"31 dimensions", [&] { a->dims = 31; }, at, ElementKind::numeric, false},
      {"elements past the arena", [&] { a->storageCount = arenaSize() / 8; }, at, ElementKind::numeric, false},
  };
  for (const Case& c : cases) {
    c.change();
    EXPECT_EQ(isArrayOf(c.address, c.kind), c.array) << c.what;
    *a = saved;
  }
  StringRelease(text);
  ArrayFree(a);
}

}  // namespace
}  // namespace korvel

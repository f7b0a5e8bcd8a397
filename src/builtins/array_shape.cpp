#include "builtins/array_shape.h"

#include <vector>

#include "values/memory_block.h"
#include "vm/operands.h"

namespace korvel {

namespace {

// How many elements the block has room for behind its header and bounds.
uint32_t roomOf(const ArrayValue* a) {
  // Comparing against the header size first keeps the subtraction from wrapping when the block is
  // smaller than its header.
  uint64_t header = arrayBlockSize(a->dims, 0);
  uint32_t size = BlockSize(a);
  return size >= header ? static_cast<uint32_t>((size - header) / 8) : 0;
}

// The largest count whose block size still fits 32 bits.
uint64_t countLimit(uint32_t dims) { return (UINT32_MAX - sizeof(ArrayValue)) / 8 - dims; }

void initElements(ArrayValue* a, uint32_t from, uint32_t to) {
  if (a->kind == ElementKind::numeric) {
    for (uint32_t i = from; i < to; ++i) SetInteger(&a->numbers()[i], 0);
    return;
  }
  for (uint32_t i = from; i < to; ++i) a->strings()[i] = {kEmptyStringAddr, a->maxLength};
  // The new slots all share the one empty string, so its reference count rises by their number:
  // growing from 3 to 10 adds 7.
  EmptyString()->refCount += to - from;
}

// A released slot holds no value, so nothing counts it or releases it again.
void releaseElements(ArrayValue* a, uint32_t from, uint32_t to) {
  if (a->kind != ElementKind::string) return;
  for (uint32_t i = from; i < to; ++i) {
    StringSlot& slot = a->strings()[i];
    if (slot.value) StringRelease(heldString(slot.value));
    slot.value = 0;
  }
}

ArrayValue* growBlock(AddressCell* cell, ArrayValue* a, uint32_t n) {
  if (n <= roomOf(a)) return a;
  if (n > countLimit(a->dims)) RaiseError(err::kArrayTooLarge);
  auto size = static_cast<uint32_t>(arrayBlockSize(a->dims, n));
  a = static_cast<ArrayValue*>(BlockResize(a, size));
  *cell = vmAddr(a);
  return a;
}

}  // namespace

int32_t arrayExtent(const ArrayValue* a, int32_t d) {
  if (d == kWholeArray) return static_cast<int32_t>(a->storageCount);
  if (d < 1 || static_cast<uint32_t>(d) > a->dims) RaiseError(err::kSizeIndexOutOfRange);
  return a->dim()[d - 1].extent;
}

int32_t arrayLowerBound(const ArrayValue* a, int32_t d) {
  if (d == kWholeArray) {
    if (a->dims > 1) RaiseError(err::kLboundIndexOutOfRange);
    d = 1;
  }
  if (d < 1 || static_cast<uint32_t>(d) > a->dims) RaiseError(err::kLboundIndexOutOfRange);
  return a->dim()[d - 1].lower;
}

ArrayValue* setArrayCount(AddressCell* cell, uint32_t n) {
  ArrayValue* a = cellArray(cell);
  uint32_t old = a->storageCount;
  if (n > old) {
    a = growBlock(cell, a, n);
    initElements(a, old, n);
  } else {
    releaseElements(a, n, old);
  }
  a->storageCount = n;
  if (a->count < n) a->count = n;
  return a;
}

uint32_t countOfExtents(const ArrayDim* dims, uint32_t n) {
  uint64_t limit = countLimit(n);
  uint64_t count = 1;
  // A separate pass, so that a negative extent raises 6005 even when the extents before it are
  // already too large together.
  for (uint32_t i = 0; i < n; ++i) {
    if (dims[i].extent < 0) RaiseError(err::kIllegalArrayBounds);
  }
  for (uint32_t i = 0; i < n; ++i) {
    count *= static_cast<uint64_t>(dims[i].extent);  // count <= limit < 2^29, so no wrap
    if (count > limit) RaiseError(err::kArrayTooLarge);
  }
  return static_cast<uint32_t>(count);
}

ArrayValue* setArrayBounds(AddressCell* cell, const StringValue* bounds) {
  uint32_t dims = cellArray(cell)->dims;
  std::vector<ArrayDim> next(dims);
  for (uint32_t i = 0; i < dims; ++i) {
    auto at = static_cast<int32_t>(8 * i);
    next[i] = {static_cast<int32_t>(StringWord32At(bounds, at)), static_cast<int32_t>(StringWord32At(bounds, at + 4))};
  }
  ArrayValue* a = setArrayCount(cell, countOfExtents(next.data(), dims));
  for (uint32_t i = 0; i < dims; ++i) a->dim()[i] = next[i];
  return a;
}

}  // namespace korvel

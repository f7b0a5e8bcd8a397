#include "values/array_value.h"

#include <algorithm>
#include <cstring>

#include "base/errors.h"
#include "values/memory_block.h"

namespace korvel {

namespace {

// The product of the extents, refused before it can overflow: a negative extent has no count of
// elements, and a count whose block would not fit a 32-bit size could not be allocated or
// addressed.
uint32_t elementCount(const ArrayValue* shape) {
  if (shape->dims < 1 || shape->dims > kMaxArrayDims) RaiseError(err::kArrayTooLarge);
  const uint64_t limit = (UINT32_MAX - sizeof(ArrayValue)) / 8 - shape->dims;
  uint64_t count = 1;
  for (uint32_t i = 0; i < shape->dims; ++i) {
    int32_t extent = shape->dim()[i].extent;
    if (extent < 0) RaiseError(err::kArrayTooLarge);
    count *= static_cast<uint64_t>(extent);  // count <= limit < 2^29, so no wrap
    if (count > limit) RaiseError(err::kArrayTooLarge);
  }
  return static_cast<uint32_t>(count);
}

void checkKind(ElementKind kind) {
  if (kind != ElementKind::numeric && kind != ElementKind::string) {
    FatalError("Internal error: array of unknown element kind");
  }
}

// A block with the header and bounds written and the elements not yet set.
ArrayValue* allocateArray(const ArrayValue* shape, int32_t maxLength) {
  checkKind(shape->kind);
  uint32_t count = elementCount(shape);
  auto size = static_cast<uint32_t>(arrayBlockSize(shape->dims, count));
  auto* a = static_cast<ArrayValue*>(BlockAlloc(size));
  a->dims = shape->dims;
  a->kind = shape->kind;
  a->count = count;
  a->maxLength = maxLength;
  a->storageCount = count;
  std::memcpy(a->dim(), shape->dim(), sizeof(ArrayDim) * shape->dims);
  return a;
}

// How many elements the array's block really holds, so that a header whose count was changed
// past the block (the bounds built-ins rewrite it) is never followed outside it.
uint32_t storedElements(const ArrayValue* a) {
  uint64_t header = arrayBlockSize(a->dims, 0);
  uint32_t size = BlockSize(a);
  uint64_t room = size >= header ? (size - header) / 8 : 0;
  return static_cast<uint32_t>(std::min<uint64_t>(a->storageCount, room));
}

void initElements(ArrayValue* a, uint32_t from) {
  if (a->kind == ElementKind::numeric) {
    for (uint32_t i = from; i < a->storageCount; ++i) SetInteger(&a->numbers()[i], 0);
    return;
  }
  for (uint32_t i = from; i < a->storageCount; ++i) a->strings()[i] = {kEmptyStringAddr, a->maxLength};
  EmptyString()->refCount += a->storageCount - from;
}

}  // namespace

ArrayValue* ArrayCreate(const ArrayValue* shape, int32_t maxLength) {
  ArrayValue* a = allocateArray(shape, maxLength);
  initElements(a, 0);
  return a;
}

void ArrayFree(ArrayValue* a) {
  if (!a) return;
  if (a->kind == ElementKind::string) {
    uint32_t n = storedElements(a);
    for (uint32_t i = 0; i < n; ++i) {
      if (VmAddr v = a->strings()[i].value) StringRelease(heldString(v));
    }
  }
  BlockFree(a);
}

ArrayValue* ArrayCopy(const ArrayValue* a) {
  if (!a) return nullptr;
  ArrayValue* copy = allocateArray(a, kNoMaxLength);
  uint32_t n = std::min(storedElements(a), copy->storageCount);
  if (copy->kind == ElementKind::numeric) {
    std::memcpy(copy->numbers(), a->numbers(), sizeof(NumericValue) * n);
  } else {
    for (uint32_t i = 0; i < n; ++i) {
      StringValue* v = slotValue(&a->strings()[i]);
      stringRetain(v);
      copy->strings()[i] = {vmAddr(v), kNoMaxLength};
    }
  }
  initElements(copy, n);
  return copy;
}

ArrayShape::ArrayShape(ElementKind kind, const std::vector<ArrayDim>& dims)
    : words_(sizeof(ArrayValue) / 4 + 2 * dims.size()) {
  auto* a = reinterpret_cast<ArrayValue*>(words_.data());
  a->dims = static_cast<uint32_t>(dims.size());
  a->kind = kind;
  a->maxLength = kNoMaxLength;
  std::copy(dims.begin(), dims.end(), a->dim());
}

}  // namespace korvel

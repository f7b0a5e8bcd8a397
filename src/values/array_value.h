// Arrays: one memory block holding a 20-byte header, one {lower bound, extent} pair per dimension
// and then the 8-byte elements (numeric cells or string slots) in row-major order. An array cell
// holds the block's VM address; the element kind at offset 4 is negative, which is how a frame
// tells an array from a string value when it releases its slots.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "values/number.h"
#include "values/string_value.h"

namespace korvel {

enum class ElementKind : int32_t { numeric = -1, string = -2 };

struct [[gnu::packed]] ArrayDim {
  int32_t lower;
  int32_t extent;
};
static_assert(sizeof(ArrayDim) == 8 && alignof(ArrayDim) == 1);

inline constexpr uint32_t kMaxArrayDims = 30;

struct [[gnu::packed]] ArrayValue {
  uint32_t dims;
  ElementKind kind;
  uint32_t count;
  int32_t maxLength;      // of each string element
  uint32_t storageCount;  // the count the elements are stored and released by

  ArrayDim* dim() { return reinterpret_cast<ArrayDim*>(this + 1); }
  const ArrayDim* dim() const { return reinterpret_cast<const ArrayDim*>(this + 1); }
  uint8_t* elements() { return reinterpret_cast<uint8_t*>(dim() + dims); }
  const uint8_t* elements() const { return reinterpret_cast<const uint8_t*>(dim() + dims); }
  NumericValue* numbers() { return reinterpret_cast<NumericValue*>(elements()); }
  const NumericValue* numbers() const { return reinterpret_cast<const NumericValue*>(elements()); }
  StringSlot* strings() { return reinterpret_cast<StringSlot*>(elements()); }
  const StringSlot* strings() const { return reinterpret_cast<const StringSlot*>(elements()); }
};
static_assert(sizeof(ArrayValue) == 20 && alignof(ArrayValue) == 1);
static_assert(offsetof(ArrayValue, kind) == 4 && offsetof(ArrayValue, count) == 8 &&
              offsetof(ArrayValue, maxLength) == 12 && offsetof(ArrayValue, storageCount) == 16);

// The block size of an array: 20 + 8 × (dims + count).
inline uint64_t arrayBlockSize(uint32_t dims, uint64_t count) {
  return sizeof(ArrayValue) + 8 * (uint64_t{dims} + count);
}

// True when an array of element kind `kind` at `a` lies inside the VM address space with its
// header, bounds and stored elements: an array cell reached through a corrupt descriptor, or a
// number or string stored over one, may hold any number. 0, no array, lies below the arena. Every
// array operand pays for it, so it is a few compares on the header's first line.
inline bool isArrayOf(VmAddr a, ElementKind kind) {
  uint32_t offset = a - kArenaStart;
  if (offset > arenaSize() - sizeof(ArrayValue) || (a & 3) != 0) return false;
  const ArrayValue* v = vmPtr<ArrayValue>(a);
  if (v->kind != kind || v->dims < 1 || v->dims > kMaxArrayDims) return false;
  return arrayBlockSize(v->dims, v->storageCount) <= arenaSize() - offset;
}

// The same for an array of either kind.
inline bool isArrayAt(VmAddr a) { return isArrayOf(a, ElementKind::numeric) || isArrayOf(a, ElementKind::string); }

// True when the cell holds no array (0) or an array of the given element kind.
inline bool holdsArrayOf(const AddressCell* cell, ElementKind kind) { return *cell == 0 || isArrayOf(*cell, kind); }

// A new array shaped like `shape` (its dimension count, element kind and bounds; the rest of its
// header is not read): the element count is the product of the extents, numeric elements are the
// integer 0 and string elements the empty string with maximum maxLength. Raises 5001 for a
// dimension count outside 1..30, a negative extent, or a count whose block would not fit a 32-bit
// size, and 5000 when no block can be had.
ArrayValue* ArrayCreate(const ArrayValue* shape, int32_t maxLength);

// Releases the string elements, then frees the block. Null is ignored.
void ArrayFree(ArrayValue* a);

// A copy: numbers copied, string values shared (count + 1) in slots without a maximum. Null gives
// null.
ArrayValue* ArrayCopy(const ArrayValue* a);

// A shape to create arrays from, kept in ordinary memory: the header and the bounds of an
// ArrayValue without its elements.
class ArrayShape {
 public:
  ArrayShape(ElementKind kind, const std::vector<ArrayDim>& dims);
  const ArrayValue* get() const { return reinterpret_cast<const ArrayValue*>(words_.data()); }

 private:
  std::vector<uint32_t> words_;
};

}  // namespace korvel

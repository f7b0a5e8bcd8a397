#include "builtins/array_append.h"

#include <algorithm>

#include "builtins/array_shape.h"
#include "values/memory_block.h"
#include "vm/operands.h"

namespace korvel {

namespace {

// Appending one element at a time would move the block on nearly every append of a long list;
// the room grows by half again instead, and the count is then set back to what was appended.
constexpr uint32_t kFirstRoom = 16;

// When the larger room cannot be had, the append itself still gets its one element if that fits.
void makeRoom(AddressCell* cell, uint32_t needed) {
  if (needed <= cellArray(cell)->count) return;
  uint32_t room = std::max(kFirstRoom, needed + needed / 2);
  try {
    setArrayCount(cell, room);
  } catch (const RuntimeError& error) {
    if (error.code() == err::kOutOfMemory) noteAllocationFailureAbsorbed();
  }
}

}  // namespace

void requireOneDimension(const AddressCell* cell) {
  if (cellArray(cell)->dims != 1) RaiseError(err::kIllegalArrayBounds);
}

void NumberAppender::append(int32_t value) {
  uint32_t n = count_ + 1;
  makeRoom(cell_, n);
  ArrayValue* a = setArrayCount(cell_, n);
  a->dim()[0].extent = static_cast<int32_t>(n);
  SetInteger(&a->numbers()[n - 1], value);
  count_ = n;
}

}  // namespace korvel

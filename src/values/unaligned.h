// Words of the VM address space as objects of alignment 1. Cells, slots, frame words and the
// headers of values sit on 4-byte boundaries when the image is sound, but a descriptor offset or
// a frame size is any 16-bit number, so a corrupt image can put them on any byte; reading a
// uint32_t there through a uint32_t* would be undefined behaviour. A packed member is read and
// written with the processor's ordinary (unaligned) moves and keeps the type's aliasing rules,
// which a byte copy would lose.
#pragma once

#include <cstdint>

namespace korvel {

template <class T>
struct [[gnu::packed]] Unaligned {
  T value;

  Unaligned() = default;
  constexpr Unaligned(T v) : value(v) {}
  operator T() const { return value; }
  Unaligned& operator=(T v) {
    value = v;
    return *this;
  }
  Unaligned& operator+=(T d) {
    value = static_cast<T>(value + d);
    return *this;
  }
  Unaligned& operator-=(T d) {
    value = static_cast<T>(value - d);
    return *this;
  }
};
static_assert(alignof(Unaligned<uint32_t>) == 1 && sizeof(Unaligned<uint32_t>) == 4);

// A cell that holds a VM address: an array cell, a reference slot, a holder of a string value.
using AddressCell = Unaligned<uint32_t>;

}  // namespace korvel

// Bit fields packed into strings. Bit position 1 is the most significant bit of the first byte,
// position 9 that of the second byte, and so on. The count kLongMode selects the 32-bit mode
// instead: the position is then a byte position and the field four bytes, least significant first.
#pragma once

#include <cstdint>
#include <string_view>

#include "values/string_value.h"

namespace korvel {

inline constexpr int32_t kLongMode = 1280267847;  // the letters L, O, N, G, big-endian

// Writes value into the variable as a field of |count| bits from bit pos (a start before the
// string's first bit is its first bit, a start past its end is its end); the string grows with
// zero bytes as the field runs past its end. The field's last 32 bits receive value, most
// significant first; any bits before them are cleared. The variable gets a buffer of its own
// first; 1106 when the grown string would exceed its maximum length, leaving it unchanged.
void packBits(StringSlot* slot, int32_t pos, int32_t count, int32_t value);

// Reads a field of |count| bits from bit pos; bits past the end read as 0. A negative count reads
// a signed field, sign-extended from its first bit. A field of more than 32 bits gives its last
// 32 bits. In 32-bit mode a field not wholly inside the string reads as 0.
int32_t unpackBits(std::string_view s, int32_t pos, int32_t count);

}  // namespace korvel

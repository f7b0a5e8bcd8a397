// The string instructions' value work: order, concatenation, substring and range replacement,
// each with its rules for working in place on the destination's own value.
#pragma once

#include <cstdint>
#include <cstring>

#include "values/string_value.h"

namespace korvel {

// Negative, zero or positive as a sorts before, with or after b: bytes compare unsigned, and a
// string that is a prefix of the other sorts first.
int compareStrings(const StringValue* a, const StringValue* b);

// The string operations check that their values are whole values of their own (ownedString)
// before they copy them: the instructions check only that they lie inside the arena.
void concatenate(StringSlot* dst, StringValue* a, StringValue* b);

// The common case of concatenate, inline for the instruction loop: dst := dst & b, written in
// place when the destination's value `current` is a, b is another value, and the value may take
// the longer length where it stands. Returns false, changing nothing, in every other case, which
// concatenate then does as a whole (it also raises the errors).
inline bool appendInPlace(StringSlot* dst, StringValue* current, StringValue* a, StringValue* b) {
  if (a != current || b == current || b->length == 0) return false;
  int64_t length = int64_t{a->length} + b->length;
  if (length > dst->maxLength || !canWriteInPlace(dst, current, static_cast<uint32_t>(length))) return false;
  uint8_t* to = current->bytes() + a->length;
  // Appends are mostly a few characters, which a loop copies faster than a call to memcpy.
  if (b->length <= 16) {
    for (uint32_t i = 0; i < b->length; i++) to[i] = b->bytes()[i];
  } else {
    std::memcpy(to, b->bytes(), b->length);
  }
  current->length = static_cast<uint32_t>(length);
  return true;
}

// dst := characters from..to (1-based, inclusive) of src.
void substring(StringSlot* dst, StringValue* src, int32_t from, int32_t to);

// Characters from..to of dst := src.
void replaceRange(StringSlot* dst, StringValue* src, int32_t from, int32_t to);

}  // namespace korvel

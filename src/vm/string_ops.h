// The string instructions' value work: order, concatenation, substring and range replacement,
// each with its rules for working in place on the destination's own value.
#pragma once

#include <cstdint>

#include "values/string_value.h"

namespace korvel {

// Negative, zero or positive as a sorts before, with or after b: bytes compare unsigned, and a
// string that is a prefix of the other sorts first.
int compareStrings(const StringValue* a, const StringValue* b);

void concatenate(StringSlot* dst, StringValue* a, StringValue* b);

// dst := characters from..to (1-based, inclusive) of src.
void substring(StringSlot* dst, StringValue* src, int32_t from, int32_t to);

// Characters from..to of dst := src.
void replaceRange(StringSlot* dst, StringValue* src, int32_t from, int32_t to);

}  // namespace korvel

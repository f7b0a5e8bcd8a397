#include "builtins/string_bits.h"

#include <algorithm>
#include <cstring>

#include "base/errors.h"

namespace korvel {

namespace {

constexpr uint64_t kFieldValueBits = 32;

void setBit(uint8_t* bytes, uint64_t index, bool on) {
  auto mask = static_cast<uint8_t>(0x80 >> (index % 8));
  if (on) {
    bytes[index / 8] |= mask;
  } else {
    bytes[index / 8] &= static_cast<uint8_t>(~mask);
  }
}

uint32_t bitAt(std::string_view s, uint64_t index) {
  if (index / 8 >= s.size()) return 0;
  return (static_cast<uint8_t>(s[index / 8]) >> (7 - index % 8)) & 1;
}

// Clears bits from up to but not including to: single bits to a byte boundary, whole bytes at
// once, then the rest. For 3 to 21 that is bits 3-7, byte 1 and bits 16-20.
void clearBits(uint8_t* bytes, uint64_t from, uint64_t to) {
  while (from < to && from % 8 != 0) setBit(bytes, from++, false);
  uint64_t wholeEnd = from + (to - from) / 8 * 8;
  std::memset(bytes + from / 8, 0, (wholeEnd - from) / 8);
  for (from = wholeEnd; from < to; ++from) setBit(bytes, from, false);
}

// The variable's value made writable and grown to `length` bytes, new bytes zero. Lengths beyond
// any variable's maximum are refused as the slot would refuse them.
StringValue* grownTo(StringSlot* slot, uint64_t length) {
  if (length > static_cast<uint64_t>(kNoMaxLength)) RaiseError(err::kStringTooLong);
  uint32_t old = slotValue(slot)->length;
  auto n = static_cast<uint32_t>(std::max<uint64_t>(old, length));
  StringValue* v = StringWritable(slot, n);
  // v->length still holds the old length here and marks where the new bytes begin, so it must be
  // updated after the memset.
  if (n > v->length) std::memset(v->bytes() + v->length, 0, n - v->length);
  v->length = n;
  return v;
}

void packLong(StringSlot* slot, int32_t pos, int32_t value) {
  int64_t length = slotValue(slot)->length;
  int64_t offset = std::clamp<int64_t>(int64_t{pos} - 1, 0, length);
  StringValue* v = grownTo(slot, static_cast<uint64_t>(offset) + 4);
  auto word = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) v->bytes()[offset + i] = static_cast<uint8_t>(word >> (8 * i));
}

int32_t unpackLong(std::string_view s, int32_t pos) {
  int64_t offset = int64_t{pos} - 1;
  if (offset < 0 || offset + 4 > static_cast<int64_t>(s.size())) return 0;
  uint32_t word = 0;
  for (int i = 3; i >= 0; --i) word = word << 8 | static_cast<uint8_t>(s[offset + i]);
  return static_cast<int32_t>(word);
}

uint64_t magnitude(int32_t count) { return static_cast<uint64_t>(count < 0 ? -int64_t{count} : count); }

}  // namespace

void packBits(StringSlot* slot, int32_t pos, int32_t count, int32_t value) {
  if (count == kLongMode) return packLong(slot, pos, value);
  uint64_t bits = magnitude(count);
  uint64_t start = std::min<uint64_t>(pos > 1 ? pos - 1 : 0, uint64_t{slotValue(slot)->length} * 8);
  uint64_t end = start + bits;
  StringValue* v = grownTo(slot, (end + 7) / 8);
  uint64_t valueBits = std::min(bits, kFieldValueBits);
  clearBits(v->bytes(), start, end - valueBits);
  auto word = static_cast<uint32_t>(value);
  // Bits of value above the field's width are dropped. With pos 5, count 4 and value 3, bits 4 to
  // 7 become 0011 and the first byte's upper half stays.
  for (uint64_t k = valueBits; k >= 1; --k) setBit(v->bytes(), end - k, (word >> (k - 1)) & 1);
}

int32_t unpackBits(std::string_view s, int32_t pos, int32_t count) {
  if (count == kLongMode) return unpackLong(s, pos);
  uint64_t bits = magnitude(count);
  uint64_t start = pos > 1 ? static_cast<uint64_t>(pos) - 1 : 0;
  uint64_t end = start + bits;
  uint32_t word = 0;
  for (uint64_t i = end - std::min(bits, kFieldValueBits); i < end; ++i) word = word << 1 | bitAt(s, i);
  if (count < 0 && bits < kFieldValueBits && bitAt(s, start)) word |= ~uint32_t{0} << bits;
  return static_cast<int32_t>(word);
}

}  // namespace korvel

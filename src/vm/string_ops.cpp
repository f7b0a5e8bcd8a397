/*
 * Builds the results of string instructions in the destination slot, reusing its block where the
 * operands allow it. The operations first pass their values through ownedString, then work out the
 * result's length in 64 bits. An empty result goes through makeEmpty. What decides the path after
 * that is whether a source is the destination's own value, since writing in place could then
 * destroy bytes still to be read; such cases build a new value through replaceWithNew.
 */
#include "vm/string_ops.h"

#include <algorithm>
#include <cstring>

#include "base/errors.h"
#include "vm/operands.h"

namespace korvel {

namespace {

// The slot's maximum must hold `length`; checked before any value is built or released.
void requireRoom(const StringSlot* dst, int64_t length) {
  if (length > dst->maxLength) RaiseError(err::kStringTooLong);
}

// Replaces the slot's value by a new one of `length` bytes made by `fill`.
template <class Fill>
void replaceWithNew(StringSlot* dst, int64_t length, Fill fill) {
  requireRoom(dst, length);
  StringValue* fresh = NewString(static_cast<uint32_t>(length));
  fill(fresh->bytes());
  // Released last, because fill may still read from the old value.
  StringValue* old = slotString(dst);
  dst->value = vmAddr(fresh);
  StringRelease(old);
}

void makeEmpty(StringSlot* dst) { StringStore(&dst->value, EmptyString()); }

}  // namespace

int compareStrings(const StringValue* a, const StringValue* b) {
  uint32_t n = std::min(a->length, b->length);
  // With "ab" and "abc" the two common bytes are equal, so the lengths decide and the result is
  // -1.
  if (int c = n ? std::memcmp(a->bytes(), b->bytes(), n) : 0) return c;
  return a->length < b->length ? -1 : (a->length > b->length ? 1 : 0);
}

void concatenate(StringSlot* dst, StringValue* a, StringValue* b) {
  ownedString(a);
  ownedString(b);
  int64_t length = int64_t{a->length} + b->length;
  StringValue* current = ownedString(slotString(dst));
  if (length == 0) {
    makeEmpty(dst);
    return;
  }
  requireRoom(dst, length);
  // Read before StringWritable, which may replace the destination's block, and a may be that very
  // value.
  uint32_t aLength = a->length;
  // Writing a to the front would overwrite b before it was copied, so the result is built apart.
  if (b == current) {
    replaceWithNew(dst, length, [&](uint8_t* out) {
      std::memcpy(out, a->bytes(), aLength);
      std::memcpy(out + aLength, b->bytes(), b->length);
    });
    return;
  }
  // StringWritable keeps the destination's bytes at the front, so when a is the destination's
  // value only b has to be copied, and in place when its block has room.
  StringValue* out = StringWritable(dst, static_cast<uint32_t>(length));
  if (a != current && aLength) std::memcpy(out->bytes(), a->bytes(), aLength);
  if (b->length) std::memcpy(out->bytes() + aLength, b->bytes(), b->length);
  out->length = static_cast<uint32_t>(length);
}

void substring(StringSlot* dst, StringValue* src, int32_t from, int32_t to) {
  ownedString(src);
  // Bounds are clamped, not refused: for a 5-byte source, 0..9 becomes 1..5, while 4..2 gives n =
  // -1 and an empty result.
  int64_t start = std::max<int64_t>(from, 1);
  int64_t end = std::min<int64_t>(src->length, std::max(to, 0));
  int64_t n = end - start + 1;
  if (n <= 0) {
    makeEmpty(dst);
    return;
  }
  StringValue* current = ownedString(slotString(dst));
  if (src != current) {
    StringValue* out = StringFresh(dst, static_cast<uint32_t>(n));
    std::memcpy(out->bytes(), src->bytes() + start - 1, static_cast<size_t>(n));
    out->length = static_cast<uint32_t>(n);
    return;
  }
  // A prefix of the destination's own value needs no copying, just a shorter length.
  if (start == 1) {
    StringWritable(dst, static_cast<uint32_t>(n))->length = static_cast<uint32_t>(n);
    return;
  }
  replaceWithNew(dst, n, [&](uint8_t* out) { std::memcpy(out, src->bytes() + start - 1, static_cast<size_t>(n)); });
}

void replaceRange(StringSlot* dst, StringValue* src, int32_t from, int32_t to) {
  ownedString(src);
  StringValue* current = ownedString(slotString(dst));
  int64_t k = current->length;
  int64_t r = src->length;
  // The bytes from p up to end are replaced. With k = 5, r = 1 and range 2..3, p = 1, end = 3 and
  // the length is 4. A range that ends before it starts inserts at p; one that starts past the end
  // appends, with p = end = k.
  int64_t end = std::min<int64_t>(to, k);
  int64_t p = std::max<int64_t>(from, 1) - 1;
  if (end < p) end = p;
  if (k < p) p = end = k;
  int64_t length = k + r + p - end;
  if (length == 0) {
    makeEmpty(dst);
    return;
  }
  if (src == current) {
    replaceWithNew(dst, length, [&](uint8_t* out) {
      std::memcpy(out, current->bytes(), static_cast<size_t>(p));
      std::memcpy(out + p, src->bytes(), static_cast<size_t>(r));
      std::memcpy(out + p + r, current->bytes() + end, static_cast<size_t>(k - end));
    });
    return;
  }
  requireRoom(dst, length);
  // Asks for the larger length because, when the value shrinks, its old tail must still be there
  // to move.
  StringValue* out = StringWritable(dst, static_cast<uint32_t>(std::max(k, length)));
  // The tail moves first, or a longer src would overwrite it; memmove is needed as the two places
  // may overlap.
  std::memmove(out->bytes() + p + r, out->bytes() + end, static_cast<size_t>(k - end));
  if (r) std::memcpy(out->bytes() + p, src->bytes(), static_cast<size_t>(r));
  out->length = static_cast<uint32_t>(length);
}

}  // namespace korvel

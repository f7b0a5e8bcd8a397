#include "values/string_value.h"

#include <algorithm>
#include <cstring>

#include "base/errors.h"
#include "values/memory_block.h"
#include "values/value_faults.h"

namespace korvel {

namespace {

void checkMaxLength(const StringSlot* slot, uint64_t n) {
  if (int64_t{slot->maxLength} < static_cast<int64_t>(n)) RaiseError(err::kStringTooLong);
}

// The step shared by StringWritable, StringFresh and StringFromBytes. When a new value replaces
// the old one, the old is returned in *displaced without being released, so that the caller can
// still read from it; null when the slot kept its value or held none.
StringValue* makeWritable(StringSlot* slot, uint32_t n, bool keepBytes, StringValue** displaced) {
  checkMaxLength(slot, n);
  StringValue* old = slotValue(slot);
  *displaced = nullptr;
  if (canWriteInPlace(slot, old, n)) return old;
  StringValue* fresh = NewString(n);
  if (keepBytes) {
    uint32_t keep = std::min(old->length, n);
    if (keep) std::memcpy(fresh->bytes(), old->bytes(), keep);
    fresh->length = keep;
  }
  if (slot->value) *displaced = old;
  slot->value = vmAddr(fresh);
  return fresh;
}

// Returns the number of bytes copied before the NUL.
uint32_t copyToBuffer(char* dst, const StringValue* v, uint32_t size) {
  if (size == 0) return 0;
  uint32_t n = std::min(v->length, size - 1);
  if (n) std::memcpy(dst, v->bytes(), n);
  dst[n] = '\0';
  return n;
}

}  // namespace

namespace detail {
PermanentStringArea permanentStrings;
}

void setPermanentStringArea(VmAddr start, uint32_t length) { detail::permanentStrings = {start, length}; }

void badStringSlot() { valueFault("a string slot holds no string value"); }

StringValue* ownedString(StringValue* v) {
  if (!isOwnedString(v)) badStringSlot();
  return v;
}

StringValue* NewString(uint32_t n) {
  uint64_t size = uint64_t{n} + 16 + (uint64_t{n} + 16) / 4;
  if (size > UINT32_MAX) RaiseError(err::kOutOfMemory);
  auto* v = static_cast<StringValue*>(BlockAlloc(static_cast<uint32_t>(size)));
  v->refCount = 1;
  v->length = n;
  return v;
}

void StringRelease(StringValue* v) {
  if (!v) return;
  if (!isOwnedString(v)) badStringSlot();
  v->refCount -= 1;
  if (v->refCount == 0 && !isPermanentString(v)) BlockFree(v);
}

void StringAssign(StringSlot* slot, StringValue* v) {
  checkMaxLength(slot, v->length);
  StringStore(&slot->value, v);
}

void StringStore(AddressCell* holder, StringValue* v) {
  StringValue* old = *holder ? heldString(*holder) : nullptr;
  // Counting first keeps v alive when it is the holder's own value.
  stringRetain(v);
  *holder = vmAddr(v);
  StringRelease(old);
}

StringValue* StringWritable(StringSlot* slot, uint32_t n) {
  StringValue* displaced;
  StringValue* v = makeWritable(slot, n, true, &displaced);
  StringRelease(displaced);
  return v;
}

StringValue* StringFresh(StringSlot* slot, uint32_t n) {
  StringValue* displaced;
  StringValue* v = makeWritable(slot, n, false, &displaced);
  StringRelease(displaced);
  return v;
}

StringValue* StringFromBytes(StringSlot* slot, const void* bytes, uint32_t n) {
  StringValue* displaced;
  StringValue* v = makeWritable(slot, n, false, &displaced);
  // The bytes may be part of the old value: written in place they can overlap the destination,
  // and a replaced value is released only after they have been copied.
  if (n) std::memmove(v->bytes(), bytes, n);
  v->length = n;
  StringRelease(displaced);
  return v;
}

StringValue* StringFromText(StringSlot* slot, const char* text) {
  size_t n = std::strlen(text);
  if (n > UINT32_MAX) RaiseError(err::kStringTooLong);
  return StringFromBytes(slot, text, static_cast<uint32_t>(n));
}

void StringToBuffer(char* dst, const StringValue* v, uint32_t size) { copyToBuffer(dst, v, size); }

void StringToBufferUpper(char* dst, const StringValue* v, uint32_t size) {
  uint32_t n = copyToBuffer(dst, v, size);
  for (uint32_t i = 0; i < n; ++i) {
    if (dst[i] >= 'a' && dst[i] <= 'z') dst[i] = static_cast<char>(dst[i] - 'a' + 'A');
  }
}

char* StringToNewText(const StringValue* v) {
  if (v->length == 0) return nullptr;
  uint64_t size = uint64_t{v->length} + 1;
  if (size > UINT32_MAX) RaiseError(err::kOutOfMemory);
  auto* text = static_cast<char*>(BlockAllocZeroed(static_cast<uint32_t>(size), 1));
  std::memcpy(text, v->bytes(), v->length);
  return text;
}

uint8_t StringByteAt(const StringValue* v, int32_t i) {
  if (i < 0 || static_cast<uint32_t>(i) >= v->length) return 0;
  return v->bytes()[i];
}

uint32_t StringWord32At(const StringValue* v, int32_t i) {
  uint32_t word = 0;
  for (int64_t k = i; k < int64_t{i} + 4; ++k) {
    uint8_t b = k >= 0 && k < int64_t{v->length} ? v->bytes()[k] : 0;
    word = word << 8 | b;
  }
  return word;
}

}  // namespace korvel

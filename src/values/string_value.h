// String values and string slots.
//
// A string value is {reference count, length, bytes} in the VM arena; it is shared by counting and
// copied before it is written while anyone else holds it. A slot {value, maximum length} names the
// value a variable holds; slots live in frames, array elements and the image, so they hold the
// value's VM address. A slot whose value word is 0 reads as the empty string.
//
// Values that are never freed, whatever their count says: EmptyString, and every value inside the
// area given to setPermanentStringArea (the image's constants). Those are also never written in
// place.
#pragma once

#include <cstdint>
#include <string_view>

#include "values/arena.h"
#include "values/memory_block.h"
#include "values/unaligned.h"

namespace korvel {

// Values, slots and arrays are of alignment 1 (values/unaligned.h): a corrupt image can make a
// slot or a slot's value address any byte, and they are read there before they are refused.
struct [[gnu::packed]] StringValue {
  uint32_t refCount;
  uint32_t length;

  uint8_t* bytes() { return reinterpret_cast<uint8_t*>(this + 1); }
  const uint8_t* bytes() const { return reinterpret_cast<const uint8_t*>(this + 1); }
};
static_assert(sizeof(StringValue) == 8 && alignof(StringValue) == 1);

// The value word is a holder of a value's address (StringStore takes its address).
struct StringSlot {
  AddressCell value;
  Unaligned<int32_t> maxLength;
};
static_assert(sizeof(StringSlot) == 8 && alignof(StringSlot) == 1);

inline constexpr int32_t kNoMaxLength = 0x7FFFFFFF;

// The shared empty string lives at its fixed place in the static area (kEmptyStringAddr), which is
// zero when the arena is reserved: count 0, length 0.
inline StringValue* EmptyString() { return vmPtr<StringValue>(kEmptyStringAddr); }

// The value at a VM address; 0 is the empty string. The address is not checked.
inline StringValue* stringAt(VmAddr addr) { return vmPtr<StringValue>(addr ? addr : kEmptyStringAddr); }

// True when a string value at `a` (not 0) lies inside the VM address space with its header and all
// its bytes, on the 4-byte boundary on which every value starts: a slot reached through a corrupt
// descriptor, or a number stored over a slot, may hold any number. One offset into the arena (an
// address below it wraps to a huge offset) keeps it a few instructions, as every string operand
// pays for it.
inline bool isStringValueAt(VmAddr a) {
  uint32_t offset = a - kArenaStart;
  if (offset > arenaSize() - sizeof(StringValue) || (a & 3) != 0) return false;
  return stringAt(a)->length <= arenaSize() - sizeof(StringValue) - offset;
}

// True when the slot holds the empty string (0) or a value that passes isStringValueAt.
inline bool holdsStringValue(const StringSlot* slot) { return slot->value == 0 || isStringValueAt(slot->value); }

[[noreturn]] void badStringSlot();

// The value whose address a holder keeps (a slot's first word, a frame's exception message), 0
// being the empty string; a holder that keeps no value's address stops the run.
inline StringValue* heldString(VmAddr a) {
  if (a != 0 && !isStringValueAt(a)) [[unlikely]]
    badStringSlot();
  return stringAt(a);
}

// The value a slot holds, checked as heldString.
inline StringValue* slotValue(const StringSlot* slot) { return heldString(slot->value); }

inline std::string_view stringView(const StringValue* v) {
  return {reinterpret_cast<const char*>(v->bytes()), v->length};
}

// Marks [start, start + length) as holding values that must never be freed or written in place:
// the image's string constants sit inside the image's own memory block, so handing one to
// BlockFree would corrupt the heap, and writing one would change the program's constant. Their
// count of 2 keeps them alive while releases are balanced; this keeps them alive when they are
// not. A later call replaces the area (a chain loads a new image); length 0 clears it.
void setPermanentStringArea(VmAddr start, uint32_t length);

namespace detail {
struct PermanentStringArea {
  VmAddr start = 0;
  uint32_t length = 0;
};
extern PermanentStringArea permanentStrings;
}  // namespace detail

inline bool isPermanentAddress(VmAddr addr) {
  return addr == kEmptyStringAddr || addr - detail::permanentStrings.start < detail::permanentStrings.length;
}
inline bool isPermanentString(const StringValue* v) { return isPermanentAddress(vmAddr(v)); }

// Only a value that nobody else holds may be written, and only a value of our own making is
// known to sit at the start of a block whose header tells its room. Whatever a header that a
// corrupt image made up says, the header and the room are kept inside the arena, past its static
// area; those are compares, where a test of the block's tag measured 6% slower on a loop of
// appends. Inline because appending in place is the common step of every loop that builds a
// string. v is the value the slot holds (0 being the empty string), which passed isStringValueAt;
// the slot gives its VM address.
inline bool canWriteInPlace(const StringSlot* slot, const StringValue* v, uint32_t n) {
  const VmAddr a = slot->value;
  const uint32_t offset = a - kArenaStart;
  return v->refCount == 1 && a != 0 && !isPermanentAddress(a) && offset >= kStaticAreaSize &&
         BlockSize(v) >= uint64_t{n} + 8 && n <= arenaSize() - 8 - offset;
}

// True when v, a value that passes isStringValueAt, is the empty string, lies with all its bytes
// inside the permanent area, or sits at the start of a live memory block that holds all its bytes:
// what a value must be before it is counted down or its bytes are copied as a whole. A slot that
// a corrupt image filled may point anywhere in the arena, where the "length" is whatever word
// lies there.
inline bool isOwnedString(const StringValue* v) {
  const VmAddr a = vmAddr(v);
  if (a == kEmptyStringAddr) return true;
  const detail::PermanentStringArea& area = detail::permanentStrings;
  if (const uint32_t in = a - area.start; in < area.length) {
    const uint32_t room = area.length - in;  // bytes from the value to the area's end
    return room >= sizeof(StringValue) && v->length <= room - sizeof(StringValue);
  }
  return isLiveBlock(v) && BlockSize(v) >= uint64_t{v->length} + 8;
}

// True when the slot holds the empty string (0) or a value that passes isStringValueAt and
// isOwnedString.
inline bool holdsOwnedString(const StringSlot* slot) {
  return slot->value == 0 || (isStringValueAt(slot->value) && isOwnedString(stringAt(slot->value)));
}

// v itself; a value that is not isOwnedString stops the run.
StringValue* ownedString(StringValue* v);

// A fresh value with count 1 and length n, bytes undefined, in a block of
// n + 16 + (n + 16) / 4 bytes so that it can grow in place. Raises 5000 when no block can be had.
StringValue* NewString(uint32_t n);

// Count − 1; at 0 the value's block is freed unless the value is permanent. Null is ignored; a
// value that is neither permanent nor a block of its own (isOwnedString) stops the run.
void StringRelease(StringValue* v);

inline void stringRetain(StringValue* v) { v->refCount += 1; }

// Stores v in the slot. Raises 1106, leaving the slot unchanged, when v is longer than the slot's
// maximum. v may already be the slot's value.
void StringAssign(StringSlot* slot, StringValue* v);

// Stores v in a holder of a value address, without a length check.
void StringStore(AddressCell* holder, StringValue* v);

// A value the caller may modify, with room for n bytes: the slot's own value when nobody else
// holds it and its block is large enough (its length is left as it was), else a new value holding
// the first min(old length, n) old bytes, which replaces the old one in the slot. The old value is
// released then, so a caller that goes on reading it must hold a StringRef on it first.
// Raises 1106 when n exceeds the slot's maximum and 5000 when no block can be had; the slot is
// unchanged in both cases.
StringValue* StringWritable(StringSlot* slot, uint32_t n);

// As StringWritable, but a new value keeps none of the old bytes and has length n.
StringValue* StringFresh(StringSlot* slot, uint32_t n);

// The slot's value becomes the n bytes. The bytes may lie inside the slot's current value.
StringValue* StringFromBytes(StringSlot* slot, const void* bytes, uint32_t n);
StringValue* StringFromText(StringSlot* slot, const char* text);

// Copies v into dst of `size` bytes with a terminating NUL, truncating to size − 1 bytes. A size
// of 0 writes nothing. The Upper form upper-cases the ASCII letters.
void StringToBuffer(char* dst, const StringValue* v, uint32_t size);
void StringToBufferUpper(char* dst, const StringValue* v, uint32_t size);

// A NUL-terminated copy in a new memory block that the caller frees; null for the empty string.
// Raises 5000 when no block can be had.
char* StringToNewText(const StringValue* v);

// Byte i, or 0 outside the value.
uint8_t StringByteAt(const StringValue* v, int32_t i);
// The big-endian number formed by bytes i..i+3; bytes outside the value count as 0.
uint32_t StringWord32At(const StringValue* v, int32_t i);

// Holds one count on a value for as long as it lives, so that the value stays readable while an
// operation replaces it in its slot.
class StringRef {
 public:
  explicit StringRef(StringValue* v) : value_(v) { stringRetain(v); }
  ~StringRef() { StringRelease(value_); }
  StringRef(const StringRef&) = delete;
  StringRef& operator=(const StringRef&) = delete;

  StringValue* get() const { return value_; }
  StringValue* operator->() const { return value_; }

 private:
  StringValue* value_;
};

}  // namespace korvel

// Operand services. Instructions and built-ins read their operands inline from the code stream,
// one byte each, strictly left to right; the byte selects a descriptor in one of the current
// routine's four tables, and the descriptor's mode says where the 8-byte cell lies.
#pragma once

#include <cstdint>
#include <cstring>

#include "image/image_format.h"
#include "values/array_value.h"
#include "values/number.h"
#include "values/string_value.h"
#include "vm/loop_registers.h"
#include "vm/machine.h"
#include "vm/operand_cache.h"
#include "vm/operand_modes.h"

namespace korvel {

// The descriptor that the operand at Ip selects in `table`, following an extended index; moves Ip
// past the operand and leaves the descriptor in vm.currentDescriptor.
const uint8_t* selectDescriptor(const uint8_t* table);

// The raw descriptor tables, in the order of DecodedTables.
enum DescriptorTableKind : uint32_t { kNumericTable, kStringTable, kNumericArrayTable, kStringArrayTable };

// The operand byte just read (at Ip - 1) from table `which`, through the full decoding path:
// extended indexes, indirect cells whose target fails its check, codes that are no mode, and every
// byte the first time it is read, whose decoded entry it fills on the way.
uint8_t* undecodedOperandCell(DescriptorTableKind which);

// True, with the cell's VM address in `cell`, when the decoded entry names the cell without the
// full path. Frame and region cells are most operands, so they are tested first. The address is
// formed before the kind is known because that keeps the common case to one test; an undecoded
// entry (all zero) names a register that exists, so forming it reads nothing outside the record.
[[gnu::always_inline]] inline bool decodedCell(const DecodedOperand& e, VmAddr& cell) {
  cell = machineRegister(e.base) + e.displacement;
  if (e.kind == DecodedKind::direct) [[likely]] return true;
  if (e.kind != DecodedKind::indirect) return false;
  // A by-reference parameter or an element target: the slot holds the cell's address, which a
  // corrupt image could make any number, so it is checked before it is followed.
  cell = word32(cell);
  return arenaContains(cell, 8);
}

// The cell named by the operand at Ip in table `which`; moves Ip past the operand. Every
// instruction and built-in fetches its operands through here.
template <DescriptorTableKind which>
[[gnu::always_inline]] inline uint8_t* operandCell() {
  VmAddr cell;
  if (decodedCell(vm.decoded->table[which][*vm.ip++], cell)) return vmPtr(cell);
  return undecodedOperandCell(which);
}

[[gnu::always_inline]] inline NumericValue* NumericOperand() {
  return reinterpret_cast<NumericValue*>(operandCell<kNumericTable>());
}
[[gnu::always_inline]] inline StringSlot* StringOperand() {
  return reinterpret_cast<StringSlot*>(operandCell<kStringTable>());
}
// Both return the cell that holds the array's address.
inline VmAddr* NumericArrayOperand() { return reinterpret_cast<VmAddr*>(operandCell<kNumericArrayTable>()); }
inline VmAddr* StringArrayOperand() { return reinterpret_cast<VmAddr*>(operandCell<kStringArrayTable>()); }

// A numeric operand as a 32-bit integer: reals are rounded, and out-of-range values saturate.
[[gnu::always_inline]] inline int32_t IntegerOperand() {
  const NumericValue* v = NumericOperand();
  return isIntegerForm(*v) ? static_cast<int32_t>(v->low) : integerValue(*v);
}

inline void StoreIntegerResult(int32_t v) { SetInteger(NumericOperand(), v); }
inline void StoreZeroResults(uint32_t n) {
  for (uint32_t i = 0; i < n; i++) StoreIntegerResult(0);
}

// The inline number encodings, read at a cursor that they move past the number. Jumps read one
// per instruction, so they are inline.
inline uint32_t readUnsignedShortAt(const uint8_t*& p) {
  uint32_t b0 = *p++;
  if (b0 < 0x80) return b0;
  uint32_t v = ((b0 & 0x3F) << 8) | *p++;
  if (b0 < 0xC0) return v;
  return (v << 8) | *p++;
}

inline int32_t readSignedShortAt(const uint8_t*& p) {
  int32_t b0 = *p++;
  if (b0 < 0x80) return b0 - 64;
  int32_t v = (((b0 & 0x3F) - 32) * 256) + *p++;
  if (b0 < 0xC0) return v;
  return v * 256 + *p++;
}

uint32_t readWord32At(const uint8_t*& p);  // big-endian

inline uint32_t ReadUnsignedShort() { return readUnsignedShortAt(vm.ip); }
inline int32_t ReadSignedShort() { return readSignedShortAt(vm.ip); }
inline uint32_t ReadWord32() { return readWord32At(vm.ip); }
inline void SkipIntegerOperands(uint32_t n) {
  for (uint32_t i = 0; i < n; i++) ReadUnsignedShort();
}

// True when a string value at `a` lies inside the VM address space with all its bytes: a slot
// reached through a corrupt descriptor may hold any number. Written as one offset into the arena
// (an address below it wraps to a huge offset) because every string operand pays for it.
inline bool isStringValueAt(VmAddr a) {
  const uint64_t end = uint64_t{a - kArenaStart} + sizeof(StringValue);
  return end <= arenaSize() && end + stringAt(a)->length <= arenaSize();
}

// True when an array at `a` lies inside the VM address space with its header, bounds and elements.
inline bool isArrayAt(VmAddr a) {
  const uint32_t offset = a - kArenaStart;  // 0, no array, lies below the arena
  if (uint64_t{offset} + sizeof(ArrayValue) > arenaSize()) return false;
  const ArrayValue* v = vmPtr<ArrayValue>(a);
  return v->dims >= 1 && v->dims <= kMaxArrayDims && offset + arrayBlockSize(v->dims, v->storageCount) <= arenaSize();
}

// The fatal errors of the two checks.
[[noreturn]] void badStringSlot();
[[noreturn]] void badArrayCell();

// The value a slot holds, checked with isStringValueAt; fatal when it holds none.
inline StringValue* slotString(const StringSlot* slot) {
  VmAddr a = slot->value;
  if (a == 0) return EmptyString();
  if (!isStringValueAt(a)) badStringSlot();
  return stringAt(a);
}

// The array an array cell holds, checked with isArrayAt; fatal when the cell holds none.
inline ArrayValue* cellArray(const VmAddr* cell) {
  if (!isArrayAt(*cell)) badArrayCell();
  return vmPtr<ArrayValue>(*cell);
}

// The offset of the numeric or string operand at Ip, its mode not applied: the element
// instructions store an element's address into the frame at that offset.
inline uint16_t operandOffsetOnly(const uint8_t* table) {
  const uint8_t* d = selectDescriptor(table);
  return static_cast<uint16_t>(d[2] | (d[3] << 8));
}

// --- The same services on the dispatch loop's registers. Each takes the registers first; any path
// that leaves the inline code (a rare mode, a fatal error) hands the registers back to the machine
// record before it goes and reads Ip again after.

// Only the full decoding path needs the machine record; the registers are passed on by
// reference to inline code only, never to a call, so that the compiler can keep them in host
// registers.
template <DescriptorTableKind which>
[[gnu::always_inline]] inline uint8_t* operandCell(LoopRegisters& r) {
  VmAddr cell;
  if (decodedCell(vm.decoded->table[which][*r.ip++], cell)) return r.at(cell);
  r.store();
  uint8_t* slow = undecodedOperandCell(which);
  r.load();
  return slow;
}

[[gnu::always_inline]] inline NumericValue* NumericOperand(LoopRegisters& r) {
  return reinterpret_cast<NumericValue*>(operandCell<kNumericTable>(r));
}
[[gnu::always_inline]] inline StringSlot* StringOperand(LoopRegisters& r) {
  return reinterpret_cast<StringSlot*>(operandCell<kStringTable>(r));
}
[[gnu::always_inline]] inline VmAddr* NumericArrayOperand(LoopRegisters& r) {
  return reinterpret_cast<VmAddr*>(operandCell<kNumericArrayTable>(r));
}
[[gnu::always_inline]] inline VmAddr* StringArrayOperand(LoopRegisters& r) {
  return reinterpret_cast<VmAddr*>(operandCell<kStringArrayTable>(r));
}

[[gnu::always_inline]] inline int32_t IntegerOperand(LoopRegisters& r) {
  const NumericValue* v = NumericOperand(r);
  return isIntegerForm(*v) ? static_cast<int32_t>(v->low) : integerValue(*v);
}

[[gnu::always_inline]] inline int32_t ReadSignedShort(LoopRegisters& r) { return readSignedShortAt(r.ip); }

[[gnu::always_inline]] inline StringValue* slotString(LoopRegisters& r, const StringSlot* slot) {
  VmAddr a = slot->value;
  if (a == 0) return EmptyString();
  if (!isStringValueAt(a)) {
    r.store();
    badStringSlot();
  }
  return reinterpret_cast<StringValue*>(r.at(a));
}

[[gnu::always_inline]] inline ArrayValue* cellArray(LoopRegisters& r, const VmAddr* cell) {
  if (!isArrayAt(*cell)) {
    r.store();
    badArrayCell();
  }
  return reinterpret_cast<ArrayValue*>(r.at(*cell));
}

// As operandOffsetOnly; only an extended index needs the machine record.
[[gnu::always_inline]] inline uint16_t operandOffsetOnly(LoopRegisters& r, const uint8_t* table) {
  const uint8_t* d = table + kOperandDescriptorSize * *r.ip;
  if (readLe16(d) == static_cast<uint16_t>(OperandMode::ExtendedIndex)) {
    r.store();
    uint16_t offset = operandOffsetOnly(table);
    r.load();
    return offset;
  }
  r.ip += 1;
  return static_cast<uint16_t>(d[2] | (d[3] << 8));
}

}  // namespace korvel

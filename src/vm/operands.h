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
#include "vm/operand_faults.h"
#include "vm/operand_modes.h"

namespace korvel {

// The descriptor that the operand at Ip selects in table `which`, following an extended index;
// moves Ip past the operand and leaves the descriptor in vm.currentDescriptor. An index past the
// end of the table stops the run.
const uint8_t* selectDescriptor(DescriptorTableKind which);

// The operand byte just read (at Ip - 1) from table `which`, through the full decoding path:
// extended indexes, indirect cells whose target fails its check, codes that are no mode, and every
// byte the first time it is read, whose decoded entry it fills on the way once the byte is known
// to select a descriptor of the table. Every check of a descriptor is made here, so an operand
// that has been decoded costs none of them again.
uint8_t* undecodedOperandCell(DescriptorTableKind which);

// True, with the cell's VM address in `cell`, when the decoded entry names the cell without the
// full path. Frame and region cells are most operands, so they are tested first. The address is
// formed before the kind is known because that keeps the common case to one test; an undecoded
// entry (all zero) names a register that exists, so forming it reads nothing outside the record.
[[gnu::always_inline]] inline bool decodedCell(const DecodedOperand& e, VmAddr& cell) {
  cell = machineRegister(e.base) + e.displacement;
  if (e.kind == DecodedKind::direct) [[likely]]
    return true;
  if (e.kind != DecodedKind::indirect) return false;
  // A by-reference parameter or an element target: the slot holds the cell's address, which a
  // corrupt image could make any number, so it is checked before it is followed. A cell in the
  // program's own code takes the full path, which tells the decoded forms of the write.
  cell = word32(cell);
  return arenaContains(cell, 8) && !cellInCode(cell, vm.codeLow, vm.codeSize);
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
// The slot's value is checked every time, as anything may have been stored over the slot since:
// it must lie inside the arena and be the empty string, a permanent value or a memory block of
// its own with room for its length (holdsOwnedString). Every later use of the value can rely on
// that. The built-ins take their operands here; the instructions, on the dispatch loop's
// registers below, check only the arena, which costs an offset and a length compare, and their
// out-of-line work checks the rest.
[[gnu::always_inline]] inline StringSlot* StringOperand() {
  const uint8_t* at = vm.ip;
  auto* slot = reinterpret_cast<StringSlot*>(operandCell<kStringTable>());
  if (!holdsOwnedString(slot)) [[unlikely]]
    badOperand(kStringTable, at, "holds no string value");
  return slot;
}

// Both return the cell that holds the array's address, which is checked as string slots are: the
// cell holds no array (0) or an array of the kind the table is for.
inline AddressCell* NumericArrayOperand() {
  const uint8_t* at = vm.ip;
  auto* cell = reinterpret_cast<AddressCell*>(operandCell<kNumericArrayTable>());
  if (!holdsArrayOf(cell, ElementKind::numeric)) badOperand(kNumericArrayTable, at, "holds no numeric array");
  return cell;
}
inline AddressCell* StringArrayOperand() {
  const uint8_t* at = vm.ip;
  auto* cell = reinterpret_cast<AddressCell*>(operandCell<kStringArrayTable>());
  if (!holdsArrayOf(cell, ElementKind::string)) badOperand(kStringArrayTable, at, "holds no string array");
  return cell;
}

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

[[noreturn]] void badArrayCell();

// The value a slot holds, checked as slotValue; fatal when it holds none.
inline StringValue* slotString(const StringSlot* slot) { return slotValue(slot); }

// The array an array cell holds, checked with isArrayAt; fatal when the cell holds none.
inline ArrayValue* cellArray(const AddressCell* cell) {
  if (!isArrayAt(*cell)) badArrayCell();
  return vmPtr<ArrayValue>(*cell);
}

// The offset of the numeric or string operand at Ip, its mode not applied: the element
// instructions store an element's address into the frame at that offset.
inline uint16_t operandOffsetOnly(DescriptorTableKind which) {
  const uint8_t* d = selectDescriptor(which);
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
  r.storeNamingInstruction();
  uint8_t* slow = undecodedOperandCell(which);
  r.load();
  return slow;
}

[[gnu::always_inline]] inline NumericValue* NumericOperand(LoopRegisters& r) {
  return reinterpret_cast<NumericValue*>(operandCell<kNumericTable>(r));
}
// The slot's value is checked against the arena only (StringOperand above says why).
[[gnu::always_inline]] inline StringSlot* StringOperand(LoopRegisters& r) {
  const uint8_t* at = r.ip;
  auto* slot = reinterpret_cast<StringSlot*>(operandCell<kStringTable>(r));
  if (!holdsStringValue(slot)) [[unlikely]] {
    r.storeNamingInstruction();
    badOperand(kStringTable, at, "holds no string value");
  }
  return slot;
}

[[gnu::always_inline]] inline int32_t IntegerOperand(LoopRegisters& r) {
  const NumericValue* v = NumericOperand(r);
  return isIntegerForm(*v) ? static_cast<int32_t>(v->low) : integerValue(*v);
}

[[gnu::always_inline]] inline int32_t ReadSignedShort(LoopRegisters& r) { return readSignedShortAt(r.ip); }

// The array that an array operand's cell holds, for the element instructions: one check, which
// also refuses an empty cell.
template <DescriptorTableKind which>
[[gnu::always_inline]] inline ArrayValue* operandArray(LoopRegisters& r) {
  constexpr bool numeric = which == kNumericArrayTable;
  const uint8_t* at = r.ip;
  const AddressCell* cell = reinterpret_cast<AddressCell*>(operandCell<which>(r));
  if (!isArrayOf(*cell, numeric ? ElementKind::numeric : ElementKind::string)) [[unlikely]] {
    r.storeNamingInstruction();
    badOperand(which, at, numeric ? "holds no numeric array" : "holds no string array");
  }
  return reinterpret_cast<ArrayValue*>(r.at(*cell));
}

// The value of a string operand's slot, which the operand service has checked.
[[gnu::always_inline]] inline StringValue* operandString(LoopRegisters& r, const StringSlot* slot) {
  const VmAddr a = slot->value;
  return reinterpret_cast<StringValue*>(r.at(a ? a : kEmptyStringAddr));
}

// As operandOffsetOnly; an extended index, and an index past the end of the table, which the
// full path refuses, need the machine record. The element instructions read the raw descriptor
// here: taking the offset from the decoded entry measured slower than this compare with the
// table's length.
template <DescriptorTableKind which>
[[gnu::always_inline]] inline uint16_t operandOffsetOnly(LoopRegisters& r) {
  const uint8_t* table = which == kNumericTable ? vm.operandTable1 : vm.operandTable2;
  const uint8_t* d = table + kOperandDescriptorSize * *r.ip;
  if (*r.ip >= vm.decoded->entries[which] || readLe16(d) == static_cast<uint16_t>(OperandMode::ExtendedIndex))
      [[unlikely]] {
    r.storeNamingInstruction();
    uint16_t offset = operandOffsetOnly(which);
    r.load();
    return offset;
  }
  r.ip += 1;
  return static_cast<uint16_t>(d[2] | (d[3] << 8));
}

}  // namespace korvel

// Operand services. Instructions and built-ins read their operands inline from the code stream,
// one byte each, strictly left to right; the byte selects a descriptor in one of the current
// routine's four tables, and the descriptor's mode says where the 8-byte cell lies.
#pragma once

#include <cstdint>
#include <cstring>

#include "values/array_value.h"
#include "values/number.h"
#include "values/string_value.h"
#include "vm/machine.h"

namespace korvel {

// The descriptor that the operand at Ip selects in `table`, following an extended index; moves Ip
// past the operand and leaves the descriptor in vm.currentDescriptor.
const uint8_t* selectDescriptor(const uint8_t* table);

// The modes that need more than an addition: indirect cells, the extended index, and codes that
// are no mode at all. `d` is the descriptor the operand byte selected.
uint8_t* operandCellSlow(const uint8_t* table, const uint8_t* d);

// The cell named by the operand at Ip in `table`; moves Ip past the operand. Every instruction
// fetches its operands through here, so the plain modes are computed inline.
[[gnu::always_inline]] inline uint8_t* operandCell(const uint8_t* table) {
  const uint8_t* d = table + 4 * uint32_t{*vm.ip++};
  uint32_t word;
  std::memcpy(&word, d, 4);
  uint32_t off = word >> 16;
  // Frame cells and the first constant region are most operands: a predictable test beats the
  // indirect jump of the switch for them.
  uint32_t mode = word & 0xFFFF;
  if (mode == 0x08) return vmPtr(vm.fp - off);
  if (mode == 0x20) return vmPtr(loader.regionBase1 + off);
  switch (mode) {
    case 0x00: return vmPtr(vm.unitFp - off);
    case 0x08: return vmPtr(vm.fp - off);
    case 0x20: return vmPtr(loader.regionBase1 + off);
    case 0x28: return vmPtr(loader.regionBase3 + off);
    case 0x30: return vmPtr(loader.regionBase2 + off);
    case 0x38: return vmPtr(vm.initialTop - off);
    case 0x48: return vmPtr(vm.sharedHeads[0] - off);
    case 0x50: return vmPtr(vm.sharedHeads[1] - off);
    case 0x58: return vmPtr(vm.sharedHeads[2] - off);
    default: return operandCellSlow(table, d);
  }
}

[[gnu::always_inline]] inline NumericValue* NumericOperand() {
  return reinterpret_cast<NumericValue*>(operandCell(vm.operandTable1));
}
[[gnu::always_inline]] inline StringSlot* StringOperand() { return reinterpret_cast<StringSlot*>(operandCell(vm.operandTable2)); }
// Both return the cell that holds the array's address.
inline VmAddr* NumericArrayOperand() {
  return reinterpret_cast<VmAddr*>(operandCell(vmPtr(vm.currentRoutine->table3)));
}
inline VmAddr* StringArrayOperand() {
  return reinterpret_cast<VmAddr*>(operandCell(vmPtr(vm.currentRoutine->table4)));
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

// The inline number encodings, read at a cursor that they move past the number.
uint32_t readUnsignedShortAt(const uint8_t*& p);
int32_t readSignedShortAt(const uint8_t*& p);
uint32_t readWord32At(const uint8_t*& p);  // big-endian

inline uint32_t ReadUnsignedShort() { return readUnsignedShortAt(vm.ip); }
inline int32_t ReadSignedShort() { return readSignedShortAt(vm.ip); }
inline uint32_t ReadWord32() { return readWord32At(vm.ip); }
inline void SkipIntegerOperands(uint32_t n) {
  for (uint32_t i = 0; i < n; i++) ReadUnsignedShort();
}

// The value a slot holds, checked to lie inside the VM address space with all its bytes: a slot
// reached through a corrupt descriptor may hold any number.
StringValue* slotString(const StringSlot* slot);

// The array an array cell holds, checked the same way; fatal when the cell holds none.
ArrayValue* cellArray(const VmAddr* cell);

// The offset of the numeric or string operand at Ip, its mode not applied: the element
// instructions store an element's address into the frame at that offset.
inline uint16_t operandOffsetOnly(const uint8_t* table) {
  const uint8_t* d = selectDescriptor(table);
  return static_cast<uint16_t>(d[2] | (d[3] << 8));
}

}  // namespace korvel

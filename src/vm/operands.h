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
#include "vm/operand_modes.h"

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
  uint32_t offset = a - kArenaStart;
  if (offset > kArenaSize - sizeof(StringValue)) return false;
  return stringAt(a)->length <= kArenaSize - sizeof(StringValue) - offset;
}

// True when an array at `a` lies inside the VM address space with its header, bounds and elements.
inline bool isArrayAt(VmAddr a) {
  uint32_t offset = a - kArenaStart;  // 0, no array, lies below the arena
  if (offset > kArenaSize - sizeof(ArrayValue)) return false;
  const ArrayValue* v = vmPtr<ArrayValue>(a);
  return v->dims >= 1 && v->dims <= kMaxArrayDims && arrayBlockSize(v->dims, v->storageCount) <= kArenaSize - offset;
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

// The cases of operandCell that need the machine record: extended indexes, indirect cells whose
// target fails its check, codes that are no mode. The registers are passed on by value, never by
// address, so that the compiler can keep them in host registers.
inline uint8_t* operandCellSlow(LoopRegisters& r, const uint8_t* table, const uint8_t* d) {
  r.store();
  uint8_t* cell = operandCellSlow(table, d);
  r.load();
  return cell;
}

[[gnu::always_inline]] inline uint8_t* operandCell(LoopRegisters& r, const uint8_t* table) {
  const uint8_t* d = table + 4 * uint32_t{*r.ip++};
  uint32_t word;
  std::memcpy(&word, d, 4);
  uint32_t off = word >> 16;
  uint32_t mode = word & 0xFFFF;
  if (mode == 0x08) return r.at(r.fp() - off);
  if (mode == 0x20) return r.at(loader.regionBase1 + off);
  switch (mode) {
    case 0x00: return r.at(vm.unitFp - off);
    case 0x18: {
      // A by-reference parameter or an element target: the frame slot holds the cell's address.
      VmAddr target;
      std::memcpy(&target, r.at(r.fp() - off), 4);
      if (arenaContains(target, 8)) return r.at(target);
      return operandCellSlow(r, table, d);
    }
    case 0x28: return r.at(loader.regionBase3 + off);
    case 0x30: return r.at(loader.regionBase2 + off);
    case 0x38: return r.at(vm.initialTop - off);
    case 0x48: return r.at(vm.sharedHeads[0] - off);
    case 0x50: return r.at(vm.sharedHeads[1] - off);
    case 0x58: return r.at(vm.sharedHeads[2] - off);
    default: return operandCellSlow(r, table, d);
  }
}

[[gnu::always_inline]] inline NumericValue* NumericOperand(LoopRegisters& r) {
  return reinterpret_cast<NumericValue*>(operandCell(r, vm.operandTable1));
}
[[gnu::always_inline]] inline StringSlot* StringOperand(LoopRegisters& r) {
  return reinterpret_cast<StringSlot*>(operandCell(r, vm.operandTable2));
}
[[gnu::always_inline]] inline VmAddr* NumericArrayOperand(LoopRegisters& r) {
  return reinterpret_cast<VmAddr*>(operandCell(r, vmPtr(vm.currentRoutine->table3)));
}
[[gnu::always_inline]] inline VmAddr* StringArrayOperand(LoopRegisters& r) {
  return reinterpret_cast<VmAddr*>(operandCell(r, vmPtr(vm.currentRoutine->table4)));
}

[[gnu::always_inline]] inline int32_t IntegerOperand(LoopRegisters& r) {
  const NumericValue* v = NumericOperand(r);
  return isIntegerForm(*v) ? static_cast<int32_t>(v->low) : integerValue(*v);
}

inline int32_t ReadSignedShort(LoopRegisters& r) { return readSignedShortAt(r.ip); }

inline StringValue* slotString(LoopRegisters& r, const StringSlot* slot) {
  VmAddr a = slot->value;
  if (a == 0) return EmptyString();
  if (!isStringValueAt(a)) {
    r.store();
    badStringSlot();
  }
  return reinterpret_cast<StringValue*>(r.at(a));
}

inline ArrayValue* cellArray(LoopRegisters& r, const VmAddr* cell) {
  if (!isArrayAt(*cell)) {
    r.store();
    badArrayCell();
  }
  return reinterpret_cast<ArrayValue*>(r.at(*cell));
}

// As operandOffsetOnly; only an extended index needs the machine record.
inline uint16_t operandOffsetOnly(LoopRegisters& r, const uint8_t* table) {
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

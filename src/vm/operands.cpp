#include "vm/operands.h"

#include <string>

#include "base/errors.h"
#include "image/image_format.h"
#include "values/value_faults.h"
#include "vm/decoded_form.h"
#include "vm/operand_faults.h"
#include "vm/operand_modes.h"

namespace korvel {

namespace {

[[noreturn]] void illegalOp() { FatalError("illegal op"); }

const uint8_t* rawTable(DescriptorTableKind which) {
  const RoutineRecord& r = *vm.currentRoutine;
  const VmAddr tables[] = {r.table1, r.table2, r.table3, r.table4};
  return vmPtr(tables[which]);
}

// The operand whose first byte is at `at` selects descriptor `index` of table `which`; an index at
// or past the end of the table names bytes of another section, or none.
void checkIndex(DescriptorTableKind which, const uint8_t* at, uint32_t index) {
  uint32_t entries = vm.decoded->entries[which];
  if (index >= entries) {
    badOperand(which, at, "lies past the end of its table of " + std::to_string(entries) + " descriptors");
  }
}

// A cell the full path hands out: when it overlaps the program's code, the operand may write
// there, and no decoded form of that code may run again unchecked.
uint8_t* inCode(VmAddr cell) {
  updateCodeSpan();
  if (cellInCode(cell, vm.codeLow, vm.codeSize)) noteCodeWrite(cell, 8);
  return vmPtr(cell);
}

// Where the mode of a descriptor puts its cell. By-reference parameters and element targets hold
// a cell's address; a corrupt image could have the cell hold any number, so the address is
// checked before it is followed.
uint8_t* applyDescriptor(DescriptorTableKind which, const uint8_t* at, const uint8_t* d) {
  const uint32_t off = readLe16(d + 2);
  auto indirect = [&](VmAddr holder) {
    VmAddr target = word32(holder);
    if (!arenaContains(target, 8)) badOperand(which, at, "holds no address of the VM");
    return inCode(target);
  };
  switch (static_cast<OperandMode>(readLe16(d))) {
    case OperandMode::UnitCell: return vmPtr(vm.unitFp - off);
    case OperandMode::FrameCell: return vmPtr(vm.fp - off);
    case OperandMode::UnitIndirect: return indirect(vm.unitFp - off);
    case OperandMode::FrameIndirect: return indirect(vm.fp - off);
    case OperandMode::Region1Cell: return inCode(loader.regionBase1 + off);
    case OperandMode::Region3Cell: return inCode(loader.regionBase3 + off);
    case OperandMode::Region2Cell: return inCode(loader.regionBase2 + off);
    case OperandMode::OutermostCell: return vmPtr(vm.initialTop - off);
    case OperandMode::Shared0Cell: return vmPtr(vm.sharedHeads[0] - off);
    case OperandMode::Shared1Cell: return vmPtr(vm.sharedHeads[1] - off);
    case OperandMode::Shared2Cell: return vmPtr(vm.sharedHeads[2] - off);
    // Never reached: selectExtended resolves the extended index before the mode is applied.
    case OperandMode::ExtendedIndex: break;
  }
  illegalOp();
}

bool isExtended(const uint8_t* d) { return readLe16(d) == static_cast<uint16_t>(OperandMode::ExtendedIndex); }

// The operand byte at `at` (Ip - 1) was the first byte of a longer index: the byte and the index
// read from it select entry index + 64 of the same table.
const uint8_t* selectExtended(DescriptorTableKind which, const uint8_t* at) {
  vm.ip = at;
  uint32_t index = ReadUnsignedShort() + kExtendedIndexBias;
  checkIndex(which, at, index);
  const uint8_t* d = rawTable(which) + kOperandDescriptorSize * index;
  if (isExtended(d)) badOperand(which, at, "has an extended index that selects another extended index");
  return d;
}

// The operand byte at Ip - 1, checked against the table and decoded into its entry; Ip is moved
// past an extended index. Returns the descriptor selected.
const uint8_t* selectChecked(DescriptorTableKind which) {
  const uint8_t* at = vm.ip - 1;
  const uint32_t byte = *at;
  checkIndex(which, at, byte);
  const uint8_t* d = rawTable(which) + kOperandDescriptorSize * byte;
  decodeOperand(d, vm.decoded->table[which][byte]);
  if (isExtended(d)) d = selectExtended(which, at);
  vm.currentDescriptor = d;
  return d;
}

}  // namespace

const uint8_t* selectDescriptor(DescriptorTableKind which) {
  vm.ip += 1;
  return selectChecked(which);
}

uint8_t* undecodedOperandCell(DescriptorTableKind which) {
  const uint8_t* at = vm.ip - 1;
  return applyDescriptor(which, at, selectChecked(which));
}

uint32_t readWord32At(const uint8_t*& p) {
  uint32_t v = (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
  p += 4;
  return v;
}

void badArrayCell() { valueFault("an array operand holds no array"); }

}  // namespace korvel

#include "vm/operands.h"

#include "image/image_format.h"
#include "vm/errors.h"
#include "vm/operand_modes.h"

namespace korvel {

namespace {

// The highest descriptor index an extended operand can name in a well-formed table: the largest
// two-byte unsigned short number plus the bias. The loader leaves room for a table of that length
// behind the image, so a descriptor fetch never leaves the image's block.
constexpr uint32_t kExtendedIndexLimit = 0x3FFF + kExtendedIndexBias;

[[noreturn]] void illegalOp() { FatalError("illegal op"); }

uint8_t* cellAt(VmAddr a) { return vmPtr(a); }

// By-reference parameters and element targets hold a cell's address; a corrupt image could have
// the cell hold any number, so the address is checked before it is followed.
uint8_t* indirect(VmAddr holder) {
  VmAddr target = word32(holder);
  if (!arenaContains(target, 8)) {
    FatalError("Internal error: an indirect operand holds no address of the VM");
  }
  return vmPtr(target);
}

uint8_t* applyDescriptor(const uint8_t* d);

uint8_t* unitCell(uint32_t off) { return cellAt(vm.unitFp - off); }
uint8_t* frameCell(uint32_t off) { return cellAt(vm.fp - off); }
uint8_t* unitIndirect(uint32_t off) { return indirect(vm.unitFp - off); }
uint8_t* frameIndirect(uint32_t off) { return indirect(vm.fp - off); }
uint8_t* region1Cell(uint32_t off) { return cellAt(loader.regionBase1 + off); }
uint8_t* region3Cell(uint32_t off) { return cellAt(loader.regionBase3 + off); }
uint8_t* region2Cell(uint32_t off) { return cellAt(loader.regionBase2 + off); }
uint8_t* outermostCell(uint32_t off) { return cellAt(vm.initialTop - off); }
uint8_t* shared0Cell(uint32_t off) { return cellAt(vm.sharedHeads[0] - off); }
uint8_t* shared1Cell(uint32_t off) { return cellAt(vm.sharedHeads[1] - off); }
uint8_t* shared2Cell(uint32_t off) { return cellAt(vm.sharedHeads[2] - off); }

// Reached only through a descriptor that selectDescriptor has already resolved, which never names
// another extended entry.
uint8_t* extendedIndex(uint32_t) { illegalOp(); }

using ModeRoutine = uint8_t* (*)(uint32_t off);

// Indexed by mode code / 8, in the order of the codes.
constexpr ModeRoutine kModeRoutines[] = {
    unitCell,    frameCell,     unitIndirect,  frameIndirect, region1Cell, region3Cell,
    region2Cell, outermostCell, extendedIndex, shared0Cell,   shared1Cell, shared2Cell,
};
static_assert(std::size(kModeRoutines) == kOperandModeCount);

uint8_t* applyDescriptor(const uint8_t* d) {
  uint32_t mode = readLe16(d);
  if (mode % 8 != 0 || mode / 8 >= std::size(kModeRoutines)) illegalOp();
  return kModeRoutines[mode / 8](readLe16(d + 2));
}

// The operand byte was the first byte of a longer index: the byte and the index read from it
// select entry index + 64 of the same table.
const uint8_t* selectExtended(const uint8_t* table) {
  vm.ip -= 1;
  uint32_t index = ReadUnsignedShort() + kExtendedIndexBias;
  if (index > kExtendedIndexLimit) FatalError("Internal error: extended operand index out of range");
  const uint8_t* d = table + kOperandDescriptorSize * index;
  if (readLe16(d) == static_cast<uint16_t>(OperandMode::ExtendedIndex)) {
    FatalError("Internal error: an extended operand selects another extended operand");
  }
  return d;
}

}  // namespace

const uint8_t* selectDescriptor(const uint8_t* table) {
  const uint8_t* d = table + kOperandDescriptorSize * *vm.ip++;
  if (readLe16(d) == static_cast<uint16_t>(OperandMode::ExtendedIndex)) d = selectExtended(table);
  vm.currentDescriptor = d;
  return d;
}

namespace {

// The modes that need more than an addition, or no mode at all; `d` is the descriptor the operand
// byte selected.
uint8_t* operandCellSlow(const uint8_t* table, const uint8_t* d) {
  vm.currentDescriptor = d;
  if (readLe16(d) == static_cast<uint16_t>(OperandMode::ExtendedIndex)) {
    d = selectExtended(table);
    vm.currentDescriptor = d;
  }
  return applyDescriptor(d);
}

const uint8_t* rawTable(DescriptorTableKind which) {
  const RoutineRecord& r = *vm.currentRoutine;
  const VmAddr tables[] = {r.table1, r.table2, r.table3, r.table4};
  return vmPtr(tables[which]);
}

}  // namespace

uint8_t* undecodedOperandCell(DescriptorTableKind which) {
  const uint8_t* table = rawTable(which);
  uint32_t byte = vm.ip[-1];
  const uint8_t* d = table + kOperandDescriptorSize * byte;
  decodeOperand(d, vm.decoded->table[which][byte]);
  return operandCellSlow(table, d);
}

uint32_t readWord32At(const uint8_t*& p) {
  uint32_t v = (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
  p += 4;
  return v;
}

void badStringSlot() { FatalError("Internal error: a string slot holds no string value"); }

void badArrayCell() { FatalError("Internal error: an array operand holds no array"); }

}  // namespace korvel

/*
 * Words the fatal errors for operands and values that fail their checks, then ends the run through
 * FatalError. Who was running is read from the machine record, so the opcode and built-in number
 * must be stored there before a check can fail, or the message names an earlier instruction. For
 * an operand, its bytes are decoded again to report the descriptor index, which relies on
 * vm.currentRoutine still being the routine that holds them.
 */
#include "vm/operand_faults.h"

#include "base/errors.h"
#include "vm/builtin_table.h"
#include "vm/machine.h"
#include "vm/opcodes.h"
#include "vm/operand_modes.h"

namespace korvel {

namespace {

const char* tableKindName(DescriptorTableKind which) {
  switch (which) {
    case kNumericTable: return "numeric";
    case kStringTable: return "string";
    case kNumericArrayTable: return "numeric array";
    case kStringArrayTable: return "string array";
  }
  return "unknown";
}

// The descriptor index the operand bytes at `at` encode: the byte itself, or, when the byte
// selects an extended entry of a table that holds it, the longer index read from it.
uint32_t encodedIndex(DescriptorTableKind which, const uint8_t* at) {
  uint32_t byte = at[0];
  const RoutineRecord& r = *vm.currentRoutine;
  const VmAddr tables[] = {r.table1, r.table2, r.table3, r.table4};
  // A byte past the table's end selects no descriptor, so no mode is read for it and the byte
  // itself is reported.
  bool inTable = vm.decoded && byte < vm.decoded->entries[which];
  if (!inTable || readLe16(vmPtr(tables[which]) + kOperandDescriptorSize * byte) !=
                      static_cast<uint16_t>(OperandMode::ExtendedIndex)) {
    return byte;
  }
  // Bytes 0x81 0x05 give (1 << 8) | 5 = 261, reported as 325 after the bias of 64; a first byte
  // from 0xC0 up takes in a third byte.
  uint32_t v = ((byte & 0x3F) << 8) | at[1];
  if (byte >= 0xC0) v = (v << 8) | at[2];
  return v + kExtendedIndexBias;
}

}  // namespace

std::string executingName() {
  const uint8_t op = vm.executingOpcode;
  if (op == static_cast<uint8_t>(Opcode::Builtin) || op == static_cast<uint8_t>(Opcode::BuiltinHigh)) {
    std::string name = "built-in " + std::to_string(vm.executingBuiltin);
    if (const char* known = nativeBuiltinName(vm.executingBuiltin)) name += std::string(" (") + known + ")";
    return name;
  }
  if (const OpcodeInfo* info = findOpcode(op)) return std::string("instruction ") + info->name;
  // The record's initial opcode 0 has no row in the table, so findOpcode returns nullptr and
  // control ends here.
  return "the program's start";
}

void badOperand(DescriptorTableKind which, const uint8_t* at, std::string_view problem) {
  const uint8_t* base = vmPtr(vm.currentRoutine->base);
  FatalError("Internal error: " + executingName() + ": the " + tableKindName(which) + " operand at offset " +
             std::to_string(at - base) + " of routine " + std::to_string(vm.currentRoutineIndex) + " (descriptor " +
             std::to_string(encodedIndex(which, at)) + ") " + std::string(problem));
}

void badValue(std::string_view problem) {
  FatalError("Internal error: " + executingName() + ": " + std::string(problem));
}

}  // namespace korvel

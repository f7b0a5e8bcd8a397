// The handler table: one entry per opcode byte, "illegal op" for every byte that is no
// instruction.
#include <array>

#include "vm/instruction_handlers.h"

namespace korvel {

namespace ops {
ForCache forCache;
}

namespace {

// A handler as the table holds it: on the machine record, its registers read before and written
// back after.
template <uint8_t code, void (*Op)(LoopRegisters&)>
void onMachineRecord() {
  LoopRegisters r = LoopRegisters::fromRecord();
  r.opcode = code;
  Op(r);
  r.store();
}

constexpr std::array<InstructionHandler, 256> buildInstructionTable() {
  std::array<InstructionHandler, 256> table{};
  for (auto& h : table) h = onMachineRecord<0, ops::opIllegal>;
#define KORVEL_OPCODE_HANDLER(code, name, shape) table[code] = onMachineRecord<code, ops::op##name>;
  KORVEL_OPCODES(KORVEL_OPCODE_HANDLER)
#undef KORVEL_OPCODE_HANDLER
  return table;
}

}  // namespace

extern const std::array<InstructionHandler, 256> InstructionTable = buildInstructionTable();

void resetForCache() { ops::forCache = ops::ForCache{}; }

}  // namespace korvel

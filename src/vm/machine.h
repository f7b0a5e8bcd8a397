// The interpreter's registers. There is one interpreter per process, and the dispatch loop reads
// its registers from this one record at fixed places.
#pragma once

#include <cstdint>
#include <cstring>

#include "image/image.h"
#include "values/arena.h"
#include "values/unaligned.h"
#include "vm/operand_cache.h"

namespace korvel {

struct Machine {
  // Code position and the routine it lies in.
  const uint8_t* ip = nullptr;
  uint32_t currentRoutineIndex = 0;
  const RoutineRecord* currentRoutine = nullptr;
  const uint8_t* operandTable1 = nullptr;
  const uint8_t* operandTable2 = nullptr;
  const uint8_t* currentDescriptor = nullptr;
  // The current routine's decoded operands (operand_cache.h).
  DecodedTables* decoded = nullptr;

  // A routine about to be entered.
  const uint8_t* entryCursor = nullptr;
  uint32_t calleeIndex = 0;

  // The stack registers; the stack grows downward and frames are named by their top word.
  VmAddr stackBase = 0;
  VmAddr stackTop = 0;
  VmAddr fp = 0;
  VmAddr unitFp = 0;
  VmAddr initialTop = 0;
  VmAddr envLimit = 0;
  VmAddr stopFrame = 0;
  VmAddr sharedHeads[3] = {};
  // Always 0: the base register of decoded operands whose whole address is known (region cells).
  VmAddr absoluteBase = 0;
  // The code of the image's routines lies in [codeLow + 7, codeLow + codeSize): an 8-byte cell
  // at a with a - codeLow < codeSize overlaps it (codeSpan in operand_cache.h).
  VmAddr codeLow = 0;
  uint32_t codeSize = 0;

  uint32_t conditionFlag = 0;

  // What runs, for the fatal errors of operands that fail their checks: the opcode of the
  // instruction (0 while start-up binds the first frames) and, under a built-in call, the
  // built-in's number. The instructions that the loop runs by itself write the opcode only on
  // their way to such an error.
  uint8_t executingOpcode = 0;
  uint16_t executingBuiltin = 0;

  // Polling: the loop hands over to the window system when instructionCount reaches nextPollAt,
  // the next multiple of pollInterval, which costs one comparison per instruction.
  uint32_t instructionCount = 0;
  uint32_t nextPollAt = 320;
  int32_t pollInterval = 320;
  int32_t pollingSuppressed = 0;
  int32_t windowsReady = 1;
  int32_t nestedRunDone = 1;
  int32_t inSlice = 0;
  int32_t nativeWaitActive = 0;
};

extern Machine vm;

// The top word of the stack block, where the first frame starts.
inline constexpr uint32_t kStackTopOffset = 199996;

// Frame fields, as offsets from the frame pointer F.
namespace frame {
inline constexpr int32_t kCallerUnit = 0;
inline constexpr int32_t kLink = -4;
inline constexpr int32_t kResumeRoutine = -8;
inline constexpr int32_t kResumeIp = -12;
inline constexpr int32_t kExceptionPosition = -16;
inline constexpr int32_t kExceptionCode = -20;
inline constexpr int32_t kExceptionMessage = -24;
inline constexpr int32_t kGosubCount = -26;
inline constexpr int32_t kChannelCount = -28;
inline constexpr int32_t kReferenceCount = -30;
inline constexpr int32_t kManagedCount = -32;
inline constexpr int32_t kFirstSlot = -40;
inline constexpr uint32_t kFixedSize = 36;
}  // namespace frame

// Words of frames and cells. Besides the frames' own fields, which lie on 4-byte boundaries, they
// are read at addresses that come out of the image (the word an indirect operand holds, the value
// a slot names), which can be any byte (values/unaligned.h).
inline Unaligned<uint32_t>& word32(VmAddr a) { return *vmPtr<Unaligned<uint32_t>>(a); }
inline Unaligned<int16_t>& word16(VmAddr a) { return *vmPtr<Unaligned<int16_t>>(a); }
inline Unaligned<uint32_t>& frameWord(VmAddr f, int32_t offset) { return word32(f + static_cast<uint32_t>(offset)); }
inline Unaligned<int16_t>& frameHalf(VmAddr f, int32_t offset) { return word16(f + static_cast<uint32_t>(offset)); }

// Makes routine `index` current: its record and its first two descriptor tables.
[[gnu::always_inline]] inline void loadRoutine(uint32_t index) {
  vm.currentRoutineIndex = index;
  vm.currentRoutine = &routineRecord(index);
  vm.operandTable1 = vmPtr(vm.currentRoutine->table1);
  vm.operandTable2 = vmPtr(vm.currentRoutine->table2);
  vm.decoded = decodedTables(index);
}

// The base register at `offset` in the machine record (DecodedOperand::base).
inline VmAddr machineRegister(uint16_t offset) {
  VmAddr value;
  std::memcpy(&value, reinterpret_cast<const uint8_t*>(&vm) + offset, sizeof value);
  return value;
}

// True when `at` is code of the current routine: past the section words and inside its body.
inline bool isCodeOfCurrentRoutine(const uint8_t* at) {
  const uint8_t* base = vmPtr(vm.currentRoutine->base);
  return at >= base + kCodeStart && at < base + vm.currentRoutine->length;
}

// Moves Ip to `target`, which must be code of the current routine: a corrupt displacement must
// not send the loop into data or another block.
void jumpTo(const uint8_t* target);

}  // namespace korvel

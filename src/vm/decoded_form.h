// The decoded form of a routine's code, which the dispatch loop runs instead of re-reading the
// B-code. Each instruction becomes a slot: what runs it, its operands already resolved to a base
// register and a displacement, its jump target as a pointer to another slot, and the B-code
// position it came from. Everything outside the loop keeps seeing B-code positions (Ip in the
// machine record, resume positions in frames, line tables): the loop writes a slot's position back
// before anything can look at it, and finds the slot of a position through a map from code offset
// to slot, decoding from there the first time a position is reached.
//
// An instruction the decoder cannot prove harmless (an operand the full decoding path must see,
// a jump out of the routine, bytes past the end of the code) and every instruction that leaves
// the loop (calls, returns, built-ins, GOSUB) decodes into a generic slot, which runs the B-code
// handler at the slot's position and carries on from wherever that leaves Ip. A decoded handler
// that meets anything unusual at run time (an operand check that fails, an arithmetic result only
// the full operation can store, a subscript out of bounds) has changed nothing yet and hands the
// instruction to the same generic path, which raises whatever it raises at the same moment as the
// B-code loop would.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "image/image.h"
#include "image/image_format.h"
#include "values/arena.h"
#include "vm/machine.h"
#include "vm/operand_cache.h"

namespace korvel {

struct CallPlan;

#define KORVEL_SLOT_KINDS(X)    \
  X(generic)                    \
  X(link)                       \
  X(call)                       \
  X(ret)                        \
  X(builtin)                    \
  X(numMove)                    \
  X(numAdd)                     \
  X(numSub)                     \
  X(numMul)                     \
  X(numDiv)                     \
  X(numEqualTest)               \
  X(numGreaterTest)             \
  X(numGreaterEqualTest)        \
  X(jumpIfSet)                  \
  X(jumpIfClear)                \
  X(jump)                       \
  X(forStart)                   \
  X(forNext)                    \
  X(numElement)                 \
  X(numElement2)                \
  X(strConcat)                  \
  X(nop)                        \
  X(numAddForNext)              \
  X(numGreaterJumpIfSet)        \
  X(numGreaterJumpIfClear)      \
  X(numGreaterEqualJumpIfSet)   \
  X(numGreaterEqualJumpIfClear) \
  X(numEqualJumpIfSet)          \
  X(numEqualJumpIfClear)        \
  X(numElementThenAdd)          \
  X(numElementThenSub)          \
  X(numElementThenMul)          \
  X(numElementThenMove)         \
  X(numElement2ThenAdd)         \
  X(numElement2ThenSub)         \
  X(numElement2ThenMul)         \
  X(numElement2ThenMove)

enum class SlotKind : uint8_t {
#define KORVEL_SLOT_ENUM(name) name,
  KORVEL_SLOT_KINDS(KORVEL_SLOT_ENUM)
#undef KORVEL_SLOT_ENUM
};
#define KORVEL_SLOT_COUNT(name) +1
inline constexpr int kSlotKindCount = 0 KORVEL_SLOT_KINDS(KORVEL_SLOT_COUNT);
#undef KORVEL_SLOT_COUNT

struct Slot {
  SlotKind kind;
  // The number of B-code instructions the slot stands for: 2 for a pair fused into one slot, whose
  // second instruction follows as a slot of its own for the runs that must stop between the two.
  uint8_t instructions;
  // Numeric element instructions: the frame offset that receives the element's address.
  uint16_t elementTarget;
  // An element instruction fused with the arithmetic after it: bit k is set when operand k of the
  // arithmetic reaches the element through that frame offset, so that the element's address is
  // used as it is instead of being read back from the frame.
  uint8_t elementOperands;
  // Generic slots: the codeEpoch in which `target` and `targetAt` were cached, and the routine
  // that was current then (a corrupt image may give two routines the same code bytes, which
  // decode differently with each one's tables).
  uint32_t cacheEpoch;
  uint32_t cacheRoutine;
  const uint8_t* at;  // the opcode byte
  // Jumps and FOR: the slot the jump lands on, found the first time it is taken (nullptr until
  // then); FOR's NEXT: the loop body's slot; a link: the slot the run continues in; a generic
  // slot: the slot that followed it last time, when Ip came back at targetAt.
  Slot* target;
  const uint8_t* targetAt;
  DecodedOperand op[4];
  // CALL: the routine entered, its entry (the template) and where the caller's operands start;
  // the call table entry was checked when the slot was decoded. BUILTIN: `callee` is the
  // built-in's number and `operands` where its operands start.
  const uint8_t* entry;
  const uint8_t* operands;
  uint32_t callee;
  // CALL: its prepared entry (call_plan.h), made the first time the slot runs and owned by the
  // slot's form.
  CallPlan* plan;
};

// Counts the decoded forms dropped (for a code write, a new image): a slot pointer kept across
// anything that may drop forms is valid only while the epoch is unchanged.
extern uint32_t codeEpoch;

// True when no form has been dropped since codeEpoch was `epoch` and the forms are still those of
// the current image.
bool formsUnchanged(uint32_t epoch);

// The slot of the B-code position `ip` of the current routine, decoding from there when the
// position has not been reached before. A position outside the routine's code gets a slot of its
// own that runs the one instruction there through the generic path.
Slot* slotAtSlowly(const uint8_t* ip);

// The map of the routine whose form slotAtSlowly used last, for the common case of a position
// in the same routine that has been decoded: a return into the calling routine, a recursion.
struct LastForm {
  uint32_t routine = UINT32_MAX;
  uint32_t epoch = 0;
  uint32_t generation = 0;
  const uint8_t* base = nullptr;
  uint32_t length = 0;
  Slot* const* slotOfOffset = nullptr;
};
extern LastForm lastForm;

inline Slot* slotAt(const uint8_t* ip) {
  const LastForm& f = lastForm;
  if (f.routine == vm.currentRoutineIndex && f.epoch == codeEpoch && f.generation == loader.generation) {
    const uintptr_t offset = static_cast<uintptr_t>(ip - f.base);
    if (offset >= kCodeStart && offset < f.length) {
      if (Slot* s = f.slotOfOffset[offset]) return s;
    }
  }
  return slotAtSlowly(ip);
}

// Whether `s` is that slot for positions outside the code, which must not be kept.
bool isStraySlot(const Slot* s);

// The plan of CALL slot `s` of the current routine, made again when the code changed since.
CallPlan& callPlanOf(Slot* s);

// The slot a generic slot's B-code run left Ip at; `epoch` is codeEpoch from before that run.
Slot* slotAfterGeneric(Slot* s, uint32_t epoch);

// A jump slot's target, found and kept the first time the jump is taken.
Slot* jumpTarget(Slot* s);

// The decoded form of a routine must never outlive a change of its code: the raw memory
// built-ins and anything else that writes bytes the program did not get from an operand report
// the bytes here, and every routine whose code they touch is decoded again when it next runs.
void noteCodeWrite(VmAddr address, uint32_t length);

// For writes that may have touched anything (an external routine): every form is dropped.
void dropDecodedForms();

// True when [address, address + length) overlaps the code of a routine that has a decoded form.
bool inDecodedCode(VmAddr address, uint32_t length);

}  // namespace korvel

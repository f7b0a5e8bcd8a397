// The instruction handlers on B-code. Each reads its own operands at Ip, left to right. They run
// every instruction the decoded form leaves to its generic path (decoded_form.h), and the
// instructions of RunSlice, through the handler table; they work on registers (loop_registers.h):
// the common instructions in them alone, the rest, and every rare case, after handing the
// registers back to the machine record.
#pragma once

#include <cstring>
#include <string>

#include "base/errors.h"
#include "vm/dispatch.h"
#include "vm/exceptions.h"
#include "vm/frames.h"
#include "vm/interpreter.h"
#include "vm/loop_registers.h"
#include "vm/machine.h"
#include "vm/opcodes.h"
#include "vm/operands.h"
#include "vm/string_ops.h"

// Handlers are folded into the dispatch loop so that each keeps its own dispatch jump.
#define KORVEL_HANDLER [[gnu::always_inline]] inline

namespace korvel::ops {

// Runs a handler written for the machine record: calls, returns, built-ins and everything else
// that leaves the loop or rarely runs. Whatever it changes (Ip, Fp, the count, the next poll) is
// read back after it.
template <void (*Op)()>
KORVEL_HANDLER void onRecord(LoopRegisters& r) {
  r.storeNamingInstruction();
  Op();
  r.load();
}

// Raised errors leave the loop; the exception mechanism finds the resume position in the record.
// The registers come by value: a reference that reached an out-of-line copy of this function
// would keep them in memory throughout the loop.
[[noreturn]] inline void raiseError(LoopRegisters r, ErrorCode code) {
  r.store();
  RaiseError(code);
}

// --- control flow

// A jump target must be code of the current routine; jumpTo stops with the fatal error for any
// other.
KORVEL_HANDLER void jump(LoopRegisters& r, const uint8_t* target) {
  if (!isCodeOfCurrentRoutine(target)) {
    r.store();
    jumpTo(target);
    r.load();
    return;
  }
  r.ip = target;
}

KORVEL_HANDLER void opJumpIfSet(LoopRegisters& r) {
  int32_t s = ReadSignedShort(r);
  if (vm.conditionFlag) jump(r, r.ip + s);
}

KORVEL_HANDLER void opJumpIfClear(LoopRegisters& r) {
  int32_t s = ReadSignedShort(r);
  if (!vm.conditionFlag) jump(r, r.ip + s);
}

KORVEL_HANDLER void opJump(LoopRegisters& r) {
  int32_t s = ReadSignedShort(r);
  jump(r, r.ip + s);
}

// A selector that is not a whole number in 0..2147483647 selects nothing.
inline int64_t gotoSelector(const NumericValue& v) {
  if (isIntegerForm(v)) return static_cast<int32_t>(v.low);
  double d = toDouble(v);
  if (d >= 0 && d <= 2147483647.0 && d == static_cast<double>(static_cast<int64_t>(d))) {
    return static_cast<int64_t>(d);
  }
  return -1;
}

inline void onGoto() {
  int64_t index = gotoSelector(*NumericOperand()) - ReadUnsignedShort();
  uint32_t count = ReadUnsignedShort();
  if (count == 0) return;
  uint32_t width = (*vm.ip & 0x80) ? 2 : 1;
  if (index < 0 || index >= count) {
    jumpTo(vm.ip + uint64_t{count} * width);
    return;
  }
  vm.ip += static_cast<uint32_t>(index) * width;
  int32_t s = ReadSignedShort();
  jumpTo(vm.ip + s);
}

// The limit and step of a loop are read when its first NEXT runs, and kept, with where the loop
// goes on either way, until the next FOR or a NEXT of another position or frame.
struct ForCache {
  const uint8_t* nextAt = nullptr;
  VmAddr fp = 0;
  NumericValue* variable = nullptr;
  NumericValue limit{};
  NumericValue step{};
  bool negative = false;
  bool fast = false;
  const uint8_t* body = nullptr;
  const uint8_t* exit = nullptr;
};
extern ForCache forCache;

constexpr int32_t kFastLimit = 16777216;

inline bool inFastRange(const NumericValue& v) {
  return isIntegerForm(v) && static_cast<int32_t>(v.low) >= -kFastLimit && static_cast<int32_t>(v.low) < kFastLimit;
}

inline bool loopFinished(const NumericValue* var, const NumericValue* limit, bool negative) {
  return negative ? NumLess(var, limit) : NumLess(limit, var);
}

KORVEL_HANDLER void opOnGoto(LoopRegisters& r) { onRecord<onGoto>(r); }

KORVEL_HANDLER void opForStart(LoopRegisters& r) {
  NumericValue* var = NumericOperand(r);
  NumericValue start = *NumericOperand(r);
  const NumericValue* limit = NumericOperand(r);
  const NumericValue* step = NumericOperand(r);
  int32_t s = ReadSignedShort(r);
  forCache = ForCache{};
  *var = start;
  if (loopFinished(var, limit, IsNegative(step))) jump(r, r.ip + s);
}

inline void fillForCache(const uint8_t* nextAt) {
  int32_t s = ReadSignedShort();
  const uint8_t* exit = vm.ip;
  const uint8_t* forStart = exit + s;
  if (!isCodeOfCurrentRoutine(forStart) || *forStart != static_cast<uint8_t>(Opcode::ForStart)) {
    FatalError("Internal error: NEXT does not lead back to its FOR");
  }
  vm.ip = forStart + 1;
  ForCache c;
  c.nextAt = nextAt;
  c.fp = vm.fp;
  c.variable = NumericOperand();
  NumericOperand();
  c.limit = *NumericOperand();
  c.step = *NumericOperand();
  ReadSignedShort();
  c.body = vm.ip;
  c.exit = exit;
  c.negative = IsNegative(&c.step);
  c.fast = isIntegerForm(c.limit) && inFastRange(c.step);
  forCache = c;
}

KORVEL_HANDLER void opForNext(LoopRegisters& r) {
  const uint8_t* nextAt = r.ip - 1;
  if (forCache.nextAt != nextAt || forCache.fp != r.fp()) {
    r.store();
    fillForCache(nextAt);
    r.load();
  }
  const ForCache& c = forCache;
  NumericValue* var = c.variable;
  bool finished;
  if (c.fast && inFastRange(*var)) {
    int32_t v = static_cast<int32_t>(var->low) + static_cast<int32_t>(c.step.low);
    SetInteger(var, v);
    auto limit = static_cast<int32_t>(c.limit.low);
    finished = c.negative ? v < limit : limit < v;
  } else {
    if (!numAddFast(var, &c.step, var)) {
      r.store();
      NumAdd(var, &c.step, var);
    }
    finished = loopFinished(var, &c.limit, c.negative);
  }
  r.ip = finished ? c.exit : c.body;
}

inline void gosubAtIp() { gosub(ReadSignedShort()); }
KORVEL_HANDLER void opGosub(LoopRegisters& r) { onRecord<gosubAtIp>(r); }
KORVEL_HANDLER void opGosubReturn(LoopRegisters& r) { onRecord<gosubReturn>(r); }

inline void call() {
  uint32_t index = ReadUnsignedShort();
  const RoutineRecord& r = *vm.currentRoutine;
  uint64_t entryEnd = uint64_t{r.callTable} + 4 * (uint64_t{index} + 1);
  if (index == 0 || entryEnd > uint64_t{r.base} + r.length) {
    FatalError("Internal error: call table entry " + std::to_string(index) + " lies outside its routine");
  }
  const uint8_t* entry = vmPtr(r.callTable) + 4 * index;
  uint32_t offset = readLe16(entry);
  uint32_t routine = readLe16(entry + 2);
  if (routine >= loader.routineCount || offset < kCodeStart || offset >= routineRecord(routine).length) {
    FatalError("Internal error: call table entry " + std::to_string(index) + " names no routine entry");
  }
  vm.calleeIndex = routine;
  vm.entryCursor = vmPtr(routineRecord(routine).base) + offset;
  EnterRoutine();
}

KORVEL_HANDLER void opCall(LoopRegisters& r) { onRecord<call>(r); }

inline void returnFromRoutine() {
  PopFrame();
  if (vm.fp == 0) EndProgram(0);  // the outermost frame returned: nothing is left to run
  environmentCheck();
}
KORVEL_HANDLER void opReturn(LoopRegisters& r) { onRecord<returnFromRoutine>(r); }

inline void builtin() { callBuiltin(*vm.ip++); }
inline void builtinHigh() { callBuiltin(*vm.ip++ + 256u); }
KORVEL_HANDLER void opBuiltin(LoopRegisters& r) { onRecord<builtin>(r); }
KORVEL_HANDLER void opBuiltinHigh(LoopRegisters& r) { onRecord<builtinHigh>(r); }

// END in the main program ends the run; inside a routine entered through built-in 94 it returns to
// the frame that called the built-in.
inline void end() {
  if (vm.fp >= vm.stopFrame) EndProgram(IntegerOperand());
  while (vm.fp < vm.stopFrame) {
    PopFrame();
    if (vm.fp == 0) EndProgram(0);
  }
  environmentCheck();
}
KORVEL_HANDLER void opEnd(LoopRegisters& r) { onRecord<end>(r); }

KORVEL_HANDLER void opNop(LoopRegisters&) {}

inline void causeException() {
  int32_t code = IntegerOperand();
  StringValue* message = slotString(StringOperand());
  RaiseErrorWithMessage(code, stringView(message));
}
KORVEL_HANDLER void opCauseException(LoopRegisters& r) { onRecord<causeException>(r); }

inline void enterHandlerBlockAtIp() { enterHandlerBlock(ReadSignedShort()); }
KORVEL_HANDLER void opEnterHandlerBlock(LoopRegisters& r) { onRecord<enterHandlerBlockAtIp>(r); }
KORVEL_HANDLER void opLeaveHandlerBlock(LoopRegisters& r) { onRecord<leaveHandlerBlock>(r); }

// --- numbers

KORVEL_HANDLER void opNumMove(LoopRegisters& r) {
  const NumericValue* src = NumericOperand(r);
  *NumericOperand(r) = *src;
}

// The linear position of the element the indexes at Ip name; 2001 for an index outside its bounds.
KORVEL_HANDLER uint32_t elementPosition(LoopRegisters& r, const ArrayValue* a, bool single) {
  if (single) {
    int64_t d = int64_t{IntegerOperand(r)} - a->dim()[0].lower;
    if (d < 0 || d >= a->count || d >= a->storageCount) raiseError(r, err::kSubscriptOutOfBounds);
    return static_cast<uint32_t>(d);
  }
  uint64_t position = 0;
  for (uint32_t i = 0; i < a->dims; i++) {
    int64_t d = int64_t{IntegerOperand(r)} - a->dim()[i].lower;
    if (d < 0 || d >= a->dim()[i].extent) raiseError(r, err::kSubscriptOutOfBounds);
    position = position * static_cast<uint32_t>(a->dim()[i].extent) + static_cast<uint64_t>(d);
  }
  if (position >= a->storageCount) raiseError(r, err::kSubscriptOutOfBounds);
  return static_cast<uint32_t>(position);
}

// The element's address goes into the frame at the target's offset, whatever the target's mode:
// later instructions reach the element through that slot indirectly.
template <DescriptorTableKind targetTable>
KORVEL_HANDLER void storeElementAddress(LoopRegisters& r, ArrayValue* a, uint32_t position) {
  uint16_t offset = operandOffsetOnly<targetTable>(r);
  VmAddr element = vmAddr(a->elements() + 8 * position);
  std::memcpy(r.at(r.fp() - offset), &element, sizeof element);
}

KORVEL_HANDLER void numericElement(LoopRegisters& r, bool single) {
  ArrayValue* a = operandArray<kNumericArrayTable>(r);
  uint32_t position = elementPosition(r, a, single);
  storeElementAddress<kNumericTable>(r, a, position);
}

KORVEL_HANDLER void stringElement(LoopRegisters& r, bool single) {
  ArrayValue* a = operandArray<kStringArrayTable>(r);
  uint32_t position = elementPosition(r, a, single);
  storeElementAddress<kStringTable>(r, a, position);
}

KORVEL_HANDLER void opNumElement(LoopRegisters& r) { numericElement(r, true); }
KORVEL_HANDLER void opNumElementN(LoopRegisters& r) { numericElement(r, false); }
KORVEL_HANDLER void opStrElement(LoopRegisters& r) { stringElement(r, true); }
KORVEL_HANDLER void opStrElementN(LoopRegisters& r) { stringElement(r, false); }

KORVEL_HANDLER void opNumEqualTest(LoopRegisters& r) {
  const NumericValue* a = NumericOperand(r);
  vm.conditionFlag = NumEqual(a, NumericOperand(r));
}

KORVEL_HANDLER void opNumGreaterTest(LoopRegisters& r) {
  const NumericValue* a = NumericOperand(r);
  vm.conditionFlag = NumLess(NumericOperand(r), a);
}

KORVEL_HANDLER void opNumGreaterEqualTest(LoopRegisters& r) {
  const NumericValue* a = NumericOperand(r);
  vm.conditionFlag = !NumLess(a, NumericOperand(r));
}

using Arithmetic = void (*)(const NumericValue*, const NumericValue*, NumericValue*);
using FastArithmetic = bool (*)(const NumericValue*, const NumericValue*, NumericValue*);

// The common cases inline; the operation itself for the rest, which may raise.
template <FastArithmetic Fast, Arithmetic Full>
KORVEL_HANDLER void arithmetic(LoopRegisters& r) {
  const NumericValue* a = NumericOperand(r);
  const NumericValue* b = NumericOperand(r);
  NumericValue* out = NumericOperand(r);
  if (Fast(a, b, out)) return;
  r.store();
  Full(a, b, out);
}

// --- strings

KORVEL_HANDLER void opStrAssignOp(LoopRegisters& r) {
  StringValue* src = operandString(r, StringOperand(r));
  StringSlot* dst = StringOperand(r);
  r.store();
  StringAssign(dst, src);
}

KORVEL_HANDLER void opStrEqualTest(LoopRegisters& r) {
  const StringValue* a = operandString(r, StringOperand(r));
  const StringValue* b = operandString(r, StringOperand(r));
  vm.conditionFlag = a->length == b->length && std::memcmp(a->bytes(), b->bytes(), a->length) == 0;
}

KORVEL_HANDLER void opStrGreaterTest(LoopRegisters& r) {
  const StringValue* a = operandString(r, StringOperand(r));
  vm.conditionFlag = compareStrings(a, operandString(r, StringOperand(r))) > 0;
}

KORVEL_HANDLER void opStrGreaterEqualTest(LoopRegisters& r) {
  const StringValue* a = operandString(r, StringOperand(r));
  vm.conditionFlag = compareStrings(a, operandString(r, StringOperand(r))) >= 0;
}

KORVEL_HANDLER void opStrConcat(LoopRegisters& r) {
  StringValue* a = operandString(r, StringOperand(r));
  StringValue* b = operandString(r, StringOperand(r));
  StringSlot* dst = StringOperand(r);
  if (appendInPlace(dst, operandString(r, dst), a, b)) return;
  r.storeNamingInstruction();
  concatenate(dst, a, b);
}

KORVEL_HANDLER void opStrSubstring(LoopRegisters& r) {
  StringValue* src = operandString(r, StringOperand(r));
  int32_t from = IntegerOperand(r);
  int32_t to = IntegerOperand(r);
  StringSlot* dst = StringOperand(r);
  r.storeNamingInstruction();
  substring(dst, src, from, to);
}

KORVEL_HANDLER void opStrReplaceRange(LoopRegisters& r) {
  StringValue* src = operandString(r, StringOperand(r));
  StringSlot* dst = StringOperand(r);
  int32_t from = IntegerOperand(r);
  int32_t to = IntegerOperand(r);
  r.storeNamingInstruction();
  replaceRange(dst, src, from, to);
}

KORVEL_HANDLER void opNumAddOp(LoopRegisters& r) { arithmetic<numAddFast, NumAdd>(r); }
KORVEL_HANDLER void opNumSubOp(LoopRegisters& r) { arithmetic<numSubFast, NumSub>(r); }
KORVEL_HANDLER void opNumMulOp(LoopRegisters& r) { arithmetic<numMulFast, NumMul>(r); }
KORVEL_HANDLER void opNumDivOp(LoopRegisters& r) { arithmetic<numDivFast, NumDiv>(r); }
KORVEL_HANDLER void opNop2(LoopRegisters&) {}

// Bytes below 0x80 and the odd and unassigned bytes above: a corrupt image, never a jump into the
// unknown.
KORVEL_HANDLER void opIllegal(LoopRegisters& r) {
  r.store();
  FatalError("illegal op");
}

}  // namespace korvel::ops

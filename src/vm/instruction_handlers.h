// The instruction handlers. Each reads its own operands at Ip, left to right. They are defined
// here, inline, so that the dispatch loop can fold them into its body.
#pragma once

#include <cstring>
#include <string>

#include "vm/dispatch.h"
#include "vm/errors.h"
#include "vm/exceptions.h"
#include "vm/frames.h"
#include "vm/interpreter.h"
#include "vm/machine.h"
#include "vm/opcodes.h"
#include "vm/operands.h"
#include "vm/string_ops.h"

// Handlers are folded into the dispatch loop so that each keeps its own dispatch jump.
#define KORVEL_HANDLER [[gnu::always_inline]] inline

namespace korvel::ops {


// --- control flow

KORVEL_HANDLER void opJumpIfSet() {
  int32_t s = ReadSignedShort();
  if (vm.conditionFlag) jumpTo(vm.ip + s);
}

KORVEL_HANDLER void opJumpIfClear() {
  int32_t s = ReadSignedShort();
  if (!vm.conditionFlag) jumpTo(vm.ip + s);
}

KORVEL_HANDLER void opJump() {
  int32_t s = ReadSignedShort();
  jumpTo(vm.ip + s);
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

KORVEL_HANDLER void opOnGoto() {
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

KORVEL_HANDLER void opForStart() {
  NumericValue* var = NumericOperand();
  NumericValue start = *NumericOperand();
  const NumericValue* limit = NumericOperand();
  const NumericValue* step = NumericOperand();
  int32_t s = ReadSignedShort();
  forCache = ForCache{};
  *var = start;
  if (loopFinished(var, limit, IsNegative(step))) jumpTo(vm.ip + s);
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

KORVEL_HANDLER void opForNext() {
  const uint8_t* nextAt = vm.ip - 1;
  if (forCache.nextAt != nextAt || forCache.fp != vm.fp) fillForCache(nextAt);
  const ForCache& c = forCache;
  NumericValue* var = c.variable;
  bool finished;
  if (c.fast && inFastRange(*var)) {
    int32_t v = static_cast<int32_t>(var->low) + static_cast<int32_t>(c.step.low);
    SetInteger(var, v);
    auto limit = static_cast<int32_t>(c.limit.low);
    finished = c.negative ? v < limit : limit < v;
  } else {
    NumAdd(var, &c.step, var);
    finished = loopFinished(var, &c.limit, c.negative);
  }
  vm.ip = finished ? c.exit : c.body;
}

KORVEL_HANDLER void opGosub() { gosub(ReadSignedShort()); }
KORVEL_HANDLER void opGosubReturn() { gosubReturn(); }

KORVEL_HANDLER void opCall() {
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

KORVEL_HANDLER void opReturn() {
  PopFrame();
  if (vm.fp == 0) EndProgram(0);  // the outermost frame returned: nothing is left to run
  environmentCheck();
}

KORVEL_HANDLER void opBuiltin() { callBuiltin(*vm.ip++); }
KORVEL_HANDLER void opBuiltinHigh() { callBuiltin(*vm.ip++ + 256u); }

// END in the main program ends the run; inside a routine entered through built-in 94 it returns to
// the frame that called the built-in.
KORVEL_HANDLER void opEnd() {
  if (vm.fp >= vm.stopFrame) EndProgram(IntegerOperand());
  while (vm.fp < vm.stopFrame) {
    PopFrame();
    if (vm.fp == 0) EndProgram(0);
  }
  environmentCheck();
}

KORVEL_HANDLER void opNop() {}

KORVEL_HANDLER void opCauseException() {
  int32_t code = IntegerOperand();
  StringValue* message = slotString(StringOperand());
  RaiseErrorWithMessage(code, stringView(message));
}

KORVEL_HANDLER void opEnterHandlerBlock() { enterHandlerBlock(ReadSignedShort()); }
KORVEL_HANDLER void opLeaveHandlerBlock() { leaveHandlerBlock(); }

// --- numbers

KORVEL_HANDLER void opNumMove() {
  const NumericValue* src = NumericOperand();
  *NumericOperand() = *src;
}

// The linear position of the element the indexes at Ip name; 2001 for an index outside its bounds.
inline uint32_t elementPosition(const ArrayValue* a, bool single) {
  if (single) {
    int64_t d = int64_t{IntegerOperand()} - a->dim()[0].lower;
    if (d < 0 || d >= a->count || d >= a->storageCount) RaiseError(err::kSubscriptOutOfBounds);
    return static_cast<uint32_t>(d);
  }
  uint64_t position = 0;
  for (uint32_t i = 0; i < a->dims; i++) {
    int64_t d = int64_t{IntegerOperand()} - a->dim()[i].lower;
    if (d < 0 || d >= a->dim()[i].extent) RaiseError(err::kSubscriptOutOfBounds);
    position = position * static_cast<uint32_t>(a->dim()[i].extent) + static_cast<uint64_t>(d);
  }
  if (position >= a->storageCount) RaiseError(err::kSubscriptOutOfBounds);
  return static_cast<uint32_t>(position);
}

// The element's address goes into the frame at the target's offset, whatever the target's mode:
// later instructions reach the element through that slot indirectly.
inline void storeElementAddress(ArrayValue* a, uint32_t position, const uint8_t* targetTable) {
  uint16_t offset = operandOffsetOnly(targetTable);
  word32(vm.fp - offset) = vmAddr(a->elements() + 8 * position);
}

inline void numericElement(bool single) {
  ArrayValue* a = cellArray(NumericArrayOperand());
  uint32_t position = elementPosition(a, single);
  storeElementAddress(a, position, vm.operandTable1);
}

inline void stringElement(bool single) {
  ArrayValue* a = cellArray(StringArrayOperand());
  uint32_t position = elementPosition(a, single);
  storeElementAddress(a, position, vm.operandTable2);
}

KORVEL_HANDLER void opNumElement() { numericElement(true); }
KORVEL_HANDLER void opNumElementN() { numericElement(false); }
KORVEL_HANDLER void opStrElement() { stringElement(true); }
KORVEL_HANDLER void opStrElementN() { stringElement(false); }

KORVEL_HANDLER void opNumEqualTest() {
  const NumericValue* a = NumericOperand();
  vm.conditionFlag = NumEqual(a, NumericOperand());
}

KORVEL_HANDLER void opNumGreaterTest() {
  const NumericValue* a = NumericOperand();
  vm.conditionFlag = NumLess(NumericOperand(), a);
}

KORVEL_HANDLER void opNumGreaterEqualTest() {
  const NumericValue* a = NumericOperand();
  vm.conditionFlag = !NumLess(a, NumericOperand());
}

template <void (*Op)(const NumericValue*, const NumericValue*, NumericValue*)>
void arithmetic() {
  const NumericValue* a = NumericOperand();
  const NumericValue* b = NumericOperand();
  Op(a, b, NumericOperand());
}

// --- strings

KORVEL_HANDLER void opStrAssignOp() {
  StringValue* src = slotString(StringOperand());
  StringAssign(StringOperand(), src);
}

KORVEL_HANDLER void opStrEqualTest() {
  const StringValue* a = slotString(StringOperand());
  const StringValue* b = slotString(StringOperand());
  vm.conditionFlag = a->length == b->length && std::memcmp(a->bytes(), b->bytes(), a->length) == 0;
}

KORVEL_HANDLER void opStrGreaterTest() {
  const StringValue* a = slotString(StringOperand());
  vm.conditionFlag = compareStrings(a, slotString(StringOperand())) > 0;
}

KORVEL_HANDLER void opStrGreaterEqualTest() {
  const StringValue* a = slotString(StringOperand());
  vm.conditionFlag = compareStrings(a, slotString(StringOperand())) >= 0;
}

KORVEL_HANDLER void opStrConcat() {
  StringValue* a = slotString(StringOperand());
  StringValue* b = slotString(StringOperand());
  concatenate(StringOperand(), a, b);
}

KORVEL_HANDLER void opStrSubstring() {
  StringValue* src = slotString(StringOperand());
  int32_t from = IntegerOperand();
  int32_t to = IntegerOperand();
  substring(StringOperand(), src, from, to);
}

KORVEL_HANDLER void opStrReplaceRange() {
  StringValue* src = slotString(StringOperand());
  StringSlot* dst = StringOperand();
  int32_t from = IntegerOperand();
  int32_t to = IntegerOperand();
  replaceRange(dst, src, from, to);
}

// Exact sums, integer or real, are the common case of every counting and summing loop.
KORVEL_HANDLER void opNumAddOp() {
  const NumericValue* a = NumericOperand();
  const NumericValue* b = NumericOperand();
  NumericValue* out = NumericOperand();
  if (!numAddExact(a, b, out)) NumAdd(a, b, out);
}
KORVEL_HANDLER void opNumSubOp() { arithmetic<NumSub>(); }
KORVEL_HANDLER void opNumMulOp() { arithmetic<NumMul>(); }
KORVEL_HANDLER void opNumDivOp() { arithmetic<NumDiv>(); }
KORVEL_HANDLER void opNop2() {}

// Bytes below 0x80 and the odd and unassigned bytes above: a corrupt image, never a jump into the
// unknown.
KORVEL_HANDLER void opIllegal() { FatalError("illegal op"); }


}  // namespace korvel::ops

// The handlers of decoded slots (decoded_form.h). Each runs its instruction from the slot's
// resolved operands, moves the slot pointer on and returns the number of instructions it ran; or,
// before it has changed anything, returns 0 for the generic path to run the instruction from its
// B-code, which takes every rare case (and raises every error) exactly as the B-code loop does.
#pragma once

#include <cstring>

#include "vm/decoded_form.h"
#include "vm/instruction_handlers.h"
#include "vm/machine.h"
#include "vm/operands.h"

namespace korvel::slots {

// The cell an operand names; false for an indirect cell whose address fails its check, which the
// full path turns into the operand's fatal error.
template <class Cell>
[[gnu::always_inline]] inline bool cell(const DecodedOperand& e, Cell*& out) {
  VmAddr c;
  if (!decodedCell(e, c)) [[unlikely]]
    return false;
  out = vmPtr<Cell>(c);
  return true;
}

[[gnu::always_inline]] inline Slot* taken(Slot* s) { return s->target ? s->target : jumpTarget(s); }

KORVEL_HANDLER uint32_t numMove(Slot*& pc) {
  NumericValue *src, *dst;
  if (!cell(pc->op[0], src) || !cell(pc->op[1], dst)) return 0;
  *dst = *src;
  pc += 1;
  return 1;
}

template <ops::FastArithmetic Fast>
KORVEL_HANDLER uint32_t arithmetic(Slot*& pc) {
  NumericValue *a, *b, *out;
  if (!cell(pc->op[0], a) || !cell(pc->op[1], b) || !cell(pc->op[2], out)) return 0;
  if (!Fast(a, b, out)) return 0;  // out is left alone: the full operation stores or raises
  pc += 1;
  return 1;
}

enum class Test { equal, greater, greaterEqual };

template <Test test>
[[gnu::always_inline]] inline bool compare(const NumericValue* a, const NumericValue* b) {
  if constexpr (test == Test::equal) return NumEqual(a, b);
  if constexpr (test == Test::greater) return NumLess(b, a);
  if constexpr (test == Test::greaterEqual) return !NumLess(a, b);
}

template <Test test>
KORVEL_HANDLER uint32_t numTest(Slot*& pc) {
  NumericValue *a, *b;
  if (!cell(pc->op[0], a) || !cell(pc->op[1], b)) return 0;
  vm.conditionFlag = compare<test>(a, b);
  pc += 1;
  return 1;
}

KORVEL_HANDLER uint32_t jumpIf(Slot*& pc, bool take) {
  pc = take ? taken(pc) : pc + 1;
  return 1;
}

// A compare and the conditional jump after it. When a poll falls between the two, the compare
// runs alone and its jump follows as the slot behind it.
template <Test test, bool onSet>
KORVEL_HANDLER uint32_t numTestJump(Slot*& pc, uint32_t count) {
  if (count + 1 == vm.nextPollAt) [[unlikely]]
    return numTest<test>(pc);
  NumericValue *a, *b;
  if (!cell(pc->op[0], a) || !cell(pc->op[1], b)) return 0;
  const bool flag = compare<test>(a, b);
  vm.conditionFlag = flag;
  pc = flag == onSet ? taken(pc) : pc + 2;
  return 2;
}

KORVEL_HANDLER uint32_t forStart(Slot*& pc) {
  NumericValue *var, *start, *limit, *step;
  if (!cell(pc->op[0], var) || !cell(pc->op[1], start) || !cell(pc->op[2], limit) || !cell(pc->op[3], step)) {
    return 0;
  }
  NumericValue first = *start;
  ops::forCache = ops::ForCache{};
  *var = first;
  pc = ops::loopFinished(var, limit, IsNegative(step)) ? taken(pc) : pc + 1;
  return 1;
}

// The slot of a loop's body, kept in `s` for as long as the loop's cache names the same body.
[[gnu::always_inline]] inline Slot* bodySlot(Slot* s, const uint8_t* body) {
  if (s->targetAt == body) [[likely]]
    return s->target;
  Slot* b = slotAt(body);
  if (isStraySlot(b)) return b;
  s->targetAt = body;
  s->target = b;
  return b;
}

// NEXT once its loop's cache holds (the first NEXT of a loop fills it on the generic path). Adds
// the step; false, with nothing changed, when only the full addition can. An integer variable,
// limit and step whose sum does not overflow is what numAddFast and NumLess take on their integer
// paths, for any variable, not only one inside the range opForNext tests for.
[[gnu::always_inline]] inline bool stepLoop(bool& finished) {
  const ops::ForCache& c = ops::forCache;
  NumericValue* var = c.variable;
  int32_t v;
  if (c.fast && isIntegerForm(*var) &&
      !__builtin_add_overflow(static_cast<int32_t>(var->low), static_cast<int32_t>(c.step.low), &v)) [[likely]] {
    SetInteger(var, v);
    auto limit = static_cast<int32_t>(c.limit.low);
    finished = c.negative ? v < limit : limit < v;
    return true;
  }
  if (!numAddFast(var, &c.step, var)) return false;
  finished = ops::loopFinished(var, &c.limit, c.negative);
  return true;
}

[[gnu::always_inline]] inline bool loopCacheHolds(const Slot* next) {
  return ops::forCache.nextAt == next->at && ops::forCache.fp == vm.fp;
}

KORVEL_HANDLER uint32_t forNext(Slot*& pc) {
  if (!loopCacheHolds(pc)) return 0;
  bool finished;
  if (!stepLoop(finished)) return 0;
  pc = finished ? pc + 1 : bodySlot(pc, ops::forCache.body);
  return 1;
}

// s = s + x and the loop's NEXT. Stops after the addition, for NEXT to run as the slot behind
// it, when a poll falls between the two or NEXT cannot take its fast path.
KORVEL_HANDLER uint32_t numAddForNext(Slot*& pc, uint32_t count) {
  if (count + 1 == vm.nextPollAt || !loopCacheHolds(pc + 1)) [[unlikely]] {
    return arithmetic<numAddFast>(pc);
  }
  NumericValue *a, *b, *out;
  if (!cell(pc->op[0], a) || !cell(pc->op[1], b) || !cell(pc->op[2], out)) return 0;
  if (!numAddFast(a, b, out)) return 0;
  bool finished;
  if (!stepLoop(finished)) [[unlikely]] {
    pc += 1;
    return 1;
  }
  pc = finished ? pc + 2 : bodySlot(pc, ops::forCache.body);
  return 2;
}

[[gnu::always_inline]] inline bool indexOf(const DecodedOperand& e, int32_t& index) {
  NumericValue* v;
  if (!cell(e, v)) return false;
  index = isIntegerForm(*v) ? static_cast<int32_t>(v->low) : integerValue(*v);
  return true;
}

// The element the slot's array and indexes name (elementPosition), stored into the frame at the
// target's offset whatever the target's mode (opNumElement); false, with nothing stored, for the
// generic path to raise what is wrong.
template <uint32_t dims>
[[gnu::always_inline]] inline bool storeElement(const Slot* s, NumericValue*& element) {
  AddressCell* arrayCell;
  if (!cell(s->op[0], arrayCell) || !isArrayOf(*arrayCell, ElementKind::numeric)) return false;
  const auto* a = vmPtr<ArrayValue>(*arrayCell);
  uint64_t position;
  int32_t i;
  if (!indexOf(s->op[1], i)) return false;
  if constexpr (dims == 1) {
    const int64_t d = int64_t{i} - a->dim()[0].lower;
    if (d < 0 || d >= a->count || d >= a->storageCount) [[unlikely]]
      return false;  // 2001
    position = static_cast<uint64_t>(d);
  } else {
    int32_t j;
    if (a->dims != 2 || !indexOf(s->op[2], j)) [[unlikely]]
      return false;
    const int64_t d0 = int64_t{i} - a->dim()[0].lower;
    const int64_t d1 = int64_t{j} - a->dim()[1].lower;
    if (d0 < 0 || d0 >= a->dim()[0].extent || d1 < 0 || d1 >= a->dim()[1].extent) [[unlikely]]
      return false;
    position = static_cast<uint64_t>(d0) * static_cast<uint32_t>(a->dim()[1].extent) + static_cast<uint64_t>(d1);
    if (position >= a->storageCount) [[unlikely]]
      return false;
  }
  VmAddr address = vmAddr(a->elements() + 8 * static_cast<uint32_t>(position));
  std::memcpy(vmPtr(vm.fp - s->elementTarget), &address, sizeof address);
  element = vmPtr<NumericValue>(address);
  return true;
}

template <uint32_t dims>
KORVEL_HANDLER uint32_t numElement(Slot*& pc) {
  NumericValue* element;
  if (!storeElement<dims>(pc, element)) return 0;
  pc += 1;
  return 1;
}

// Operand k of the arithmetic after an element instruction: the element itself where the operand
// reads it back from the frame slot the element instruction has just written.
[[gnu::always_inline]] inline bool operandAfterElement(const Slot* element, const Slot* next, uint32_t k,
                                                       NumericValue* address, NumericValue*& out) {
  if (element->elementOperands & (1u << k)) {
    out = address;
    return true;
  }
  return cell(next->op[k], out);
}

enum class ElementUse { add, sub, mul, move };

// An element instruction and the arithmetic after it that uses the element. When the arithmetic
// cannot run on its fast path, or a poll falls between the two, the element instruction has run
// alone and the arithmetic runs as the slot behind it.
template <uint32_t dims, ElementUse use>
KORVEL_HANDLER uint32_t numElementThen(Slot*& pc, uint32_t count) {
  if (count + 1 == vm.nextPollAt) [[unlikely]]
    return numElement<dims>(pc);
  NumericValue* element;
  if (!storeElement<dims>(pc, element)) return 0;
  const Slot* next = pc + 1;
  NumericValue *a, *b, *out;
  bool done;
  if constexpr (use == ElementUse::move) {
    done = operandAfterElement(pc, next, 0, element, a) && operandAfterElement(pc, next, 1, element, out);
    if (done) *out = *a;
  } else {
    done = operandAfterElement(pc, next, 0, element, a) && operandAfterElement(pc, next, 1, element, b) &&
           operandAfterElement(pc, next, 2, element, out);
    if constexpr (use == ElementUse::add) done = done && numAddFast(a, b, out);
    if constexpr (use == ElementUse::sub) done = done && numSubFast(a, b, out);
    if constexpr (use == ElementUse::mul) done = done && numMulFast(a, b, out);
  }
  if (!done) [[unlikely]] {
    pc += 1;
    return 1;
  }
  pc += 2;
  return 2;
}

[[gnu::always_inline]] inline bool stringCell(const DecodedOperand& e, StringSlot*& slot) {
  return cell(e, slot) && holdsStringValue(slot);
}

[[gnu::always_inline]] inline StringValue* slotValueOf(const StringSlot* slot) {
  const VmAddr a = slot->value;
  return vmPtr<StringValue>(a ? a : kEmptyStringAddr);
}

// Appends in place; every other concatenation is the generic path's.
KORVEL_HANDLER uint32_t strConcat(Slot*& pc) {
  StringSlot *a, *b, *dst;
  if (!stringCell(pc->op[0], a) || !stringCell(pc->op[1], b) || !stringCell(pc->op[2], dst)) return 0;
  if (!appendInPlace(dst, slotValueOf(dst), slotValueOf(a), slotValueOf(b))) return 0;
  pc += 1;
  return 1;
}

KORVEL_HANDLER uint32_t nop(Slot*& pc) {
  pc += 1;
  return 1;
}

}  // namespace korvel::slots

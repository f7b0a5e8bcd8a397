#include "vm/dispatch.h"

#include <optional>

#include "base/errors.h"
#include "vm/builtin_table.h"
#include "vm/call_plan.h"
#include "vm/decoded_form.h"
#include "vm/decoded_handlers.h"
#include "vm/exceptions.h"
#include "vm/frames.h"
#include "vm/instruction_handlers.h"
#include "vm/loop_registers.h"
#include "vm/machine.h"
#include "vm/operands.h"
#include "vm/watch.h"

namespace korvel {

Machine vm;

namespace {

constexpr uint32_t kSliceLength = 3200;

MessageStep messageStep = nullptr;
PollStep serialService = nullptr;

bool pollingBetweenInstructions = false;

uint32_t instructionLimit = 0;
LimitSpent limitSpent = nullptr;

[[gnu::noinline]] void poll() {
  if (instructionLimit != 0 && vm.instructionCount == instructionLimit) limitSpent();
  schedulePoll();
  if (vm.pollingSuppressed != 0 || vm.windowsReady == 0) return;
  pollingBetweenInstructions = true;
  ProcessMessages();
  pollingBetweenInstructions = false;
  if (serialService) serialService();
}

enum class LoopKind { main, nested };

// The loop's registers after a call out of the loop, returned in two host registers: the count
// passed by reference would keep it in memory throughout the loop.
struct Resume {
  Slot* pc;
  uint32_t count;
};

// A poll between two instructions: Ip is the next slot's position, and whatever the window system
// runs may move it or drop decoded forms.
[[gnu::noinline]] Resume pollBetween(Slot* next, uint32_t count) {
  vm.ip = next->at;
  vm.instructionCount = count;
  const uint32_t epoch = codeEpoch;
  const uint32_t routine = vm.currentRoutineIndex;
  poll();
  if (!formsUnchanged(epoch) || vm.ip != next->at || vm.currentRoutineIndex != routine) {
    return {slotAt(vm.ip), vm.instructionCount};
  }
  return {next, vm.instructionCount};
}

// Runs the instruction at `s` from its B-code, on the machine record, and finds the slot of
// wherever it leaves Ip.
[[gnu::noinline]] Resume runGeneric(Slot* s, uint32_t count) {
  const uint8_t* at = s->at;
  const uint32_t epoch = codeEpoch;
  vm.ip = at + 1;
  vm.instructionCount = count;
  InstructionTable[*at]();
  return {slotAfterGeneric(s, epoch), vm.instructionCount};
}

// CALL with its call table entry taken from the slot, through its prepared entry when it has one.
[[gnu::noinline]] Resume runCall(Slot* s, uint32_t count) {
  vm.instructionCount = count;
  vm.executingOpcode = static_cast<uint8_t>(Opcode::Call);
  CallPlan& plan = s->plan && planHolds(*s->plan) ? *s->plan : callPlanOf(s);
  if (plan.usable && enterPrepared(*s, plan)) {
    if (plan.bodySlot) return {plan.bodySlot, count};
    Slot* body = slotAt(vm.ip);
    if (!isStraySlot(body)) plan.bodySlot = body;
    return {body, count};
  }
  vm.ip = s->operands;
  vm.calleeIndex = s->callee;
  vm.entryCursor = s->entry;
  EnterRoutine();
  return {slotAt(vm.ip), vm.instructionCount};
}

// BUILTIN as its B-code handler runs it, without the generic path's table dispatch. Where the run
// goes on depends on the operands the built-in reads (and it may move Ip, drop forms or chain):
// the slot keeps the slot that followed it last time, checked as a generic slot's is.
[[gnu::noinline]] Resume runBuiltin(Slot* s, uint32_t count) {
  const uint32_t epoch = codeEpoch;
  const uint32_t generation = loader.generation;
  vm.ip = s->operands;
  vm.instructionCount = count;
  vm.executingOpcode = *s->at;
  callBuiltin(s->callee);
  if (epoch == codeEpoch && generation == loader.generation && s->cacheEpoch == epoch && s->targetAt == vm.ip &&
      s->target && s->cacheRoutine == vm.currentRoutineIndex) [[likely]] {
    return {s->target, vm.instructionCount};
  }
  return {slotAfterGeneric(s, epoch), vm.instructionCount};
}

// RETURN: its caller's position differs from call to call, so no successor is kept.
[[gnu::noinline]] Resume runReturn(Slot* s, uint32_t count) {
  vm.ip = s->at + 1;
  vm.instructionCount = count;
  vm.executingOpcode = static_cast<uint8_t>(Opcode::Return);
  if (returnQuickly()) {
    environmentCheck();
    return {slotAt(vm.ip), vm.instructionCount};
  }
  ops::returnFromRoutine();
  return {slotAt(vm.ip), vm.instructionCount};
}

// The loop body over the decoded form: run a slot's handler, count the instructions it stood for,
// and every vm.pollInterval instructions hand over to the window system. With computed goto every
// handler ends in its own indirect jump, which the processor predicts far better than one shared
// dispatch point; the switch form is the portable build of the same loop. The slot pointer and
// the count are the loop's own; Ip and the count go back to the machine record before a poll,
// before anything runs on the generic path and before the nested loop returns.
template <LoopKind kind>
void runLoop() {
  if constexpr (kind == LoopKind::nested) {
    if (vm.nestedRunDone) return;
  }
  uint32_t count = vm.instructionCount;
  Slot* pc = slotAt(vm.ip);
  uint32_t ran;
#define KORVEL_AFTER(n)                              \
  count += (n);                                      \
  if (__builtin_expect(count == vm.nextPollAt, 0)) { \
    Resume resumed = pollBetween(pc, count);         \
    pc = resumed.pc;                                 \
    count = resumed.count;                           \
  }                                                  \
  if constexpr (kind == LoopKind::nested) {          \
    if (vm.nestedRunDone) {                          \
      vm.ip = pc->at;                                \
      vm.instructionCount = count;                   \
      return;                                        \
    }                                                \
  }
// A slot run out of the loop (noinline, on the machine record) hands back where to go on.
#define KORVEL_RESUME(run)                 \
  {                                        \
    const Resume resumed = run(pc, count); \
    pc = resumed.pc;                       \
    count = resumed.count;                 \
  }
#define KORVEL_SLOT_HANDLERS(X)                                                                    \
  X(numMove, slots::numMove(pc))                                                                   \
  X(numAdd, slots::arithmetic<numAddFast>(pc))                                                     \
  X(numSub, slots::arithmetic<numSubFast>(pc))                                                     \
  X(numMul, slots::arithmetic<numMulFast>(pc))                                                     \
  X(numDiv, slots::arithmetic<numDivFast>(pc))                                                     \
  X(numEqualTest, slots::numTest<slots::Test::equal>(pc))                                          \
  X(numGreaterTest, slots::numTest<slots::Test::greater>(pc))                                      \
  X(numGreaterEqualTest, slots::numTest<slots::Test::greaterEqual>(pc))                            \
  X(jumpIfSet, slots::jumpIf(pc, vm.conditionFlag != 0))                                           \
  X(jumpIfClear, slots::jumpIf(pc, vm.conditionFlag == 0))                                         \
  X(jump, slots::jumpIf(pc, true))                                                                 \
  X(forStart, slots::forStart(pc))                                                                 \
  X(forNext, slots::forNext(pc))                                                                   \
  X(numElement, slots::numElement<1>(pc))                                                          \
  X(numElement2, slots::numElement<2>(pc))                                                         \
  X(numElementThenAdd, (slots::numElementThen<1, slots::ElementUse::add>(pc, count)))              \
  X(numElementThenSub, (slots::numElementThen<1, slots::ElementUse::sub>(pc, count)))              \
  X(numElementThenMul, (slots::numElementThen<1, slots::ElementUse::mul>(pc, count)))              \
  X(numElementThenMove, (slots::numElementThen<1, slots::ElementUse::move>(pc, count)))            \
  X(numElement2ThenAdd, (slots::numElementThen<2, slots::ElementUse::add>(pc, count)))             \
  X(numElement2ThenSub, (slots::numElementThen<2, slots::ElementUse::sub>(pc, count)))             \
  X(numElement2ThenMul, (slots::numElementThen<2, slots::ElementUse::mul>(pc, count)))             \
  X(numElement2ThenMove, (slots::numElementThen<2, slots::ElementUse::move>(pc, count)))           \
  X(strConcat, slots::strConcat(pc))                                                               \
  X(nop, slots::nop(pc))                                                                           \
  X(numAddForNext, slots::numAddForNext(pc, count))                                                \
  X(numGreaterJumpIfSet, (slots::numTestJump<slots::Test::greater, true>(pc, count)))              \
  X(numGreaterJumpIfClear, (slots::numTestJump<slots::Test::greater, false>(pc, count)))           \
  X(numGreaterEqualJumpIfSet, (slots::numTestJump<slots::Test::greaterEqual, true>(pc, count)))    \
  X(numGreaterEqualJumpIfClear, (slots::numTestJump<slots::Test::greaterEqual, false>(pc, count))) \
  X(numEqualJumpIfSet, (slots::numTestJump<slots::Test::equal, true>(pc, count)))                  \
  X(numEqualJumpIfClear, (slots::numTestJump<slots::Test::equal, false>(pc, count)))
#if KORVEL_COMPUTED_GOTO
  static void* const targets[kSlotKindCount] = {
#define KORVEL_TARGET(name) &&slot_##name,
      KORVEL_SLOT_KINDS(KORVEL_TARGET)
#undef KORVEL_TARGET
  };
  goto* targets[static_cast<uint8_t>(pc->kind)];
#define KORVEL_CASE(name, handler) \
  slot_##name : ran = handler;     \
  if (!ran) goto slot_generic;     \
  KORVEL_AFTER(ran);               \
  goto* targets[static_cast<uint8_t>(pc->kind)];
  KORVEL_SLOT_HANDLERS(KORVEL_CASE)
#undef KORVEL_CASE
slot_link:
  pc = pc->target;
  goto* targets[static_cast<uint8_t>(pc->kind)];
slot_call:
  KORVEL_RESUME(runCall);
  KORVEL_AFTER(1);
  goto* targets[static_cast<uint8_t>(pc->kind)];
slot_ret:
  KORVEL_RESUME(runReturn);
  KORVEL_AFTER(1);
  goto* targets[static_cast<uint8_t>(pc->kind)];
slot_builtin:
  KORVEL_RESUME(runBuiltin);
  KORVEL_AFTER(1);
  goto* targets[static_cast<uint8_t>(pc->kind)];
slot_generic:
  KORVEL_RESUME(runGeneric);
  KORVEL_AFTER(1);
  goto* targets[static_cast<uint8_t>(pc->kind)];
#else
  for (;;) {
    switch (pc->kind) {
#define KORVEL_CASE(name, handler) \
  case SlotKind::name:             \
    ran = handler;                 \
    if (!ran) goto generic;        \
    break;
      KORVEL_SLOT_HANDLERS(KORVEL_CASE)
#undef KORVEL_CASE
      case SlotKind::link: pc = pc->target; continue;
      case SlotKind::call:
        KORVEL_RESUME(runCall);
        ran = 1;
        break;
      case SlotKind::ret:
        KORVEL_RESUME(runReturn);
        ran = 1;
        break;
      case SlotKind::builtin:
        KORVEL_RESUME(runBuiltin);
        ran = 1;
        break;
      case SlotKind::generic:
      generic:
        KORVEL_RESUME(runGeneric);
        ran = 1;
        break;
    }
    KORVEL_AFTER(ran);
  }
#endif
#undef KORVEL_SLOT_HANDLERS
#undef KORVEL_RESUME
#undef KORVEL_AFTER
}

// The loop while something watches the program (vm/watch.h): the B-code itself, one instruction
// at a time on the machine record, with the watch called before each, as a slice runs it. The
// decoded loop above stays as it is when nothing watches.
template <LoopKind kind>
void runWatchedLoop() {
  for (;;) {
    if constexpr (kind == LoopKind::nested) {
      if (vm.nestedRunDone) return;
    }
    watchInstruction();
    InstructionTable[*vm.ip++]();
    if (++vm.instructionCount == vm.nextPollAt) poll();
  }
}

// Runs `loop` until it returns; a run-time error raised inside it is handed to the exception
// mechanism, which moves Ip to a handler, and the loop starts again there. This is the one place
// where run-time errors are caught.
template <class Loop>
void runCatchingErrors(Loop loop) {
  std::optional<RuntimeError> pending;
  for (;;) {
    try {
      if (pending) {
        RuntimeError error = *pending;
        pending.reset();
        raiseCaught(error);
      }
      loop();
      return;
    } catch (const RuntimeError& e) {
      pending = e;
    } catch (const HandlerFound&) {
    }
  }
}

void setPollingSuppressed() {
  vm.pollingSuppressed = IntegerOperand();
  if (vm.pollingSuppressed == 0 && vm.windowsReady) ProcessMessages(true);
}

void setPollInterval() {
  int32_t interval = IntegerOperand();
  StoreIntegerResult(vm.pollInterval);
  vm.pollInterval = interval;
  schedulePoll();
}

constexpr BuiltinEntry kDispatchBuiltins[] = {
    {452, "set polling suppressed", setPollingSuppressed, "I suppressed",
     "non-zero stops the periodic polling of the window system; 0 resumes it and processes pending messages at once"},
    {454, "set poll interval", setPollInterval, "I interval, out I previous",
     "sets the number of instructions between two polls and gives the previous number"},
};

}  // namespace

bool betweenInstructions() { return pollingBetweenInstructions; }

void setMessageStep(MessageStep s) { messageStep = s; }
void setSerialService(PollStep s) { serialService = s; }

void ProcessMessages(bool force) {
  if (messageStep) messageStep(force);
}

// The next multiple of the interval after the count, in 32-bit arithmetic: past the top the count
// wraps to 0, which is a multiple of every interval. An interval of 0 or less acts as 1.
void schedulePoll() {
  uint64_t interval = vm.pollInterval > 0 ? static_cast<uint64_t>(vm.pollInterval) : 1;
  uint64_t next = (vm.instructionCount / interval + 1) * interval;
  if (instructionLimit > vm.instructionCount && instructionLimit < next) next = instructionLimit;
  vm.nextPollAt = next > UINT32_MAX ? 0 : static_cast<uint32_t>(next);
}

void setInstructionLimit(uint32_t count, LimitSpent spent) {
  instructionLimit = count;
  limitSpent = spent;
  schedulePoll();
}

void callBuiltin(uint32_t n) {
  vm.executingBuiltin = static_cast<uint16_t>(n);
  if (watchActive) return watchBuiltinCall(n);
  if (BuiltinHandler native = nativeBuiltin(n)) {
    native();
    return;
  }
  enterImageBuiltin(n);
}

void RunMain() {
  runCatchingErrors(watchActive ? runWatchedLoop<LoopKind::main> : runLoop<LoopKind::main>);
  FatalError("Internal error: the main loop ended");
}

namespace {

// A run that an event handler starts inside a poll has instructions and built-ins of its own in
// progress: while it runs, the outer poll's mark does not hold.
// The built-in that started the run may still read operands when it returns, and its fatal
// errors must name it, not the last instruction of the run.
class NotBetweenInstructions {
 public:
  NotBetweenInstructions()
      : outer_(pollingBetweenInstructions), opcode_(vm.executingOpcode), builtin_(vm.executingBuiltin) {
    pollingBetweenInstructions = false;
  }
  ~NotBetweenInstructions() {
    pollingBetweenInstructions = outer_;
    vm.executingOpcode = opcode_;
    vm.executingBuiltin = builtin_;
  }
  NotBetweenInstructions(const NotBetweenInstructions&) = delete;
  NotBetweenInstructions& operator=(const NotBetweenInstructions&) = delete;

 private:
  bool outer_;
  uint8_t opcode_;
  uint16_t builtin_;
};

}  // namespace

int32_t RunNested() {
  NotBetweenInstructions nested;
  runCatchingErrors(watchActive ? runWatchedLoop<LoopKind::nested> : runLoop<LoopKind::nested>);
  return vm.nestedRunDone;
}

uint32_t RunSlice() {
  if (vm.nativeWaitActive) return vm.instructionCount / kSliceLength;
  NotBetweenInstructions nested;
  vm.inSlice = 1;
  bool started = false;  // at least one instruction, also when the first one raised
  runCatchingErrors([&] {
    while (!started || vm.instructionCount % kSliceLength != 0) {
      started = true;
      if (watchActive) watchInstruction();
      InstructionTable[*vm.ip++]();
      vm.instructionCount += 1;
    }
  });
  vm.inSlice = 0;
  schedulePoll();
  return vm.instructionCount / kSliceLength;
}

void registerDispatchBuiltins() { registerBuiltins(kDispatchBuiltins, BuiltinGroup::interpreter); }

}  // namespace korvel

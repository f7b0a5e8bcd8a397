#include "vm/dispatch.h"

#include <optional>

#include "vm/builtin_table.h"
#include "vm/instruction_handlers.h"
#include "base/errors.h"
#include "vm/exceptions.h"
#include "vm/frames.h"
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

// The watched kinds call the watch before every instruction (vm/watch.h); the others are the
// loops as they run when nothing watches, unchanged by it.
enum class LoopKind { main, nested, watchedMain, watchedNested };

constexpr bool isNested(LoopKind kind) { return kind == LoopKind::nested || kind == LoopKind::watchedNested; }
constexpr bool isWatched(LoopKind kind) { return kind == LoopKind::watchedMain || kind == LoopKind::watchedNested; }

// The loop body: fetch an opcode, run its handler, count. With computed goto every handler ends
// in its own indirect jump, which the processor predicts far better than one shared dispatch
// point; the switch form is the portable build of the same loop. Ip and the count live in the
// loop's registers (loop_registers.h) and go back to the machine record before a poll and before
// the nested loop returns.
template <LoopKind kind>
void runLoop() {
  LoopRegisters r = LoopRegisters::fromRecord();
#define KORVEL_COUNT()                                \
  if (__builtin_expect(++r.count == vm.nextPollAt, 0)) {   \
    r.store();                                        \
    poll();                                           \
    r.load();                                         \
  }                                                   \
  if constexpr (isNested(kind)) {                     \
    if (vm.nestedRunDone) {                           \
      r.store();                                      \
      return;                                         \
    }                                                 \
  }
#define KORVEL_WATCH()              \
  if constexpr (isWatched(kind)) {  \
    r.store();                      \
    watchInstruction();             \
    r.load();                       \
  }
#if KORVEL_COMPUTED_GOTO
  static void* targets[256];
  static bool ready = false;
  if (!ready) {
    for (void*& t : targets) t = &&op_Illegal;
#define KORVEL_TARGET(code, name, shape) targets[code] = &&op_##name;
    KORVEL_OPCODES(KORVEL_TARGET)
#undef KORVEL_TARGET
    ready = true;
  }
  if constexpr (isNested(kind)) {
    if (vm.nestedRunDone) return;
  }
  KORVEL_WATCH();
  goto* targets[*r.ip++];
#define KORVEL_CASE(code, name, shape) \
  op_##name:                           \
  r.opcode = code;                     \
  ops::op##name(r);                    \
  KORVEL_COUNT();                      \
  KORVEL_WATCH();                      \
  goto* targets[*r.ip++];
  KORVEL_OPCODES(KORVEL_CASE)
#undef KORVEL_CASE
op_Illegal:
  ops::opIllegal(r);
#else
  for (;;) {
    if constexpr (isNested(kind)) {
      if (vm.nestedRunDone) {
        r.store();
        return;
      }
    }
    KORVEL_WATCH();
    switch (*r.ip++) {
#define KORVEL_CASE(code, name, shape) \
  case code:                           \
    r.opcode = code;                   \
    ops::op##name(r);                  \
    break;
      KORVEL_OPCODES(KORVEL_CASE)
#undef KORVEL_CASE
      default: ops::opIllegal(r);
    }
    if (++r.count == vm.nextPollAt) {
      r.store();
      poll();
      r.load();
    }
  }
#endif
#undef KORVEL_COUNT
#undef KORVEL_WATCH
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
    {452, "set polling suppressed", setPollingSuppressed,
        "I suppressed",
        "non-zero stops the periodic polling of the window system; 0 resumes it and processes pending messages at once"},
    {454, "set poll interval", setPollInterval,
        "I interval, out I previous",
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
  runCatchingErrors(watchActive ? runLoop<LoopKind::watchedMain> : runLoop<LoopKind::main>);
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
  runCatchingErrors(watchActive ? runLoop<LoopKind::watchedNested> : runLoop<LoopKind::nested>);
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

/*
 * Books the machine's completed instructions, and on request the elapsed time, to source lines and
 * call-tree nodes, and passes what happens on to the observers. The bookkeeping rests on one
 * position, the line and node watched last: creditInstructions and chargeTime book to it, so they
 * must run before it moves. Entering and leaving routines maintains a stack of frames whose top
 * supplies the node when watchInstruction takes up a new position. startWatching takes the
 * starting marks and registers finishWatching, which books the remainder at exit.
 */
#include "vm/watch.h"

#include <time.h>

#include "image/image.h"
#include "platform/process_exit.h"
#include "vm/builtin_table.h"
#include "vm/frames.h"
#include "vm/machine.h"

namespace korvel {

bool watchActive = false;

namespace {

struct Watch {
  std::vector<std::unique_ptr<WatchObserver>> observers;
  WatchSettings settings;
  std::vector<WatchFrame> stack;
  // The instruction watched last: its line and node take the instructions that InstructionCount
  // says have completed since, so that the counts agree with the machine's, which leaves out an
  // instruction that raised or ended the program.
  uint32_t line = kNoWatchedLine;
  uint32_t node = 0;
  // Part of the position: a recursive call that lands on the same line still counts as a line
  // entered.
  VmAddr lineFp = 0;
  uint32_t countSeen = 0;
  uint64_t total = 0;
  uint64_t clockMark = 0;
  std::vector<BuiltinUse> builtins = std::vector<BuiltinUse>(kBuiltinTableSize);
};

Watch& state() {
  static Watch w;
  return w;
}

uint64_t nowNanoseconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<uint64_t>(t.tv_sec) * 1000000000u + static_cast<uint64_t>(t.tv_nsec);
}

uint32_t lineAtIp() {
  const uint8_t* base = vmPtr(vm.currentRoutine->base);
  return watchTables().lineAt(vm.currentRoutineIndex, static_cast<uint32_t>(vm.ip - base));
}

// The instructions completed since the last look go to the instruction watched last.
void creditInstructions() {
  Watch& w = state();
  // Unsigned subtraction stays right when the count wraps: 0xFFFFFFFE seen and 3 now gives 5.
  uint32_t done = vm.instructionCount - w.countSeen;
  // Moved on even when no line is current, so that those instructions are dropped and not booked
  // to the next line.
  w.countSeen = vm.instructionCount;
  if (done == 0 || w.line == kNoWatchedLine) return;
  WatchTables& t = watchTables();
  t.lines[w.line].instructions += done;
  t.stacks[w.node].instructions += done;
  w.total += done;
}

void chargeTime() {
  Watch& w = state();
  if (!w.settings.countTime) return;
  uint64_t now = nowNanoseconds();
  if (w.line != kNoWatchedLine) {
    watchTables().lines[w.line].nanoseconds += now - w.clockMark;
    watchTables().stacks[w.node].nanoseconds += now - w.clockMark;
  }
  // The mark moves without a current line too, or the next line would be charged for time before
  // it began.
  w.clockMark = now;
}

void finishWatching() {
  Watch& w = state();
  // The last line's remainder is booked first, so that the observers write complete figures.
  creditInstructions();
  chargeTime();
  for (auto& o : w.observers) o->finished();
}

template <class Call>
void tell(Call call) {
  for (auto& o : state().observers) call(*o);
}

}  // namespace

void startWatching(std::vector<std::unique_ptr<WatchObserver>> observers, const WatchSettings& settings) {
  Watch& w = state();
  w.observers = std::move(observers);
  w.settings = settings;
  w.countSeen = vm.instructionCount;
  w.clockMark = nowNanoseconds();
  watchActive = true;
  addExitCleanup(finishWatching);
}

void watchInstruction() {
  Watch& w = state();
  creditInstructions();
  uint32_t line = lineAtIp();
  // Within one line and frame the clock mark stays put; the whole stretch is charged once the
  // position changes.
  if (line == w.line && vm.fp == w.lineFp) return;
  chargeTime();
  w.line = line;
  w.lineFp = vm.fp;
  // Set only here, not when a routine is entered, so the calling instruction is still credited to
  // the caller's node.
  w.node = w.stack.empty() ? 0 : w.stack.back().node;
  const uint32_t depth = static_cast<uint32_t>(w.stack.size());
  tell([&](WatchObserver& o) { o.lineEntered(line, depth); });
}

void watchRoutineEntered() {
  Watch& w = state();
  WatchTables& t = watchTables();
  // The routine comes from the line at Ip, so Ip must already be in the new routine.
  uint32_t routine = t.lines[lineAtIp()].routine;
  t.routines[routine].calls += 1;
  uint32_t parent = w.stack.empty() ? 0 : w.stack.back().node;
  w.stack.push_back(WatchFrame{vm.fp, routine, t.child(parent, routine)});
  const uint32_t depth = static_cast<uint32_t>(w.stack.size());
  // w.line is still the caller's line, because watchInstruction has not yet run in the new frame.
  tell([&](WatchObserver& o) { o.routineEntered(routine, depth, w.line); });
}

// A frame that was abandoned while it was built was never entered, and is not on the stack.
void watchRoutineLeaving() {
  Watch& w = state();
  if (w.stack.empty() || w.stack.back().fp != vm.fp) return;
  const uint32_t depth = static_cast<uint32_t>(w.stack.size());
  const uint32_t routine = w.stack.back().routine;
  // Told before the pop, so the depth includes the leaving frame and watchStack still shows it.
  tell([&](WatchObserver& o) { o.routineLeaving(routine, depth); });
  w.stack.pop_back();
}

void watchBuiltinCall(uint32_t n) {
  Watch& w = state();
  // The remainder keeps any number inside the vector; kBuiltinTableSize itself would share slot 0.
  BuiltinUse& use = w.builtins[n % kBuiltinTableSize];
  use.calls += 1;
  tell([&](WatchObserver& o) { o.builtinCalled(n); });
  BuiltinHandler native = nativeBuiltin(n);
  if (!native) {
    enterImageBuiltin(n);
    return;
  }
  if (!w.settings.countTime) {
    native();
    return;
  }
  // Also when the built-in raises: the time until then was spent in it.
  struct Clock {
    BuiltinUse& use;
    uint64_t start = nowNanoseconds();
    ~Clock() { use.nanoseconds += nowNanoseconds() - start; }
  } clock{use};
  // chargeTime's mark is not moved here, so this time also falls to the current line, and the two
  // figures overlap.
  native();
}

void watchError(WatchErrorStage stage, ErrorCode code) {
  Watch& w = state();
  uint32_t line = w.line;
  // Ip is at the handler by now, while w.line still names the line watched last.
  if (stage == WatchErrorStage::handled) line = lineAtIp();
  const uint32_t depth = static_cast<uint32_t>(w.stack.size());
  tell([&](WatchObserver& o) { o.error(stage, code, line, depth); });
}

void watchEventDelivered(std::string_view name, int32_t window, int32_t x, int32_t y) {
  tell([&](WatchObserver& o) { o.eventDelivered(name, window, x, y); });
}

void watchKeyTaken(uint32_t key) {
  tell([&](WatchObserver& o) { o.keyTaken(key); });
}

void watchProgramStarting() {
  Watch& w = state();
  // The old line and node are indexes into the old image's tables, so what is pending must be
  // booked before forgetImage and the position reset after it.
  creditInstructions();
  chargeTime();
  watchTables().forgetImage();
  w.stack.clear();
  w.line = kNoWatchedLine;
  w.node = 0;
  w.lineFp = 0;
}

uint32_t watchCurrentLine() { return state().line; }
const std::vector<WatchFrame>& watchStack() { return state().stack; }
uint64_t watchInstructionTotal() {
  // Takes in what completed since the last watched instruction, so the total is current whenever
  // it is read.
  creditInstructions();
  return state().total;
}
const std::vector<BuiltinUse>& watchBuiltinUse() { return state().builtins; }

}  // namespace korvel

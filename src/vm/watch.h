// Watching a running program: which line runs, calls and returns, built-in calls, errors and the
// events the program is handed, for the line trace, the profiler and the debugger. Watching is
// chosen once, before the program starts: the dispatch loops then run their watched form, which
// calls watchInstruction before every instruction, and the few places where calls, returns,
// built-ins, errors and events happen call their watch function behind one test of watchActive.
// Off, nothing of this runs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/errors.h"
#include "vm/line_map.h"

namespace korvel {

// True while anything watches; set before the program starts and never cleared.
extern bool watchActive;

// What an error did, as the trace reports it.
enum class WatchErrorStage {
  raised,      // a run-time error is being raised, at the instruction that raised it
  handled,     // a protected block trapped it; Ip is at its handler
  notTrapped,  // raised only if trapped, and nothing trapped it: the raiser goes on
  uncaught,    // nothing trapped it: the program ends
};

// One activation that the watch has seen entered.
struct WatchFrame {
  VmAddr fp;
  uint32_t routine;  // into watchTables().routines
  uint32_t node;     // into watchTables().stacks
};

// The watchers: the line trace, the profiler's report and the debugger. Each is told what it asked
// for; the watch keeps the positions, the call stack and the counts they read.
class WatchObserver {
 public:
  virtual ~WatchObserver() = default;
  // A line begins to run: another line than the previous instruction's, or the same line in
  // another frame. `depth` counts the frames the watch has seen entered (1 in the main program).
  virtual void lineEntered(uint32_t /*line*/, uint32_t /*depth*/) {}
  // A frame has been built and its routine is current, Ip at its first instruction.
  virtual void routineEntered(uint32_t /*routine*/, uint32_t /*depth*/, uint32_t /*callerLine*/) {}
  // The current frame is about to be popped.
  virtual void routineLeaving(uint32_t /*routine*/, uint32_t /*depth*/) {}
  // Built-in n is about to run, its operands at Ip.
  virtual void builtinCalled(uint32_t /*n*/) {}
  virtual void error(WatchErrorStage /*stage*/, ErrorCode /*code*/, uint32_t /*line*/, uint32_t /*depth*/) {}
  virtual void eventDelivered(std::string_view /*name*/, int32_t /*window*/, int32_t /*x*/, int32_t /*y*/) {}
  virtual void keyTaken(uint32_t /*key*/) {}
  // The process ends: the last chance to write anything.
  virtual void finished() {}
};

struct WatchSettings {
  bool countTime = false;  // the profiler's clock at line changes and around built-ins
};

// Starts watching with these observers; called once, before the program starts.
void startWatching(std::vector<std::unique_ptr<WatchObserver>> observers, const WatchSettings& settings);

// The watched loops call this before every instruction, with Ip and InstructionCount in the
// machine record.
void watchInstruction();

// The places where things happen call these, each behind a test of watchActive.
void watchRoutineEntered();
void watchRoutineLeaving();
void watchBuiltinCall(uint32_t n);  // runs built-in n itself, as callBuiltin would
void watchError(WatchErrorStage stage, ErrorCode code);
void watchEventDelivered(std::string_view name, int32_t window, int32_t x, int32_t y);
void watchKeyTaken(uint32_t key);
// A new image is about to start (the first, or one a chain brought): routine numbers change.
void watchProgramStarting();

// What the observers read.
uint32_t watchCurrentLine();  // the line slot of the instruction that runs (or ran last)
const std::vector<WatchFrame>& watchStack();
uint64_t watchInstructionTotal();  // the instructions counted so far, as InstructionCount counts them

// Per built-in number: calls and the time spent in native handlers.
struct BuiltinUse {
  uint64_t calls = 0;
  uint64_t nanoseconds = 0;
};
const std::vector<BuiltinUse>& watchBuiltinUse();

}  // namespace korvel

// The handshake between the program and the window system: when the window system may run B-code
// again, and how it does. Every caller that runs the program from inside an event, or waits in a
// message loop of its own, goes through here; nothing outside vm/ writes the interpreter's marks.
//
// The marks (machine.h): windowsReady lets the dispatch loop's poll hand over to the window
// system; inSlice is set while a slice runs; nativeWaitActive while a built-in waits in its own
// message loop, when no slice may run; nestedRunDone ends a nested run.
//
// The program runs from inside an event in two ways only. A slice (RunSlice): up to the next
// multiple of 3200 instructions, with polling suspended, while the window system tracks a scroll
// bar in its own loop. A nested run (RunNested): a print job, whose statements run on the printer
// page until FREE of the printer window ends it. Besides, a window routine (built-in 445 or 499)
// is entered from one built-in and ends with window method 99 in another, so its suspension of
// polling spans the two.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vm/machine.h"

namespace korvel {

inline bool windowsReady() { return vm.windowsReady != 0; }
inline bool insideSlice() { return vm.inSlice != 0; }
inline bool nativeWaitRunning() { return vm.nativeWaitActive != 0; }
inline bool nestedRunDone() { return vm.nestedRunDone != 0; }

// The polling-flag save stack: windowsReady is saved here while the program runs inside an event.
// Values beyond 1000 are dropped; popping the empty stack gives 0.
inline constexpr size_t kPollingStackLimit = 1000;
void pushPollingFlag(int32_t value);
int32_t popPollingFlag();

// Saves windowsReady and clears it, so that the program does not poll from inside the event that
// runs it; resumePolling takes it back from the stack. For a suspension that spans built-ins (a
// window routine); within one function PollingSuspended does both.
void suspendPolling();
void resumePolling();

class PollingSuspended {
 public:
  PollingSuspended() { suspendPolling(); }
  ~PollingSuspended() { resumePolling(); }
  PollingSuspended(const PollingSuspended&) = delete;
  PollingSuspended& operator=(const PollingSuspended&) = delete;
};

// A slice of the program from inside an event (a scroll bar dragged, of a window or of a control):
// nothing before the program has started; otherwise RunSlice with polling suspended. Returns
// RunSlice's count of slices.
uint32_t runEventSlice();

// A nested run (a print job): windowsReady is saved for method 99 to take back, nestedRunDone is
// cleared and the program runs until endNestedRun (FREE of the printer window, another built-in)
// sets it; polling goes on during the run. Its end lies in another built-in, so it is no scope.
int32_t runNestedJob();
void endNestedRun();

// The mark of a native wait (a pause, a child process): set while the wait runs and restored to
// its previous value however the wait ends, so that the window layer knows not to run B-code.
class NativeWaitScope {
 public:
  NativeWaitScope() : saved_(vm.nativeWaitActive) { vm.nativeWaitActive = 1; }
  ~NativeWaitScope() { vm.nativeWaitActive = saved_; }
  NativeWaitScope(const NativeWaitScope&) = delete;
  NativeWaitScope& operator=(const NativeWaitScope&) = delete;

 private:
  int32_t saved_;
};

}  // namespace korvel

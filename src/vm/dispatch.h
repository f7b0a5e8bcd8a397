// The dispatch loops: run the decoded form of the routine (vm/decoded_form.h) slot by slot, count,
// and every vm.pollInterval instructions hand over to the window system.
#pragma once

#include <array>
#include <cstdint>

namespace korvel {

using InstructionHandler = void (*)();

// Indexed by opcode byte; bytes that are no instruction stop with "illegal op".
extern const std::array<InstructionHandler, 256> InstructionTable;

// The main loop; never returns (the program ends through EndProgram or a fatal error).
[[noreturn]] void RunMain();

// Runs until vm.nestedRunDone is set before an instruction, and returns it.
int32_t RunNested();

// Runs up to the next multiple of 3200 instructions (at least one) unless a native wait is
// active; returns vm.instructionCount / 3200.
uint32_t RunSlice();

// Calls built-in n with its operands at Ip: the native handler, else the image's definition.
void callBuiltin(uint32_t n);

// The window system's message step, run at every poll, and the serial-port service, which the
// run-time's wiring installs; none runs before then. The message step may skip a drain that follows the
// last one too closely, unless `force` asks for everything pending now (a native wait, built-in
// 452 turning polling back on).
using MessageStep = void (*)(bool force);
using PollStep = void (*)();
void setMessageStep(MessageStep step);
void setSerialService(PollStep step);
void ProcessMessages(bool force = false);

// True while the dispatch loop's own poll lets the window system deliver events: no instruction
// or built-in is half done, so an event handler may enter a routine of the image, which runs
// when the poll returns.
bool betweenInstructions();

// Recomputes when the next poll falls after vm.instructionCount or vm.pollInterval changed.
void schedulePoll();

// A bound on a run, for a process that runs programs it does not know to end (the fuzz targets):
// when vm.instructionCount reaches `count`, the loop calls `spent` before anything else it would do
// at that instruction, also while polling is suppressed or the program has made its poll
// interval long; `spent` must not return (it throws back to whoever started the run). Polls keep
// falling on the multiples of vm.pollInterval. A `count` of 0 sets no bound.
using LimitSpent = void (*)();
void setInstructionLimit(uint32_t count, LimitSpent spent);

// Registers built-ins 452 and 454.
void registerDispatchBuiltins();

}  // namespace korvel

// Starting the interpreter on a prepared image and ending the program.
#pragma once

#include <cstdint>

namespace korvel {

// Set once the first frame exists; the toolkit's error reporter logs only from then on.
extern bool InterpreterStarted;

// Registers every native built-in of the interpreter core; called once before the first image is
// prepared, so that the duplicate check sees the whole table.
void registerCoreBuiltins();

// Resets the registers, builds the first frames from the main entry's templates and runs the main
// loop. Never returns.
[[noreturn]] void startInterpreter();

using EndHook = void (*)(int32_t code);

// The orderly end of the program: the layers that hold resources (sound, windows) run their
// end hooks, then the process ends with exit code 0.
[[noreturn]] void EndProgram(int32_t code);
void setEndHook(EndHook hook);

}  // namespace korvel

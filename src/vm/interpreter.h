// Starting the interpreter on a prepared image and ending the program.
#pragma once

#include <cstdint>


namespace korvel {

// Set once the first frame exists; the toolkit's error reporter logs only from then on.
extern bool InterpreterStarted;

// Registers every native built-in of the interpreter core and installs the handler that names the
// running instruction or built-in in the fatal errors of bad values; called once before the first
// image is prepared, so that the duplicate check sees the whole table.
void registerCoreBuiltins();

// Thrown by restartWithImage to leave the running loops; start-up catches it, prepares the new
// image and starts the interpreter again on the same stack.
struct ChainRestart {};

// Makes the image in `block` (from allocateImageBlock) current: pops every frame, frees the old
// image and restarts at start-up's restart point. The argument block is the caller's to set first.
[[noreturn]] void restartWithImage(uint8_t* block, uint32_t length);

// Forgets the FOR/NEXT loop cache, whose positions belong to the image it was filled in.
void resetForCache();

// Resets the registers and builds the first frames from the main entry's templates, leaving Ip
// at the main program's first instruction.
void enterMainProgram();

// enterMainProgram, then the main loop. Never returns.
[[noreturn]] void startInterpreter();

using EndHook = void (*)(int32_t code);

// The orderly end of the program: the layers that hold resources (sound, windows) run their
// end hooks, then the process ends with exit code 0.
[[noreturn]] void EndProgram(int32_t code);
void setEndHook(EndHook hook);

}  // namespace korvel

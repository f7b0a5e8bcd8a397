// Starting the interpreter on a prepared image and ending the program.
#pragma once

#include <cstdint>

namespace korvel {

// Set once the first frame exists; the toolkit's error reporter logs only from then on.
extern bool InterpreterStarted;

// Registers every native built-in of the interpreter core; called once before the first image is
// prepared, so that the duplicate check sees the whole table.
void registerCoreBuiltins();

// Makes the loaded image a program the interpreter can start: the stack (allocated once for the
// process), the image's checks (prepareImage), and the check that the image defines no built-in
// the interpreter has natively, except the four that hand over to the image's definition; such
// an image stops with "DUP n" and exit code 1. Runs again for every image a chain brings.
void prepareProgram();

// Thrown by restartWithImage to leave the running loops; start-up catches it, prepares the new
// image and starts the interpreter again on the same stack.
struct ChainRestart {};

// Makes the image in `block` (from allocateImageBlock) current: pops every frame, frees the old
// image and restarts at start-up's restart point. The argument block is the caller's to set first.
[[noreturn]] void restartWithImage(uint8_t* block, uint32_t length);

// Forgets the FOR/NEXT loop cache, whose positions belong to the image it was filled in.
void resetForCache();

// Resets the registers and builds the first frames from the main entry's templates, leaving Ip
// at the main program's first instruction. The layers above that keep state of one program run
// (the event queue, the random generator) start it afresh in the start hook, which runs once the
// registers are reset and before the first frame is built.
void enterMainProgram();
using StartHook = void (*)();
void setStartHook(StartHook hook);

// enterMainProgram, then the main loop. Never returns.
[[noreturn]] void startInterpreter();

using EndHook = void (*)(int32_t code);

// The orderly end of the program: the layers that hold resources (sound, windows) run their
// end hooks, then the process ends with exit code 0.
[[noreturn]] void EndProgram(int32_t code);
void setEndHook(EndHook hook);

}  // namespace korvel

// Routine activations on the interpreter stack: building a frame from the template at a routine's
// entry, binding the caller's operands, popping frames, GOSUB inside a frame, and the mapping of
// channel numbers between program units.
#pragma once

#include <cstdint>

#include "values/arena.h"

namespace korvel {

// Builds the frame (and any shared areas before it) from the template at vm.entryCursor for
// routine vm.calleeIndex, binding the operands that follow at Ip, and makes the routine current.
void EnterRoutine();

// Releases the current frame (and the shared areas it was built on) and resumes its caller.
// Leaves Fp at 0 when the outermost frame is popped.
void PopFrame();

// PopFrame for a frame that owns nothing, holds no exception message and returns to a routine's
// frame, with every check of PopFrame made first; false, with nothing changed, for PopFrame to
// release, end the program, unlink a shared area or raise its error.
bool returnQuickly();

// Releases a frame that an error interrupted while it was being built.
void AbandonFrameBuild();

// Enters the image's own definition of built-in n as a routine call, its operands following at
// Ip; fatal "unimplemented bif" when the image has none.
void enterImageBuiltin(uint32_t n);

// After a frame is popped: once Fp lies above EnvLimit the library asked to be called back, so
// built-in 103 of the image runs before execution goes on.
void environmentCheck();

struct ChannelResolution {
  int32_t number;
  VmAddr owner;
};

// The channel that `channel` names in the context of `frame` (0 for none): channel parameters of
// the frame, then of the unit frame, then the routine's shared channels; else the number itself
// in the unit frame.
ChannelResolution ChannelLookup(int32_t channel, VmAddr frame);

void gosub(int32_t displacement);
void gosubReturn();
void enterHandlerBlock(int32_t displacement);
void leaveHandlerBlock();
// Drops the current handler block's GOSUBs and restores the saved count without returning.
void dropHandlerBlock();

// Registers the frame built-ins (94, 100, 101, 102, 405).
void registerFrameBuiltins();

}  // namespace korvel

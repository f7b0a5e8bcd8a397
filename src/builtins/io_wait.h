// The wait of the pipe and socket built-ins for a partner, for data or for room to write: short
// blocking steps on the descriptor with the window system's message step in between, so that
// the windows stay live. There is no time-out; the wait ends when the descriptor is ready.
#pragma once

#include "platform/descriptor_poll.h"

namespace korvel {

// The caller holds a NativeWaitScope for as long as it waits.
void waitUntilReady(int fd, ReadinessKind kind);

}  // namespace korvel

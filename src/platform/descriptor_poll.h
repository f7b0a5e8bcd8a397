// Waiting a short while for one descriptor to become ready, so that callers can alternate between
// waiting and keeping the windows live.
#pragma once

namespace korvel {

enum class ReadinessKind { readable, writable };

// Blocks for at most `milliseconds` until fd is ready for `kind` (or has an error or hang-up
// pending, which the next operation on it reports). False when the time ran out.
bool pollDescriptor(int fd, ReadinessKind kind, int milliseconds);

}  // namespace korvel

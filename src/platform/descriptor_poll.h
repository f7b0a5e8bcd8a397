// Waiting a short while for one descriptor to become ready, so that callers can alternate between
// waiting and keeping the windows live.
#pragma once

#include <string>

namespace korvel {

enum class ReadinessKind { readable, writable };

// Blocks for at most `milliseconds` until fd is ready for `kind` (or has an error or hang-up
// pending, which the next operation on it reports). False when the time ran out.
bool pollDescriptor(int fd, ReadinessKind kind, int milliseconds);

// Reads what `fd` holds now, without waiting, and appends it to `into`: `nothing` when it holds
// nothing yet, `ended` at its end or when it cannot be read.
enum class ReadOutcome { data, nothing, ended };
ReadOutcome readWithoutWaiting(int fd, std::string& into);

}  // namespace korvel

// The profile of a run (KORVEL_PROFILE=FILE), written when the process ends: FILE holds tables of
// the routines, the lines and the built-ins with their instructions, calls and time, most first;
// FILE.folded and FILE.time.folded hold the call paths as folded stacks ("main;sub;inner 1234"),
// weighted by instructions and by microseconds, which flame-graph tools read.
#pragma once

#include <memory>
#include <string>

#include "vm/watch.h"

namespace korvel {

// The profiler, whose report goes to `path` (absolute: the program may change its directory). The
// files are created now, so that a path that cannot be written is told before the program runs:
// nullptr then, with the reason in `error`.
std::unique_ptr<WatchObserver> makeProfiler(const std::string& path, std::string& error);

}  // namespace korvel

// A small debugger on the line tables (KORVEL_DEBUG, kbc debug): the program starts stopped and a
// client drives it with one-line commands over a DebugConnection. It stops only where a line
// begins, so break points and steps are lines, named as the line tables name them
// ("count:20"). docs/debugging.md gives the protocol.
#pragma once

#include <memory>

#include "platform/debug_connection.h"
#include "vm/watch.h"

namespace korvel {

// The exit status when the client ends the program with `quit`: as if the person had
// interrupted it.
inline constexpr int kDebuggerQuitExitCode = 130;

std::unique_ptr<WatchObserver> makeDebugger(std::unique_ptr<DebugConnection> connection);

}  // namespace korvel

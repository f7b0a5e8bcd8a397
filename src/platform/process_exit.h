// Ending the process. Every exit of the run-time passes here so that the toolkit can tear down its
// windows first once it exists.
#pragma once

namespace korvel {

using ExitHook = void (*)();

[[noreturn]] void exitProcess(int code);

// Runs before the process ends; nullptr for none.
void setExitHook(ExitHook hook);

}  // namespace korvel

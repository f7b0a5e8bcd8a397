// Ending the process. Every exit of the run-time passes here so that the toolkit can tear down its
// windows first once it exists.
#pragma once

namespace korvel {

using ExitHook = void (*)();

[[noreturn]] void exitProcess(int code);

// Runs before the process ends; nullptr for none.
void setExitHook(ExitHook hook);

// Runs before the exit hook, once, however the process ends: for what would outlive the process
// on the host (files of its own to remove). Adding one twice adds it once.
void addExitCleanup(ExitHook cleanup);

}  // namespace korvel

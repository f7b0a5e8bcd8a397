// Ending the process. Every exit of the run-time passes here so that the toolkit can tear down its
// windows first once it exists.
#pragma once

namespace korvel {

// The exit code of every fatal error. Not 0, which would report the failure as success, nor 1
// (the built-in check and a failed start) or 44 (after a command), nor a code a shell gives a
// signal: 70, the conventional code of an internal software error.
inline constexpr int kFatalErrorExitCode = 70;

using ExitHook = void (*)();

[[noreturn]] void exitProcess(int code);

// Runs before the process ends; nullptr for none.
void setExitHook(ExitHook hook);

}  // namespace korvel

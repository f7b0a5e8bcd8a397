// Ending the process. Every end of the run-time passes here, however it ends (the program's end,
// a fatal error, the window system's quit), except the one that must end at once without any
// clean-up (a command that is none, built-in 356): first what the program leaves behind is written
// while its windows are still whole, then the toolkit tears its windows down.
#pragma once

#include <string>

namespace korvel {

// The exit code of every fatal error. Not 0, which would report the failure as success, nor 1
// (the built-in check and a failed start) or 44 (after a command), nor a code a shell gives a
// signal: 70, the conventional code of an internal software error.
inline constexpr int kFatalErrorExitCode = 70;

// The exit code of an end that would have been 0 but lost some of the program's output on the way:
// a file written at the end that could not be written (EX_IOERR of sysexits.h).
inline constexpr int kLostOutputExitCode = 74;

// The exit code of a run that an event script (KORVEL_EVENTS) ended because one of its actions
// could not be done or one of its expectations failed: 65, the conventional code of wrong input
// data. A script that cannot be read at all ends the start with 1, before anything runs.
inline constexpr int kEventScriptFailedExitCode = 65;

using ExitHook = void (*)();

[[noreturn]] void exitProcess(int code);

// Runs first when the process ends, once: the program's final output (the window snapshots);
// nullptr for none.
void setFinalOutputHook(ExitHook hook);

// Runs the final output now unless it has run: for the program's own end, which closes its
// windows before the process ends. The end itself then does not run it again.
void writeFinalOutput();

// Output that failed where no error can reach the program any more (the end's snapshots, a journal
// closed by the end): writes `what` as one line on standard error, and an exit code of 0 then
// becomes kLostOutputExitCode, so that the failure does not end as a success.
void reportLostOutput(const std::string& what);

// Runs after the final output, once, before the process ends: the toolkit's teardown; nullptr for
// none.
void setExitHook(ExitHook hook);

// Runs before the exit hook, once, however the process ends: for what would outlive the process
// on the host (files of its own to remove). Adding one twice adds it once.
void addExitCleanup(ExitHook cleanup);

// A seam for a process that runs one program after another and must outlive each (the fuzz
// targets): when set, every end of the process calls it first, with the exit code, in place of
// everything else exitProcess does. It is meant to throw back to whoever started the run; should
// it return, the process ends as it would without it. nullptr removes it.
using ProcessEndInterceptor = void (*)(int code);
void setProcessEndInterceptor(ProcessEndInterceptor interceptor);

}  // namespace korvel

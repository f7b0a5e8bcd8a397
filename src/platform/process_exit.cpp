#include "platform/process_exit.h"

#include <cstdio>
#include <cstdlib>

namespace korvel {

namespace {
ExitHook finalOutputHook = nullptr;
ExitHook exitHook = nullptr;

// A failure inside a hook ends the process through exitProcess again: a hook that has run, or
// is running, is not run a second time.
void runOnce(ExitHook& slot) {
  if (ExitHook hook = slot) {
    slot = nullptr;
    hook();
  }
}
}  // namespace

void writeFinalOutput() { runOnce(finalOutputHook); }

void exitProcess(int code) {
  writeFinalOutput();
  runOnce(exitHook);
  std::fflush(nullptr);
  std::_Exit(code);
}

void setFinalOutputHook(ExitHook hook) { finalOutputHook = hook; }
void setExitHook(ExitHook hook) { exitHook = hook; }

}  // namespace korvel

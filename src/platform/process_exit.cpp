#include "platform/process_exit.h"

#include <cstdio>
#include <cstdlib>

namespace korvel {

namespace {
ExitHook exitHook = nullptr;
}

void exitProcess(int code) {
  if (ExitHook hook = exitHook) {
    exitHook = nullptr;  // a failure inside the hook must not loop back into it
    hook();
  }
  std::fflush(nullptr);
  std::_Exit(code);
}

void setExitHook(ExitHook hook) { exitHook = hook; }

}  // namespace korvel

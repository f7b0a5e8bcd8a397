#include "platform/process_exit.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace korvel {

namespace {
ExitHook exitHook = nullptr;
std::vector<ExitHook> exitCleanups;
}

void exitProcess(int code) {
  // Taken out first, so that a cleanup that ends the process itself does not start them over.
  for (ExitHook cleanup : std::exchange(exitCleanups, {})) cleanup();
  if (ExitHook hook = exitHook) {
    exitHook = nullptr;  // a failure inside the hook must not loop back into it
    hook();
  }
  std::fflush(nullptr);
  std::_Exit(code);
}

void setExitHook(ExitHook hook) { exitHook = hook; }

void addExitCleanup(ExitHook cleanup) {
  if (std::find(exitCleanups.begin(), exitCleanups.end(), cleanup) == exitCleanups.end()) exitCleanups.push_back(cleanup);
}

}  // namespace korvel

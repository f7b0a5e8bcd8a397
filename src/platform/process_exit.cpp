#include "platform/process_exit.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace korvel {

namespace {
ExitHook finalOutputHook = nullptr;
ExitHook exitHook = nullptr;
std::vector<ExitHook> exitCleanups;
bool outputLost = false;
ProcessEndInterceptor endInterceptor = nullptr;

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
  if (endInterceptor) endInterceptor(code);
  writeFinalOutput();
  // Taken out first, so that a cleanup that ends the process itself does not start them over.
  for (ExitHook cleanup : std::exchange(exitCleanups, {})) cleanup();
  runOnce(exitHook);
  std::fflush(nullptr);
  std::_Exit(code == 0 && outputLost ? kLostOutputExitCode : code);
}

void reportLostOutput(const std::string& what) {
  std::fprintf(stderr, "%s\n", what.c_str());
  outputLost = true;
}

void setFinalOutputHook(ExitHook hook) { finalOutputHook = hook; }
void setExitHook(ExitHook hook) { exitHook = hook; }
void setProcessEndInterceptor(ProcessEndInterceptor interceptor) { endInterceptor = interceptor; }

void addExitCleanup(ExitHook cleanup) {
  if (std::find(exitCleanups.begin(), exitCleanups.end(), cleanup) == exitCleanups.end())
    exitCleanups.push_back(cleanup);
}

}  // namespace korvel

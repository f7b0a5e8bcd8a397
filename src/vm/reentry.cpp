/*
 * Keeps windowsReady on one stack shared by slices, nested runs and suspensions that span
 * built-ins, so pushes and pops must pair up, innermost first.
 */
#include "vm/reentry.h"

#include <vector>

#include "vm/dispatch.h"
#include "vm/interpreter.h"

namespace korvel {

namespace {
std::vector<int32_t> pollingStack;
}  // namespace

void pushPollingFlag(int32_t value) {
  if (pollingStack.size() < kPollingStackLimit) pollingStack.push_back(value);
}

int32_t popPollingFlag() {
  if (pollingStack.empty()) return 0;
  int32_t value = pollingStack.back();
  pollingStack.pop_back();
  return value;
}

void suspendPolling() {
  pushPollingFlag(vm.windowsReady);
  vm.windowsReady = 0;
}

void resumePolling() { vm.windowsReady = popPollingFlag(); }

uint32_t runEventSlice() {
  if (!InterpreterStarted) return 0;
  PollingSuspended suspended;
  return RunSlice();
}

int32_t runNestedJob() {
  pushPollingFlag(vm.windowsReady);
  // Cleared before the run starts, as the mark that ended an earlier nested run would still be
  // set.
  vm.nestedRunDone = 0;
  return RunNested();
}

void endNestedRun() { vm.nestedRunDone = 1; }

}  // namespace korvel

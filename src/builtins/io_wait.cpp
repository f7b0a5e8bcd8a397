#include "builtins/io_wait.h"

#include "vm/dispatch.h"

namespace korvel {

namespace {
// How long one step blocks on the descriptor between two message steps.
constexpr int kWaitStepMilliseconds = 10;
}  // namespace

void waitUntilReady(int fd, ReadinessKind kind) {
  for (;;) {
    ProcessMessages();
    if (pollDescriptor(fd, kind, kWaitStepMilliseconds)) return;
  }
}

}  // namespace korvel

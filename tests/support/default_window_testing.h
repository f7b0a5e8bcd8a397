// The default window for tests that write to it: made once per process as start-up makes it (a
// test that destroys it must not end the test program), current, and shown.
#pragma once

#include "graphics/output_window.h"
#include "support/toolkit_testing.h"

namespace korvel::test {

inline WindowRecord& shownTextWindow() {
  if (windowRecord(kDefaultWindow).isFree()) {
    setExitOnDefaultWindowDestroy(false);
    createDefaultWindow(kDefaultWindow);
    drainMessages();
  }
  setCurrentWindowIndex(kDefaultWindow);
  showDefaultWindowStep();
  drainMessages();
  return windowRecord(kDefaultWindow);
}

}  // namespace korvel::test

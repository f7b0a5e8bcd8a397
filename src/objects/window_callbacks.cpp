#include "objects/window_callbacks.h"

#include "graphics/window_table.h"
#include "image/image.h"
#include "vm/frames.h"
#include "vm/interpreter.h"
#include "vm/machine.h"
#include "vm/reentry.h"

namespace korvel {

namespace {

int32_t saved = kDefaultWindow;

bool imageDefines(uint32_t routine) {
  return loader.builtinDefinitions != nullptr && builtinDefinition(routine).entryOffset != 0;
}

// A saved window that is gone (freed while the routine ran) cannot be current again: the
// default window, which always exists, takes its place.
int32_t windowToReturnTo() {
  if (saved < 0 || saved >= kWindowTableSize || windowRecord(saved).isFree()) return kDefaultWindow;
  return saved;
}

}  // namespace

int32_t savedWindow() { return saved; }
void setSavedWindow(int32_t index) { saved = index; }

bool enterWindowRoutine(int32_t index, uint32_t routine) {
  if (!InterpreterStarted || !imageDefines(routine)) return false;
  suspendPolling();
  saved = currentWindowIndex();
  setCurrentWindowIndex(index);
  enterImageBuiltin(routine);
  return true;
}

void restoreWindow(ObjectCall&) {
  WindowRecord& current = currentWindowRecord();
  if (current.kind == kPrintWindowKind && nestedRunDone()) current = WindowRecord{};
  setCurrentWindowIndex(windowToReturnTo());
  resumePolling();
}

}  // namespace korvel

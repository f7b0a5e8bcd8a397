/*
 * Formats a toolkit error's fields into the debug log; the interpreter's started flag decides both
 * whether anything is logged and what is returned.
 */
#include "platform/debug_log.h"
#include "runtime/runtime.h"
#include "vm/interpreter.h"

namespace korvel {

namespace {
// The precision of %.*s must be an int; it bounds the read, as a string_view need not end in a
// null.
int printable(std::string_view text) { return static_cast<int>(text.size()); }
}  // namespace

int32_t ToolkitErrorReporter(const ToolkitErrorMessage& m, void*) {
  if (!InterpreterStarted) return 0;
  DebugLog("A bit more about the unspecified interpreter system error:");
  DebugLog("- --- ---- ----- --- ----------- ----------- ------ -----");
  DebugLog("API name:      %.*s", printable(m.operation), m.operation.data());
  DebugLog("Category text: %.*s", printable(m.family), m.family.data());
  DebugLog("Message id:    %x", m.code);
  DebugLog("Message text:  %.*s", printable(m.text), m.text.data());
  return 1;
}

}  // namespace korvel

/*
 * Passes a fault's text to the one installed handler, else to FatalError.
 */
#include "values/value_faults.h"

#include <string>

#include "base/errors.h"

namespace korvel {

namespace {
ValueFaultHandler handler = nullptr;
}

void setValueFaultHandler(ValueFaultHandler h) { handler = h; }

void valueFault(std::string_view problem) {
  if (handler) handler(problem);
  // Also reached if a handler returns.
  FatalError("Internal error: " + std::string(problem));
}

}  // namespace korvel

// Values found wrong where they are used: a string slot that holds no string value, a cell that
// holds no array. Only a corrupt or hostile image makes them, and following one could leave the
// VM address space or corrupt the heap, so the run stops. The interpreter installs a handler that
// names what was running; without one the text stands alone.
#pragma once

#include <string_view>

namespace korvel {

// Shows the problem and ends the process; it must not return.
using ValueFaultHandler = void (*)(std::string_view problem);
void setValueFaultHandler(ValueFaultHandler handler);

// Stops with "Internal error: ...", through the handler when one is installed.
[[noreturn]] void valueFault(std::string_view problem);

}  // namespace korvel

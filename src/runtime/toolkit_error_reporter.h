// The run-time's handler of toolkit errors: once the interpreter has started, every error the
// toolkit signals is written to the debug log as a six-line report and the program goes on.
#pragma once

#include <cstdint>

#include "toolkit/toolkit_errors.h"

namespace korvel {

// 1 (handled) once InterpreterStarted is set; before that 0, which leaves the error to the toolkit.
int32_t ToolkitErrorReporter(const ToolkitErrorMessage& message, void* data);

}  // namespace korvel

// Built-in 356, run program: starts an operating-system command or program and either waits for
// it and goes on, or ends the run-time after it.
#pragma once

namespace korvel {

void registerRunProgramBuiltins();

}  // namespace korvel

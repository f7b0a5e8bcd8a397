// Built-in 408, pipes: a named two-way byte stream between two running programs. One opens the
// pipe under a name and waits for a partner, the other connects to that name; then both read and
// write until they close. The built-in never raises: failures go to the debug log, and the handle
// tells the library what happened (-1 after a failed open, connect or close, 0 after a close).
#pragma once

#include <cstdint>
#include <string_view>

#include "values/number.h"
#include "values/string_value.h"

namespace korvel {

// One call of the built-in with its operands read: the operation word (any case), the pipe's
// name, the most bytes a read takes, the data to write or the variable a read fills, and the
// handle, read and written.
void pipeOperation(std::string_view operation, std::string_view name, int32_t count, StringSlot* data,
                   NumericValue* handle);

// How many pipe ends are open.
size_t openPipeCount();

// Ends every pipe of the program, those still waiting for a partner included, and removes the
// files they hold on the host; for the end of the program, however it ends.
void closeAllPipes();

void registerPipeBuiltins();

}  // namespace korvel

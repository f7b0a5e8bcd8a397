// The information about the exception being handled: the traceback (35), the message (37), the
// last error number (38), the line (310) and the number (311).
#pragma once

#include <cstdint>

namespace korvel {

// The number built-in 311 reports: moved 100000 away from zero when the flag byte is set, which
// says that the error arose in a routine with line numbers called from the handling frame.
int32_t exceptionNumber(int32_t code, uint32_t flagByte);

void registerExceptionInfoBuiltins();

}  // namespace korvel

// Memory access for external routines (90, 245, 246), free memory (249), the constant −1 (319),
// the end of the program (114), and the numbers that are accepted and do nothing so that programs
// compiled for other platforms run unchanged (24, 92, 93, 429, 491).
#pragma once

#include <cstdint>

#include "values/arena.h"

namespace korvel {

// A raw-memory built-in's address as a VM address, checked to lie inside the VM arena with its one
// byte; raises 2001 "Subscript out of bounds." otherwise, so that a program cannot make the
// run-time touch host memory outside the address space it owns.
VmAddr checkedByteAddress(int32_t address);

// Available physical memory plus available swap in bytes, saturated to the largest 32-bit integer.
int32_t freeMemoryFigure(uint64_t availablePhysical, uint64_t availableSwap);

// Registers the date, time, system, exception-information, run-program and chain built-ins.
void registerSystemBuiltins();

}  // namespace korvel

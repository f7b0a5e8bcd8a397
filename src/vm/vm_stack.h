// The interpreter stack: one block of 200000 bytes in the VM arena, allocated once for the process
// and kept across a chain to another image.
#pragma once

#include <cstdint>

#include "values/arena.h"

namespace korvel {

inline constexpr uint32_t kVmStackSize = 200000;

// Allocates the stack on the first call ("Couldn't allocate stack." is fatal) and returns its base.
VmAddr allocateVmStack();

// The stack's base, or 0 before it exists.
VmAddr vmStackBase();

// The block that holds the stack, its guard below the base included; 0 before it exists.
VmAddr vmStackBlock();

// Zeroes the whole stack block, the guard below the base included: for a process that runs one
// program after another (the fuzz targets), so that no run reads what the one before left.
void clearVmStack();

}  // namespace korvel

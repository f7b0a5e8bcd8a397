// The native built-in routines, known by number. Each subsystem registers its handlers as one table
// of {number, name, handler}; a number nobody registered has no native handler, and a call of it
// goes to the image's own definition or stops with "unimplemented bif".
#pragma once

#include <cstdint>
#include <span>

namespace korvel {

inline constexpr uint32_t kBuiltinTableSize = 512;

// Every handler reads its own operands from the code stream and writes its results into cells.
using BuiltinHandler = void (*)();

struct BuiltinEntry {
  uint16_t number;
  const char* name;
  BuiltinHandler handler;
};

// Adds a subsystem's handlers; a number registered twice is a fault of the run-time and fatal.
void registerBuiltins(std::span<const BuiltinEntry> entries);

// The native handler of built-in n, or nullptr when there is none.
BuiltinHandler nativeBuiltin(uint32_t n);

// The registered name of built-in n, or nullptr.
const char* nativeBuiltinName(uint32_t n);

}  // namespace korvel

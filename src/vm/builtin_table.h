// The native built-in routines, known by number. Each subsystem registers its handlers as one table
// of rows {number, name, handler, operands, meaning, errors}; a number nobody registered has no
// native handler, and a call of it goes to the image's own definition or stops with "unimplemented
// bif". The rows are also the reference of the built-ins: kbc checks calls against their operand
// lists, and docs/builtins.md is generated from them.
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
  const char* operands = nullptr;  // in the notation of vm/builtin_shape.h; "" for none
  const char* meaning = nullptr;   // one line: what the built-in does
  const char* errors = "";         // the error codes it raises, "" for none
};

// The subsystem a table of built-ins belongs to, for the reference. Built-ins registered without
// one (tests' stand-ins) are left out of it.
enum class BuiltinGroup : uint8_t { unlisted, interpreter, values, library, graphics, objects, communication };

const char* builtinGroupTitle(BuiltinGroup group);

// Adds a subsystem's handlers; a number registered twice is a fault of the run-time and fatal.
void registerBuiltins(std::span<const BuiltinEntry> entries, BuiltinGroup group = BuiltinGroup::unlisted);

// The native handler of built-in n, or nullptr when there is none.
BuiltinHandler nativeBuiltin(uint32_t n);

// The registered name of built-in n, or nullptr.
const char* nativeBuiltinName(uint32_t n);

// The registered row of built-in n and its group; nullptr when n has no native handler.
const BuiltinEntry* nativeBuiltinEntry(uint32_t n);
BuiltinGroup nativeBuiltinGroup(uint32_t n);

}  // namespace korvel

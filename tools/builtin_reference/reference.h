// The reference of the native built-ins, written from the run-time's own table: docs/builtins.md
// for people, and the table kbc compiles in to check and decode calls. Both come from what the
// subsystems register, so that neither can drift from the run-time.
#pragma once

#include <cstdint>
#include <string>

#include "vm/builtin_table.h"

namespace korvel {

// Registers every native built-in, as the run-time does at start-up.
void registerEveryBuiltin();

// docs/builtins.md: every registered built-in by group, with its operands, meaning and errors.
std::string builtinReferenceMarkdown();

// A C++ source defining kbc's kNativeBuiltins (tools/kbc/native_builtins.h).
std::string kbcBuiltinTableSource();

// The faults of one row, one per line: a missing name, operand list, meaning or group, or an
// operand list that does not parse; empty when the row is sound.
std::string builtinRowFaults(uint32_t n, const BuiltinEntry& entry, BuiltinGroup group);

// Every fault of the registered rows (a missing or malformed operand list, a missing meaning or
// group), one per line; empty when the table is sound.
std::string builtinTableFaults();

}  // namespace korvel

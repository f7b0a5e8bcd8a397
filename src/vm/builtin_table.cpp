/*
 * Keeps built-ins in an array indexed by their number; lookups give null for a number out of range
 * or not registered.
 */
#include "vm/builtin_table.h"

#include <string>

#include "vm/errors.h"

namespace korvel {

namespace {
BuiltinEntry table[kBuiltinTableSize] = {};
}

void registerBuiltins(std::span<const BuiltinEntry> entries) {
  for (const BuiltinEntry& e : entries) {
    // The range test comes first to guard the index; a non-null handler marks a number as taken.
    if (e.number >= kBuiltinTableSize || table[e.number].handler) {
      FatalError("Internal error: built-in " + std::to_string(e.number) + " registered twice");
    }
    table[e.number] = e;
  }
}

BuiltinHandler nativeBuiltin(uint32_t n) { return n < kBuiltinTableSize ? table[n].handler : nullptr; }

const char* nativeBuiltinName(uint32_t n) { return n < kBuiltinTableSize ? table[n].name : nullptr; }

}  // namespace korvel

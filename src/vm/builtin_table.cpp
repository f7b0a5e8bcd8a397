/*
 * Keeps the native built-ins in two arrays indexed by built-in number, one for the registered rows
 * and one for their groups, filled by registerBuiltins and read through bounds-checked lookups.
 */
#include "vm/builtin_table.h"

#include <string>

#include "base/errors.h"

namespace korvel {

namespace {
BuiltinEntry table[kBuiltinTableSize] = {};
BuiltinGroup groups[kBuiltinTableSize] = {};
}  // namespace

const char* builtinGroupTitle(BuiltinGroup group) {
  switch (group) {
    case BuiltinGroup::unlisted: return "Unlisted";
    case BuiltinGroup::interpreter: return "Interpreter core";
    case BuiltinGroup::values: return "Values: length, search and scanning";
    case BuiltinGroup::library: return "Built-in library";
    case BuiltinGroup::graphics: return "Windows, text and graphics";
    case BuiltinGroup::objects: return "GUI objects and events";
    case BuiltinGroup::communication: return "Communications";
  }
  return "Unlisted";
}

void registerBuiltins(std::span<const BuiltinEntry> entries, BuiltinGroup group) {
  for (const BuiltinEntry& e : entries) {
    // A non-null handler marks a number as taken, so this test must precede the writes below.
    // Numbers 0 to 511 fit; 512 ends in the same fatal error as a duplicate.
    if (e.number >= kBuiltinTableSize || table[e.number].handler) {
      FatalError("Internal error: built-in " + std::to_string(e.number) + " registered twice");
    }
    table[e.number] = e;
    groups[e.number] = group;
  }
}

BuiltinHandler nativeBuiltin(uint32_t n) { return n < kBuiltinTableSize ? table[n].handler : nullptr; }

const char* nativeBuiltinName(uint32_t n) { return n < kBuiltinTableSize ? table[n].name : nullptr; }

const BuiltinEntry* nativeBuiltinEntry(uint32_t n) {
  // An empty row still has an address, so the handler is tested too; otherwise callers would get a
  // row of nulls.
  return n < kBuiltinTableSize && table[n].handler ? &table[n] : nullptr;
}

BuiltinGroup nativeBuiltinGroup(uint32_t n) { return n < kBuiltinTableSize ? groups[n] : BuiltinGroup::unlisted; }

}  // namespace korvel

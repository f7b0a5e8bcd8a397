// The native built-ins of the run-time as kbc knows them: number, name and operand list. The table
// is not written by hand: the build generates it from the run-time's own registry
// (tools/builtin_reference), so that kbc checks and decodes calls exactly as the run-time reads them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "source.h"
#include "vm/builtin_shape.h"

namespace korvel::kbc {

struct NativeBuiltin {
  uint16_t number;
  const char* name;
  const char* operands;  // in the notation of vm/builtin_shape.h
};

extern const NativeBuiltin kNativeBuiltins[];
extern const size_t kNativeBuiltinCount;

// The run-time's built-in `number`, or nullptr when it has no native handler.
const NativeBuiltin* findNativeBuiltin(uint32_t number);

// The operand list of a native built-in, parsed; the generator has checked that every list parses.
BuiltinShape nativeShape(const NativeBuiltin& builtin);

// The descriptor table each operand of the shape indexes, in order.
std::vector<TableKind> shapeTables(const BuiltinShape& shape);

// "built-in 27 (scale by power of two)", for messages.
std::string describeBuiltin(const NativeBuiltin& builtin);

}  // namespace korvel::kbc

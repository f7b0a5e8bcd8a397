// The fatal errors of operands that fail their checks. A corrupt or hostile image can hand an
// instruction or a built-in an operand that selects no descriptor, or a cell that holds no value of
// the kind it reads; the run stops with a message that names what was running and which operand.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace korvel {

// The raw descriptor tables, in the order of DecodedTables.
enum DescriptorTableKind : uint32_t { kNumericTable, kStringTable, kNumericArrayTable, kStringArrayTable };

// "instruction StrAssignOp", "built-in 95 (keyed-table store)", or "the program's start" while
// start-up binds the first frames.
std::string executingName();

// Stops with "Internal error: WHO: the KIND operand at offset O of routine R (descriptor I)
// PROBLEM", where `at` is the operand's first byte in the current routine and I the descriptor
// index it encodes; PROBLEM is a predicate ("holds no string value").
[[noreturn]] void badOperand(DescriptorTableKind which, const uint8_t* at, std::string_view problem);

// Stops with "Internal error: WHO: PROBLEM", for a value found wrong where no operand is at hand
// (a slot of an array element, a value reached through another).
[[noreturn]] void badValue(std::string_view problem);

}  // namespace korvel

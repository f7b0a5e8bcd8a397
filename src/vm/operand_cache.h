// Decoded operand descriptors. Every operand costs a descriptor fetch and a test of its mode
// before the cell's address is known; as the descriptor tables never change while an image runs,
// each routine gets, the first time it becomes current, a table per descriptor table that says
// for each operand byte which machine register the cell is taken from and what is added to it.
// An entry is filled the first time its byte is read through the full decoding path
// (operands.cpp), so the full path keeps raising every error of a corrupt descriptor, at the same
// place, and the entries that need it (the extended index, codes that are no mode) stay on it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "image/image.h"

namespace korvel {

enum class DecodedKind : uint16_t {
  undecoded,  // not read yet, or one for the full path: the extended index, no mode at all
  direct,     // the cell is at base register + displacement
  indirect,   // the word at base register + displacement holds the cell's address
};

struct DecodedOperand {
  DecodedKind kind;
  uint16_t base;          // offset in the machine record of the base register (machine.h)
  uint32_t displacement;  // added to the base register's value, modulo 2^32
};
static_assert(sizeof(DecodedOperand) == 8);

// One entry per operand byte for each of the four descriptor tables, in table order, and the
// number of descriptors each table holds. The image gives no table lengths: a table runs from its
// section word to the next section that starts after it, or to the end of the body, so an operand
// that selects an entry at or past that count names bytes of another section (or none) and is
// refused where it is decoded, once per operand byte.
inline constexpr uint32_t kDescriptorTableCount = 4;
inline constexpr uint32_t kDecodedEntries = 256;
struct DecodedTables {
  DecodedOperand table[kDescriptorTableCount][kDecodedEntries];
  uint32_t entries[kDescriptorTableCount];
};

// The number of descriptors in each of routine `r`'s four tables (above).
void descriptorTableEntries(const RoutineRecord& r, uint32_t (&entries)[kDescriptorTableCount]);

namespace detail {
// The decoded tables of the routines that have run in the current image, by routine index.
// Bounded by the image: at most one DecodedTables (8 KiB) per routine.
struct OperandCache {
  uint32_t generation = 0;  // the image they were decoded from (LoaderState::generation)
  std::vector<std::unique_ptr<DecodedTables>> tables;
};
extern OperandCache operandCache;
DecodedTables* makeDecodedTables(uint32_t routine);
}  // namespace detail

// The decoded tables of routine `routine` of the current image. A new image (a chain, a test's
// image) has a new generation, which drops every table decoded from the one before.
inline DecodedTables* decodedTables(uint32_t routine) {
  const detail::OperandCache& c = detail::operandCache;
  if (c.generation == loader.generation && routine < c.tables.size() && c.tables[routine]) {
    return c.tables[routine].get();
  }
  return detail::makeDecodedTables(routine);
}

// Forgets what was decoded for routine `routine`'s operand bytes, after its body was written: the
// bytes are decoded again, through the full path, the next time they are read. The tables stay
// where they are, as the machine record may point at them.
void forgetDecodedOperands(uint32_t routine);

// Brings vm.codeLow and vm.codeSize up to date with the current image: the span from the first
// routine body to the end of the last. Operands whose cell lies there write the program's own
// code, which the decoded forms must hear of (decoded_form.h), so they take the full path.
void updateCodeSpan();

// True when the 8-byte cell at `cell` overlaps the span.
inline bool cellInCode(VmAddr cell, const uint32_t codeLow, const uint32_t codeSize) {
  return cell - codeLow < codeSize;
}

// Fills `entry` from the raw descriptor `d` when the cell can be found without the full path:
// the plain and indirect modes. Leaves it undecoded for the extended index and for a code that is
// no mode.
void decodeOperand(const uint8_t* d, DecodedOperand& entry);

}  // namespace korvel

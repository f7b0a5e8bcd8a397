#include "toolkit/raster_operation.h"

namespace korvel {

namespace {
constexpr Colour kColourBits = 0x00FFFFFF;

uint32_t functionOf(uint32_t rasterOperation) { return (rasterOperation >> 16) & 0xFF; }

// The truth table with the pattern bit 0: bit S·2 + D.
uint32_t sourceDestinationTable(uint32_t rasterOperation) { return functionOf(rasterOperation) & 0xF; }
}  // namespace

bool ignoresPattern(uint32_t rasterOperation) {
  const uint32_t f = functionOf(rasterOperation);
  return (f >> 4) == (f & 0xF);
}

bool readsSource(uint32_t rasterOperation) {
  const uint32_t table = sourceDestinationTable(rasterOperation);
  // With the source bit 0 the table's bits 0 and 1 apply, with 1 its bits 2 and 3.
  return (table & 0x3) != (table >> 2);
}

Colour applyRasterOperation(uint32_t rasterOperation, Colour source, Colour destination) {
  const uint32_t table = sourceDestinationTable(rasterOperation);
  const Colour s = source;
  const Colour d = destination;
  Colour result = 0;
  if (table & 0x1) result |= ~s & ~d;
  if (table & 0x2) result |= ~s & d;
  if (table & 0x4) result |= s & ~d;
  if (table & 0x8) result |= s & d;
  return result & kColourBits;
}

}  // namespace korvel

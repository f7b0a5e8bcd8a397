#include "vm/operand_cache.h"

#include <algorithm>
#include <cstddef>

#include "vm/machine.h"
#include "vm/operand_modes.h"

namespace korvel {

namespace detail {
OperandCache operandCache;

DecodedTables* makeDecodedTables(uint32_t routine) {
  OperandCache& c = operandCache;
  if (c.generation != loader.generation) {
    c.tables.clear();
    c.generation = loader.generation;
  }
  size_t needed = std::max<size_t>(loader.routineCount, size_t{routine} + 1);
  if (c.tables.size() < needed) c.tables.resize(needed);
  updateCodeSpan();
  // Value-initialised: every entry undecoded.
  c.tables[routine] = std::make_unique<DecodedTables>();
  descriptorTableEntries(routineRecord(routine), c.tables[routine]->entries);
  return c.tables[routine].get();
}
}  // namespace detail

void forgetDecodedOperands(uint32_t routine) {
  detail::OperandCache& c = detail::operandCache;
  if (c.generation != loader.generation || routine >= c.tables.size() || !c.tables[routine]) return;
  DecodedTables& t = *c.tables[routine];
  for (auto& table : t.table) {
    for (DecodedOperand& e : table) e = DecodedOperand{};
  }
}

void updateCodeSpan() {
  static uint32_t generation = 0;
  if (generation == loader.generation && vm.codeSize != 0) return;
  generation = loader.generation;
  uint64_t low = UINT32_MAX;
  uint64_t high = 0;
  for (uint32_t i = 0; i < loader.routineCount; i++) {
    const RoutineRecord& r = routineRecord(i);
    low = std::min<uint64_t>(low, r.base);
    high = std::max<uint64_t>(high, uint64_t{r.base} + r.length);
  }
  if (high <= low) low = high = 8;  // no code: a span no cell reaches
  vm.codeLow = static_cast<VmAddr>(low - 7);
  vm.codeSize = static_cast<uint32_t>(high - (low - 7));
}

void descriptorTableEntries(const RoutineRecord& r, uint32_t (&entries)[kDescriptorTableCount]) {
  const uint8_t* body = vmPtr(r.base);
  uint32_t starts[kCodeSectionWords];
  for (uint32_t k = 0; k < kCodeSectionWords; k++) starts[k] = readLe16(body + 2 * k);
  for (uint32_t t = 0; t < kDescriptorTableCount; t++) {
    entries[t] = 0;
    const uint32_t start = starts[t];
    if (start == 0) continue;  // an empty table
    uint32_t end = r.length;
    for (uint32_t s : starts) {
      if (s > start && s < end) end = s;
    }
    entries[t] = (end - start) / kOperandDescriptorSize;
  }
}

namespace {

constexpr uint16_t registerAt(size_t offset) { return static_cast<uint16_t>(offset); }

constexpr uint16_t kUnitFp = registerAt(offsetof(Machine, unitFp));
constexpr uint16_t kFp = registerAt(offsetof(Machine, fp));
constexpr uint16_t kInitialTop = registerAt(offsetof(Machine, initialTop));
constexpr uint16_t kAbsolute = registerAt(offsetof(Machine, absoluteBase));
constexpr uint16_t kSharedHead0 = registerAt(offsetof(Machine, sharedHeads));

// Stack cells lie below their base register; region cells above the region's base, which stays
// where the loader put it until the next image, so their address is decoded whole. A region
// cell that reaches into the code stays undecoded: the full path tells the decoded forms.
DecodedOperand below(uint16_t base, uint32_t off) { return {DecodedKind::direct, base, 0u - off}; }
DecodedOperand at(VmAddr address) {
  updateCodeSpan();
  if (cellInCode(address, vm.codeLow, vm.codeSize)) return {};
  return {DecodedKind::direct, kAbsolute, address};
}
DecodedOperand indirectBelow(uint16_t base, uint32_t off) { return {DecodedKind::indirect, base, 0u - off}; }

}  // namespace

void decodeOperand(const uint8_t* d, DecodedOperand& entry) {
  uint32_t off = readLe16(d + 2);
  switch (static_cast<OperandMode>(readLe16(d))) {
    case OperandMode::UnitCell: entry = below(kUnitFp, off); return;
    case OperandMode::FrameCell: entry = below(kFp, off); return;
    case OperandMode::UnitIndirect: entry = indirectBelow(kUnitFp, off); return;
    case OperandMode::FrameIndirect: entry = indirectBelow(kFp, off); return;
    case OperandMode::Region1Cell: entry = at(loader.regionBase1 + off); return;
    case OperandMode::Region3Cell: entry = at(loader.regionBase3 + off); return;
    case OperandMode::Region2Cell: entry = at(loader.regionBase2 + off); return;
    case OperandMode::OutermostCell: entry = below(kInitialTop, off); return;
    case OperandMode::Shared0Cell: entry = below(kSharedHead0, off); return;
    case OperandMode::Shared1Cell: entry = below(kSharedHead0 + 4, off); return;
    case OperandMode::Shared2Cell: entry = below(kSharedHead0 + 8, off); return;
    case OperandMode::ExtendedIndex: return;  // resolved by the full path, byte by byte
  }
  // Codes that are no mode stay undecoded: the full path raises their error.
}

}  // namespace korvel

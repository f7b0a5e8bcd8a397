/*
 * Resolves an operand, or a mode and offset, to a cell address and formats what a cell holds as
 * short text. Address 0 is the shared signal of failure: the lookups return it when a range check
 * fails, and the formatters turn it into "?". The lookups read the machine's current routine and
 * frame bases but change nothing except the caller's cursor.
 */
#include "vm/cell_peek.h"

#include <cstdio>
#include <cstring>

#include "values/array_value.h"
#include "values/number.h"
#include "values/string_value.h"
#include "vm/machine.h"
#include "vm/operand_cache.h"
#include "vm/operand_modes.h"
#include "vm/operands.h"

namespace korvel {

namespace {

constexpr uint32_t kShownBytes = 40;

// The slot holds the 4-byte address of an 8-byte cell. Both ranges are tested, the slot's before
// it is read, so a bad reference ends in 0.
VmAddr indirect(VmAddr slot) {
  if (!arenaContains(slot, 4)) return 0;
  VmAddr cell = word32(slot);
  return arenaContains(cell, 8) ? cell : 0;
}

VmAddr tableOf(DescriptorTableKind which) {
  const RoutineRecord& r = *vm.currentRoutine;
  switch (which) {
    case kNumericTable: return r.table1;
    case kStringTable: return r.table2;
    case kNumericArrayTable: return r.table3;
    case kStringArrayTable: return r.table4;
  }
  return 0;
}

}  // namespace

VmAddr peekModeCell(uint16_t mode, uint16_t offset, VmAddr fp, VmAddr unitFp) {
  VmAddr cell = 0;
  switch (static_cast<OperandMode>(mode)) {
    // Frame, outermost and shared cells lie below their base, so the offset is subtracted; region
    // cells lie above theirs.
    case OperandMode::UnitCell: cell = unitFp - offset; break;
    case OperandMode::FrameCell: cell = fp - offset; break;
    case OperandMode::UnitIndirect: return indirect(unitFp - offset);
    case OperandMode::FrameIndirect: return indirect(fp - offset);
    case OperandMode::Region1Cell: cell = loader.regionBase1 + offset; break;
    case OperandMode::Region3Cell: cell = loader.regionBase3 + offset; break;
    case OperandMode::Region2Cell: cell = loader.regionBase2 + offset; break;
    case OperandMode::OutermostCell: cell = vm.initialTop - offset; break;
    case OperandMode::Shared0Cell: cell = vm.sharedHeads[0] - offset; break;
    case OperandMode::Shared1Cell: cell = vm.sharedHeads[1] - offset; break;
    case OperandMode::Shared2Cell: cell = vm.sharedHeads[2] - offset; break;
    default: return 0;
  }
  return arenaContains(cell, 8) ? cell : 0;
}

VmAddr peekOperand(DescriptorTableKind which, const uint8_t*& cursor) {
  const uint32_t entries = vm.decoded->entries[which];
  uint32_t index = *cursor++;
  const uint8_t* table = vmPtr(tableOf(which));
  if (index >= entries) return 0;
  // An extended descriptor means that the byte just read begins a longer index: the cursor steps
  // back, the whole number is read from that byte, and the bias gives the final entry. That entry
  // is not expanded again; if it is extended too, peekModeCell returns 0.
  if (readLe16(table + kOperandDescriptorSize * index) == static_cast<uint16_t>(OperandMode::ExtendedIndex)) {
    cursor -= 1;
    index = readUnsignedShortAt(cursor) + kExtendedIndexBias;
    if (index >= entries) return 0;
  }
  const uint8_t* d = table + kOperandDescriptorSize * index;
  return peekModeCell(readLe16(d), readLe16(d + 2), vm.fp, vm.unitFp);
}

std::string shortNumber(VmAddr cell) {
  if (cell == 0) return "?";
  const NumericValue& v = *vmPtr<NumericValue>(cell);
  if (isIntegerForm(v)) return std::to_string(static_cast<int32_t>(v.low));
  char text[32];
  std::snprintf(text, sizeof text, "%.15g", toDouble(v));
  return text;
}

std::string shortString(VmAddr slot) {
  if (slot == 0 || !holdsStringValue(vmPtr<StringSlot>(slot))) return "?";
  const StringValue* v = stringAt(vmPtr<StringSlot>(slot)->value);
  std::string text = "\"";
  // The limit counts bytes of the value, not characters written: 40 control bytes come out as 160
  // characters, four for each escape.
  const uint32_t shown = v->length < kShownBytes ? v->length : kShownBytes;
  for (uint32_t i = 0; i < shown; i++) {
    uint8_t c = v->bytes()[i];
    if (c == '"' || c == '\\') {
      text += '\\';
      text += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      text += hex;
    } else {
      text += static_cast<char>(c);
    }
  }
  text += shown < v->length ? "...\" (" + std::to_string(v->length) + " bytes)" : "\"";
  return text;
}

std::string shortArray(VmAddr cell) {
  if (cell == 0) return "?";
  VmAddr a = word32(cell);
  if (a == 0) return "no array";
  if (!isArrayAt(a)) return "?";
  const ArrayValue* v = vmPtr<ArrayValue>(a);
  std::string text = "array(";
  for (uint32_t i = 0; i < v->dims; i++) {
    if (i) text += ", ";
    // The upper bound is inclusive: lower 0 with extent 5 prints as "0 to 4".
    text += std::to_string(v->dim()[i].lower) + " to " + std::to_string(v->dim()[i].lower + v->dim()[i].extent - 1);
  }
  return text + ")";
}

}  // namespace korvel

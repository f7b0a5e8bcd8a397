// Turning operand terms into descriptor-table indexes: names through the frame layouts, constants
// through the image's constant pools, explicit descriptors as written.
#include <cstring>

#include "builder.h"
#include "lexer.h"
#include "vm/frame_template.h"
#include "vm/operand_modes.h"

namespace korvel::kbc {
namespace {

const char* typeName(VarType t) {
  switch (t) {
    case VarType::Numeric: return "numeric";
    case VarType::String: return "a string";
    case VarType::NumericArray: return "a numeric array";
    case VarType::StringArray: return "a string array";
    case VarType::Untyped: return "untyped";
  }
  return "?";
}

const char* kindName(TableKind k) {
  switch (k) {
    case TableKind::Numeric: return "numeric";
    case TableKind::String: return "a string";
    case TableKind::NumericArray: return "a numeric array";
    case TableKind::StringArray: return "a string array";
  }
  return "?";
}

bool fits(VarType t, TableKind k) { return t == VarType::Untyped || static_cast<int>(t) == static_cast<int>(k); }

std::optional<uint16_t> modeByName(const std::string& name) {
  for (const OperandModeInfo& m : kOperandModeInfo) {
    if (name == m.name) return m.code;
  }
  return std::nullopt;
}

// The reference flag matters only without a qualifier or with "unit"; the other branches ignore
// it, so resolveName has to turn away reference slots under those qualifiers before it calls this.
// The last return takes whatever is left over, which is right only because isQualifier has already
// limited the spellings and resolveName handles "const" itself.
uint16_t qualifiedMode(const std::string& qualifier, bool reference) {
  if (qualifier.empty()) {
    return static_cast<uint16_t>(reference ? OperandMode::FrameIndirect : OperandMode::FrameCell);
  }
  if (qualifier == "unit") {
    return static_cast<uint16_t>(reference ? OperandMode::UnitIndirect : OperandMode::UnitCell);
  }
  if (qualifier == "outer") return static_cast<uint16_t>(OperandMode::OutermostCell);
  if (qualifier == "shared9") return static_cast<uint16_t>(OperandMode::Shared0Cell);
  if (qualifier == "shared10") return static_cast<uint16_t>(OperandMode::Shared1Cell);
  return static_cast<uint16_t>(OperandMode::Shared2Cell);
}

bool isQualifier(const std::string& q) {
  return q == "unit" || q == "outer" || q == "shared9" || q == "shared10" || q == "shared11" || q == "const";
}

}  // namespace

// Indexes 192 and above take two bytes: the unsigned short number index - 64, whose first byte
// selects one of the ExtendedIndex entries 128..191.
void ImageBuilder::encodeIndex(uint32_t index, Bytes& out, int line) {
  if (index < kExtendedIndexEnd) {
    if (index > 0xFF) throw SourceError(line, "table index too large");
    out.push_back(static_cast<uint8_t>(index));
    return;
  }
  // Here v lies between 128 and 16383, the largest value that 14 bits hold, which puts the highest
  // index at 16383 + 64 = 16447. Index 200, for example, is written as 136, and tableOperand in
  // the disassembler adds the 64 back.
  uint32_t v = index - kExtendedIndexBias;
  if (v >= 0x4000) throw SourceError(line, "table index " + std::to_string(index) + " is beyond 16447");
  appendUnsignedShort(out, v, 2);
}

// Returns the index of an equal descriptor if the block's table already has one, else appends. The
// table grows only at its end, so indexes already written into the code keep their meaning.
uint32_t ImageBuilder::addDescriptor(TableKind kind, const Descriptor& d) {
  auto& table = blocks_[block_].tables[static_cast<int>(kind)];
  // Entry 0 of the numeric table is a placeholder that no operand may select.
  size_t first = kind == TableKind::Numeric ? 1 : 0;
  for (size_t i = first; i < table.size(); ++i) {
    if (table[i].sameAs(d)) return static_cast<uint32_t>(i);
  }
  // At 128 entries the slots 128..191 are filled with ExtendedIndex markers in one go, and the new
  // descriptor lands at 192. Without the markers, the first byte of a two-byte index would select
  // an ordinary descriptor. The size then jumps past 128, so the test does not succeed a second
  // time for this table.
  if (table.size() == kExtendedIndexFirst) {
    Descriptor ext;
    ext.mode = static_cast<uint16_t>(OperandMode::ExtendedIndex);
    table.resize(kExtendedIndexEnd, ext);
  }
  table.push_back(d);
  return static_cast<uint32_t>(table.size() - 1);
}

void ImageBuilder::encodeOperand(const Term& t, TableKind kind, Bytes& out) {
  if (t.prefix && *t.prefix != kind) {
    throw SourceError(t.line, std::string("the operand is marked ") + tableKindName(*t.prefix) +
                                  ": but this position takes " + kindName(kind));
  }
  if (t.form == Term::Form::RawIndex) {
    if (t.integer < 0) throw SourceError(t.line, "a table index is not negative");
    encodeIndex(static_cast<uint32_t>(t.integer), out, t.line);
    return;
  }
  if (t.form == Term::Form::TableIndex) {
    const auto& table = blocks_[block_].tables[static_cast<int>(kind)];
    if (t.integer < 0 || static_cast<size_t>(t.integer) >= table.size()) {
      throw SourceError(t.line, "@" + std::to_string(t.integer) + " is beyond the " + tableKindName(kind) + " table (" +
                                    std::to_string(table.size()) + " entries so far)");
    }
    encodeIndex(static_cast<uint32_t>(t.integer), out, t.line);
    return;
  }
  encodeIndex(addDescriptor(kind, resolveDescriptor(t, kind)), out, t.line);
}

Descriptor ImageBuilder::resolveDescriptor(const Term& t, TableKind kind) {
  Descriptor d;
  d.line = t.line;
  switch (t.form) {
    case Term::Form::Descriptor: {
      if (t.integer >= 0) {
        if (t.integer > 0xFFFF) throw SourceError(t.line, "a mode code lies in 0..65535");
        d.mode = static_cast<uint16_t>(t.integer);
      } else if (auto mode = modeByName(t.text)) {
        d.mode = *mode;
      } else {
        throw SourceError(t.line, "unknown operand mode '" + t.text + "'");
      }
      d.offset = static_cast<uint16_t>(t.offset);
      return d;
    }
    case Term::Form::NumericConst:
      if (kind != TableKind::Numeric) {
        throw SourceError(t.line,
                          std::string("a numeric constant stands where ") + kindName(kind) + " operand is expected");
      }
      return numericConstant(t.bits, t.line);
    case Term::Form::StringConst:
      if (kind != TableKind::String) {
        throw SourceError(t.line,
                          std::string("a string constant stands where ") + kindName(kind) + " operand is expected");
      }
      return stringConstant(t.text, t.line);
    case Term::Form::Identifier: return resolveName(t.text, kind, t.line);
    default: throw SourceError(t.line, "this is not an operand");
  }
}

// Either returns a pointer into p_.consts or throws, so callers dereference the result without a
// null test. If a name occurs twice, the first one wins.
const Term* ImageBuilder::namedConst(const std::string& name, int line) {
  for (const NamedConst& c : p_.consts) {
    if (c.name == name) return &c.value;
  }
  throw SourceError(line, "unknown constant 'const." + name + "'");
}

// The frame a qualifier names: none is the current entry, unit its unit entry, outer the first
// template of the start entry, sharedK the shared-area template of kind K.
const FrameLayout* ImageBuilder::frameFor(const std::string& qualifier, int line) {
  int current = blocks_[block_].currentEntry;
  if (qualifier.empty() || qualifier == "unit") {
    if (current < 0) {
      throw SourceError(line,
                        "code before the first .entry of a block has no frame: use outer., "
                        "shared9. or an explicit [Mode offset]");
    }
    int e = qualifier.empty() ? current : entries_[current].unit;
    if (e < 0) throw SourceError(line, "entry '" + p_.entries[current].name + "' belongs to no unit entry");
    return &entries_[e].layouts.back();
  }
  if (qualifier == "outer") {
    if (startEntry_ < 0) throw SourceError(line, "outer. needs a start entry");
    return &entries_[startEntry_].layouts.front();
  }
  uint32_t kind = static_cast<uint32_t>(std::stoi(qualifier.substr(6)));
  std::vector<int> order;
  if (startEntry_ >= 0) order.push_back(startEntry_);
  for (size_t i = 0; i < p_.entries.size(); ++i) order.push_back(static_cast<int>(i));
  for (int e : order) {
    const auto& templates = p_.entries[e].templates;
    for (size_t t = 0; t < templates.size(); ++t) {
      if (templates[t].finishCode() == 0x24 && templates[t].bindings.back().number == kind) {
        return &entries_[e].layouts[t];
      }
    }
  }
  throw SourceError(line, "no template declares a shared area of kind " + std::to_string(kind));
}

Descriptor ImageBuilder::resolveName(const std::string& name, TableKind kind, int line) {
  std::string qualifier, local = name;
  size_t dot = name.find('.');
  if (dot != std::string::npos && isQualifier(name.substr(0, dot))) {
    qualifier = name.substr(0, dot);
    local = name.substr(dot + 1);
  }
  if (qualifier == "const") {
    Term value = *namedConst(local, line);
    value.line = line;
    return resolveDescriptor(value, kind);
  }
  const FrameLayout* frame = frameFor(qualifier, line);
  const Local* l = frame->find(local);
  if (!l) {
    std::string where =
        qualifier.empty() ? "entry '" + p_.entries[blocks_[block_].currentEntry].name + "'" : qualifier + ".";
    throw SourceError(line, "unknown name '" + local + "' in " + where);
  }
  if (!fits(l->type, kind)) {
    throw SourceError(line, "'" + name + "' is " + typeName(l->type) + ", but this operand is " + kindName(kind));
  }
  bool indirectAllowed = qualifier.empty() || qualifier == "unit";
  if (l->reference && !indirectAllowed) {
    throw SourceError(line, "'" + name + "' is a reference slot and " + qualifier +
                                ". has no indirect mode: write [Mode offset] for the slot itself");
  }
  Descriptor d;
  d.mode = qualifiedMode(qualifier, l->reference);
  d.offset = static_cast<uint16_t>(l->offset);
  d.line = line;
  if (l->offset > 0xFFFF) throw SourceError(line, "'" + name + "' lies beyond offset 65535");
  return d;
}

// Numeric constants are 8-byte cells of the numeric area, shared by every use of the same bytes.
// Region 1 reaches the first 64 KiB; beyond that region 2, whose base .region2 sets.
Descriptor ImageBuilder::numericConstant(uint64_t bits, int line) {
  // All 64 bits are compared rather than numeric values, so zero and negative zero, whose bits
  // differ, get separate cells.
  size_t index = 0;
  while (index < numbers_.size() && numbers_[index] != bits) ++index;
  if (index == numbers_.size()) numbers_.push_back(bits);
  uint64_t offset = 8 * uint64_t{index};
  Descriptor d;
  d.line = line;
  // The last cell reached through region 1 is number 8191, at offset 65528; number 8192 starts at
  // 65536 and needs region 2.
  if (offset <= 0xFFFF) {
    d.mode = static_cast<uint16_t>(OperandMode::Region1Cell);
    d.offset = static_cast<uint16_t>(offset);
    return d;
  }
  // The lower bound is tested first so that the subtraction cannot wrap. With region2_ at 65536,
  // cell 8192 gets offset 0 and cell 16383, at 131064, gets 65528, the last in reach.
  if (offset < region2_ || offset - region2_ > 0xFFFF) {
    throw SourceError(line, "numeric constant at area offset " + std::to_string(offset) +
                                " is out of reach: set .region2 so that region 2 covers it");
  }
  d.mode = static_cast<uint16_t>(OperandMode::Region2Cell);
  d.offset = static_cast<uint16_t>(offset - region2_);
  return d;
}

// Equal texts share one pool slot. The descriptor carries the slot number in stringConst, not a
// position in the region, and d.offset is not set here.
Descriptor ImageBuilder::stringConstant(const std::string& text, int line) {
  size_t index = 0;
  while (index < strings_.size() && strings_[index] != text) ++index;
  if (index == strings_.size()) strings_.push_back(text);
  Descriptor d;
  d.mode = static_cast<uint16_t>(OperandMode::Region3Cell);
  d.stringConst = static_cast<int>(index);
  d.line = line;
  return d;
}

// Tells which table an operand belongs to when its position does not say. A prefix outranks
// everything else; nullopt means that the term leaves the kind open, as raw indexes, explicit
// descriptors and untyped locals do. Names are looked up in the same frames as in resolveName, so
// an unknown one throws here too.
std::optional<TableKind> ImageBuilder::termKind(const Term& t) {
  if (t.prefix) return t.prefix;
  if (t.form == Term::Form::NumericConst) return TableKind::Numeric;
  if (t.form == Term::Form::StringConst) return TableKind::String;
  if (t.form != Term::Form::Identifier) return std::nullopt;
  size_t dot = t.text.find('.');
  std::string qualifier, local = t.text;
  if (dot != std::string::npos && isQualifier(t.text.substr(0, dot))) {
    qualifier = t.text.substr(0, dot);
    local = t.text.substr(dot + 1);
  }
  if (qualifier == "const") return termKind(*namedConst(local, t.line));
  const Local* l = frameFor(qualifier, t.line)->find(local);
  if (!l) throw SourceError(t.line, "unknown name '" + t.text + "'");
  if (l->type == VarType::Untyped) return std::nullopt;
  return static_cast<TableKind>(l->type);
}

int ImageBuilder::entryIndex(const std::string& name, int line) {
  auto it = entryNames_.find(name);
  if (it == entryNames_.end()) throw SourceError(line, "unknown entry '" + name + "'");
  return it->second;
}

// A named target sets only r.entry, an explicit pair only routine and offset, and the remaining
// fields keep their defaults.
CallRef ImageBuilder::callRef(const Term& target) {
  CallRef r;
  if (target.form == Term::Form::Identifier) {
    r.entry = entryIndex(target.text, target.line);
  } else if (target.form == Term::Form::RoutineEntry) {
    if (target.routine > 0xFFFF || target.offset > 0xFFFF) {
      throw SourceError(target.line, "routine index and entry offset are 16-bit numbers");
    }
    r.routine = target.routine;
    r.offset = target.offset;
  } else {
    throw SourceError(target.line, "a call target is an entry name or {routine offset}");
  }
  return r;
}

// Equal targets share one slot of the block's call table. The search begins at 1 because slot 0 is
// not a target; the slot must already exist, or the first target would be given index 0.
uint32_t ImageBuilder::callIndex(const Term& target) {
  CallRef r = callRef(target);
  auto& calls = blocks_[block_].calls;
  for (size_t i = 1; i < calls.size(); ++i) {
    if (calls[i].sameAs(r)) return static_cast<uint32_t>(i);
  }
  calls.push_back(r);
  return static_cast<uint32_t>(calls.size() - 1);
}

}  // namespace korvel::kbc

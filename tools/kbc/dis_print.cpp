// Printing the decoded image in the assembler's syntax. Every choice of text here must assemble
// back to the bytes it came from; disassemble() checks that.
#include <algorithm>
#include <set>

#include "dis_model.h"
#include "image/image_format.h"
#include "image/line_table_codes.h"
#include "lexer.h"
#include "parser.h"
#include "vm/frame_template.h"
#include "vm/operand_modes.h"

namespace korvel::kbc {
namespace {

// The cast comparison depends on VarType and TableKind numbering their shared kinds alike, so a
// change to either enum must keep them in step. Untyped fits whatever table names it.
bool fitsKind(VarType t, TableKind k) { return t == VarType::Untyped || static_cast<int>(t) == static_cast<int>(k); }

// Shows 12 bytes at most; a 13-byte line ends in " ...". The caller passes an index into the whole
// image, not an offset within the block.
std::string bytesComment(const Bytes& bytes, uint32_t from, uint32_t size) {
  std::string out;
  for (uint32_t i = 0; i < size && i < 12; ++i) out += (i ? " " : "") + hexByte(bytes[from + i]);
  if (size > 12) out += " ...";
  return out;
}

// The extra space keeps text that already fills or exceeds the width apart from what follows; long
// text is not cut.
std::string pad(std::string text, size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text + " ";
}

// Right-aligns offsets to five columns; wider ones push the column out. The buffer has room for
// the ten digits of the largest uint32_t and the terminator.
std::string offsetText(uint32_t offset) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%5u", offset);
  return buf;
}

// A message table: the line '" " ', then "CODE TEXT" lines ordered by their code text.
}  // namespace

// Lines must be empty on entry, because the order check looks at its last element, and after a
// false return it may hold the lines parsed so far. The head alone is accepted and yields no
// lines.
bool isMessageText(const std::string& text, std::vector<std::pair<std::string, std::string>>& lines) {
  const std::string head = "\" \" ";
  if (text.compare(0, head.size(), head) != 0) return false;
  size_t pos = head.size();
  while (pos < text.size()) {
    // Each message line is introduced by a newline, not ended by one. A trailing newline therefore
    // starts an empty line, which fails the space test below.
    if (text[pos] != '\n') return false;
    size_t end = text.find('\n', pos + 1);
    std::string line = text.substr(pos + 1, end == std::string::npos ? std::string::npos : end - pos - 1);
    size_t space = line.find(' ');
    if (space == std::string::npos || space == 0) return false;
    // Unsigned, so that bytes from 0x80 up do not compare as negative and get rejected.
    for (unsigned char c : line) {
      if (c < 0x20) return false;  // the listing holds message lines as they stand
    }
    std::string code = line.substr(0, space);
    char* stop = nullptr;
    // The number itself is dropped; the call just finds where the digits stop, and the code must
    // be used up entirely.
    std::strtol(code.c_str(), &stop, 10);
    // Codes are compared as text, so "10" must come before "9", and a repeated code is refused.
    if (*stop != 0 || (!lines.empty() && !(lines.back().first < code))) return false;
    lines.emplace_back(code, line.substr(space + 1));
    pos = end == std::string::npos ? text.size() : end;
  }
  return true;
}

// A target that is not a known entry keeps its numeric pair, so the reference can still be
// written.
std::string Disassembler::entryRef(uint32_t routine, uint32_t offset) const {
  int e = entryAt(routine, offset);
  if (e >= 0) return entries_[e].name;
  return "{" + std::to_string(routine) + " " + std::to_string(offset) + "}";
}

// The first decoded template that finishes as shared with this number supplies the names, and the
// start entry is tried before the rest, which follow in key order. The result points into
// entries_, so it holds while that vector is left unchanged. Null means no such template, which
// localName turns into an empty name.
const FrameLayout* Disassembler::sharedFrame(uint32_t kind) const {
  std::vector<int> order;
  if (startEntry_ >= 0) order.push_back(startEntry_);
  for (const auto& [key, index] : entryIndex_) order.push_back(index);
  for (int e : order) {
    const EntryView& view = entries_[e];
    if (!view.decoded) continue;
    for (size_t t = 0; t < view.templates.size(); ++t) {
      if (view.templates[t].finishCode() == 0x24 && view.templates[t].bindings.back().number == kind) {
        return &view.layouts[t];
      }
    }
  }
  return nullptr;
}

std::string Disassembler::localName(const FrameLayout* frame, uint32_t offset, bool reference, TableKind kind) {
  if (!frame) return "";
  for (const Local& l : frame->locals) {
    if (l.offset == offset && !l.name.empty() && l.reference == reference && fitsKind(l.type, kind)) {
      // Looking the name up must lead back to this very local. If another local of the same name
      // is found instead, the name would assemble to that one's offset, so none is given.
      return frame->find(l.name) == &l ? l.name : "";
    }
  }
  return "";
}

std::string Disassembler::constName(size_t stringIndex) const {
  auto it = messageNames_.find(stringIndex);
  return it == messageNames_.end() ? "" : "const." + it->second;
}

// Tries to give the operand a name or literal and falls back to the bracketed mode and offset,
// which can spell out any descriptor. A null comment is allowed. Frame names need a decoded entry.
std::string Disassembler::descriptorText(const DescriptorView& d, TableKind kind, int entry, std::string* comment) {
  auto mode = static_cast<OperandMode>(d.mode);
  const EntryView* current = entry >= 0 && entries_[entry].decoded ? &entries_[entry] : nullptr;
  std::string name;
  switch (mode) {
    case OperandMode::FrameCell:
    case OperandMode::FrameIndirect:
      name =
          localName(current ? &current->layouts.back() : nullptr, d.offset, mode == OperandMode::FrameIndirect, kind);
      break;
    case OperandMode::UnitCell:
    case OperandMode::UnitIndirect:
      // The unit field is itself an index into entries_, with -1 for none, hence the double
      // lookup.
      if (entry >= 0 && entries_[entry].unit >= 0 && entries_[entries_[entry].unit].decoded) {
        name = localName(&entries_[entries_[entry].unit].layouts.back(), d.offset, mode == OperandMode::UnitIndirect,
                         kind);
        if (!name.empty()) name = "unit." + name;
      }
      break;
    case OperandMode::OutermostCell:
      if (startEntry_ >= 0 && entries_[startEntry_].decoded) {
        // Outer names come from the start entry's first template, whereas the frame and unit cases
        // use the last one.
        name = localName(&entries_[startEntry_].layouts.front(), d.offset, false, kind);
        if (!name.empty()) name = "outer." + name;
      }
      break;
    case OperandMode::Shared0Cell:
    case OperandMode::Shared1Cell:
    case OperandMode::Shared2Cell: {
      // Shared modes lie 8 apart, so Shared1Cell gives (8) / 8 = 1 above kFirstSharedKind.
      uint32_t k = kFirstSharedKind + (d.mode - static_cast<uint16_t>(OperandMode::Shared0Cell)) / 8;
      name = localName(sharedFrame(k), d.offset, false, kind);
      if (!name.empty()) name = "shared" + std::to_string(k) + "." + name;
      break;
    }
    case OperandMode::Region1Cell:
    case OperandMode::Region2Cell: {
      // Added in 64 bits so that a large region offset cannot wrap round to a small, plausible
      // one.
      uint64_t o = d.offset + (mode == OperandMode::Region2Cell ? uint64_t{img_.region2Offset} : 0);
      // A Region2Cell address of 0xFFFF or less stays in brackets, since the bare literal would
      // not show that this mode was used.
      bool reachable = mode == OperandMode::Region1Cell || o > 0xFFFF;
      if (kind == TableKind::Numeric && reachable && o % 8 == 0 && o / 8 < img_.numbers.size()) {
        uint64_t bits = img_.numbers[o / 8];
        // A literal stands for the first equal constant. If numbers[2] and numbers[5] hold the
        // same bits, offset 40 (index 5) must stay in brackets or it would come back as offset 16.
        if (std::find(img_.numbers.begin(), img_.numbers.end(), bits) - img_.numbers.begin() ==
            static_cast<long>(o / 8)) {
          name = formatNumericLiteral(bits);
        }
      }
      break;
    }
    case OperandMode::Region3Cell: {
      // Signed 64-bit, because an offset before the region's start gives a negative position,
      // which is rejected on the next line.
      int64_t at = int64_t{d.offset} + img_.sizes[2] - img_.region3BackOffset;
      if (kind != TableKind::String || at < 0 || at % 4 != 0) break;
      size_t k = static_cast<size_t>(at / 4);
      auto record = stringRecordOf(img_, k);
      // Slot k must map to record k itself; otherwise indexing strings by k would show the wrong
      // text.
      if (!record || *record != k) break;
      const std::string& text = img_.strings[k];
      if (std::find(img_.strings.begin(), img_.strings.end(), text) - img_.strings.begin() != static_cast<long>(k))
        break;
      // With explicit tables the bracketed form is kept and the text, cut to 40 characters, goes
      // to the comment, where shortening does no harm.
      if (explicit_) {
        if (comment) *comment += (comment->empty() ? "" : " ") + quoteString(text.substr(0, 40));
        break;
      }
      name = constName(k);
      if (name.empty()) name = quoteString(text);
      break;
    }
    case OperandMode::ExtendedIndex: break;
  }
  if (!name.empty()) return name;
  const char* modeName = operandModeName(d.mode);
  return "[" + (modeName ? std::string(modeName) : hex(d.mode)) + " " + std::to_string(d.offset) + "]";
}

// A label is usable just where a printed line starts. A jump into the middle of one is written as
// a signed displacement, such as +3 or -8, with the plus sign also on zero.
std::string Disassembler::targetText(uint32_t block, uint32_t target, int32_t disp) const {
  if (boundaries_[block].count(target)) {
    int e = entryAt(block, target);
    return e >= 0 ? entries_[e].name : "L" + std::to_string(target);
  }
  return (disp >= 0 ? "+" : "") + std::to_string(disp);
}

// Call once for each operand, in code order: every raw byte takes the next element of rawChoices_
// through rawSeen_, so an extra or skipped call would shift the types of all later ones. The
// recursive call passes a Table operand and so takes no second choice.
std::string Disassembler::operandText(uint32_t block, const CodeLine& line, const DecodedOperand& op) {
  const BlockView& b = img_.blocks[block];
  static const char* prefixes[] = {"n:", "s:", "na:", "sa:"};
  if (op.kind == DecodedOperand::Kind::Raw && !explicit_ && rawSeen_ < rawChoices_.size()) {
    int table = rawChoices_[rawSeen_++];
    if (table >= 0) {
      DecodedOperand typed = op;
      typed.kind = DecodedOperand::Kind::Table;
      typed.table = static_cast<TableKind>(table);
      return prefixes[table] + operandText(block, line, typed);
    }
  }
  switch (op.kind) {
    case DecodedOperand::Kind::Table: {
      const auto& table = b.tables[static_cast<int>(op.table)];
      const DescriptorView& d = table[op.value];
      std::string comment;
      std::string text = descriptorText(d, op.table, line.entry, &comment);
      // Numeric index 0 is set aside, in line with the inference, which starts that table at 1.
      size_t first = op.table == TableKind::Numeric ? 1 : 0;
      size_t match = first;
      while (match < table.size() && !(table[match].mode == d.mode && table[match].offset == d.offset)) ++match;
      if (d.mode == static_cast<uint16_t>(OperandMode::ExtendedIndex)) {
        // Only listed tables are complete before the code; otherwise the bare index is safer.
        return (explicit_ ? "@" : "?") + std::to_string(op.value);
      }
      // With explicit tables a name resolves to the first equal entry. If entries 3 and 7 are
      // alike, operand 7 is written "@7", as its name would yield 3.
      if ((explicit_ && match != op.value) || op.value < first) return "@" + std::to_string(op.value);
      return text;
    }
    case DecodedOperand::Kind::Raw: return "?" + std::to_string(op.value);
    // Displacements count from the end of the operand: end 20 with disp -8 gives 12, the unsigned
    // addition wrapping to the right value.
    case DecodedOperand::Kind::Jump: return targetText(block, op.end + op.disp, op.disp);
    case DecodedOperand::Kind::Unsigned: return std::to_string(op.value);
    case DecodedOperand::Kind::Goto: {
      std::string out = "(";
      for (size_t i = 0; i < op.disps.size(); ++i) {
        // Each target has its own base, the end of its own displacement, not the end of the list.
        out += (i ? ", " : "") + targetText(block, op.ends[i] + op.disps[i], op.disps[i]);
      }
      return out + ")";
    }
  }
  return "";
}

void Disassembler::printInstruction(std::string& out, uint32_t block, const CodeLine& line) {
  const BlockView& b = img_.blocks[block];
  std::string text = "    ";
  std::vector<std::string> args;
  // Both opcodes are printed under one mnemonic, so the built-in's number is what tells them apart
  // in the listing.
  if (line.op->code == static_cast<uint8_t>(Opcode::Builtin) ||
      line.op->code == static_cast<uint8_t>(Opcode::BuiltinHigh)) {
    text += "Builtin";
    args.push_back(std::to_string(line.builtin));
  } else {
    text += line.op->name;
  }
  if (line.op->code == static_cast<uint8_t>(Opcode::Call)) {
    const CallView& c = b.calls[line.callIndex];
    std::string ref = entryRef(c.routine, c.offset);
    // The search starts at 1, so call index 0 cannot be matched and is written by index below.
    size_t match = 1;
    while (match < b.calls.size() && !(b.calls[match].routine == c.routine && b.calls[match].offset == c.offset))
      ++match;
    bool byIndex = (explicit_ && match != line.callIndex) || line.callIndex == 0;
    args.push_back(byIndex ? "@" + std::to_string(line.callIndex) : ref);
  }
  std::string hints;
  static const char* prefixes[] = {"n:", "s:", "na:", "sa:"};
  for (const DecodedOperand& op : line.operands) {
    args.push_back(operandText(block, line, op));
    // Bytes left untyped get a hint listing their meaning in each table long enough to hold them;
    // numeric index 0 is left out.
    if (args.back()[0] == '?') {
      // What the byte would name in each table, for the reader.
      std::string meanings;
      for (int k = 0; k < kTableCount; ++k) {
        if (op.value >= b.tables[k].size() || (k == 0 && op.value == 0)) continue;
        meanings += std::string(meanings.empty() ? "" : " ") + prefixes[k] +
                    descriptorText(b.tables[k][op.value], static_cast<TableKind>(k), line.entry, nullptr);
      }
      if (!meanings.empty()) hints += (hints.empty() ? "" : "; ") + args.back() + " " + meanings;
    }
    if (explicit_ && op.kind == DecodedOperand::Kind::Table) {
      // Run again for its side effect alone: operandText discards the string comment, and here it
      // is collected into the hints.
      descriptorText(b.tables[static_cast<int>(op.table)][op.value], op.table, line.entry, &hints);
    }
  }
  for (size_t i = 0; i < args.size(); ++i) text += (i ? ", " : " ") + args[i];
  out += pad(text, 44) + "; " + offsetText(line.offset) + ": " +
         bytesComment(img_.bytes, b.base + line.offset, line.size) + (hints.empty() ? "" : "  " + hints) + "\n";
}

// Directives follow the template's own order: frame size, numeric and string locals, then the
// bindings as stored. An undecoded entry is marked raw.
void Disassembler::printTemplate(std::string& out, const EntryView& e) {
  out += ".entry " + e.name + (e.decoded ? "" : " raw") + "\n";
  auto join = [](const std::vector<std::string>& names) {
    std::string s;
    for (const std::string& n : names) s += (s.empty() ? "" : ", ") + n;
    return s;
  };
  for (const Template& t : e.templates) {
    if (t.frameOverride) out += "    .frame " + std::to_string(*t.frameOverride) + "\n";
    if (!t.numericLocals.empty()) out += "    .num " + join(t.numericLocals) + "\n";
    if (!t.stringLocals.empty()) out += "    .str " + join(t.stringLocals) + "\n";
    for (const Binding& b : t.bindings) {
      std::string name = b.names.empty() ? "" : b.names[0];
      static const char* types[] = {"num", "str", "numarray", "strarray"};
      switch (b.code) {
        case 0x00: out += "    .pad\n"; break;
        case 0x02: out += "    .strlen " + name + " " + std::to_string(b.number) + "\n"; break;
        case 0x04:
        case 0x06: {
          out += std::string("    ") + (b.code == 0x04 ? ".numarray " : ".strarray ") + name + "(";
          for (size_t i = 0; i < b.bounds.size(); ++i) {
            int64_t lower = b.bounds[i].first;
            // The pair holds a lower bound and a count, so {1, 10} prints "1 to 10". The sum is
            // done in 64 bits to avoid overflow near the int32 limit.
            out += (i ? ", " : "") + std::to_string(lower) + " to " +
                   std::to_string(lower + int64_t{b.bounds[i].second} - 1);
          }
          // 0x7FFFFFFF is taken as the default length and left unsaid.
          out += ")" + (b.maxLength != 0x7FFFFFFF ? " len " + std::to_string(b.maxLength) : "") + "\n";
          break;
        }
        case 0x1C: out += "    .channel " + std::to_string(b.number) + "\n"; break;
        case 0x1E: out += "    .reserve " + (b.names.empty() ? std::to_string(b.number) : join(b.names)) + "\n"; break;
        case 0x20: out += "    .finish unit\n"; break;
        case 0x22: out += "    .finish internal\n"; break;
        case 0x24: out += "    .finish shared " + std::to_string(b.number) + "\n"; break;
        case 0x26:
          out += "    .finish external " + quoteString(b.procedure) + ", " + quoteString(b.library) + "\n";
          break;
        default: {
          // The range of the code picks the directive and its low three bits the type: 0x0A is
          // below 0x10 and (0x0A & 7) / 2 = 1, so ".param str"; 0x14 gives ".ref numarray".
          const char* directive = b.code < 0x10 ? ".param" : b.code < 0x18 ? ".ref" : ".out";
          out += std::string("    ") + directive + " " + types[(b.code & 0x07) / 2] + " " + name + "\n";
        }
      }
    }
  }
}

}  // namespace korvel::kbc

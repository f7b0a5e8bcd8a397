// Finding entries, reading their templates and decoding each block's code. Every read goes
// through a bounded Cursor; whatever cannot be decoded becomes raw bytes.
#include <algorithm>

#include "dis_model.h"
#include "image/image_format.h"
#include "native_builtins.h"
#include "vm/frame_template.h"
#include "vm/operand_modes.h"

namespace korvel::kbc {
namespace {

size_t operandLength(Cursor& in, const BlockView& b, size_t ahead, int only);

// No frame of the 200000-byte stack can hold more entries than this; a larger count marks bytes
// that are not a template.
constexpr uint32_t kMaxFrameEntries = 25000;
// Templates chain as long as each finishes with 0x24. A run of 16 without another finishing code
// is rejected as a whole by decodeTemplates.
constexpr int kMaxChainedTemplates = 16;

bool endsFlow(const CodeLine& line) {
  if (line.kind != CodeLine::Kind::Instruction) return line.kind == CodeLine::Kind::Raw;
  switch (static_cast<Opcode>(line.op->code)) {
    case Opcode::Return:
    case Opcode::End:
    case Opcode::Jump:
    case Opcode::GosubReturn:
    case Opcode::LeaveHandlerBlock: return true;
    default: return false;
  }
}

std::string localPrefix(VarType t) {
  switch (t) {
    case VarType::Numeric: return "n";
    case VarType::String: return "s";
    case VarType::NumericArray: return "na";
    case VarType::StringArray: return "sa";
    case VarType::Untyped: return "r";
  }
  return "x";
}

// The code byte has already been consumed; this reads only what follows it, as info.extra directs.
// Bad or missing bytes leave by exception, which decodeTemplates turns into a failed decode.
Binding readBinding(Cursor& in, uint8_t code, const BindingInfo& info) {
  Binding b;
  b.code = code;
  switch (info.extra) {
    case BindingExtra::None: break;
    case BindingExtra::MaxLength: {
      // The length is three bytes, highest first: 0x00 0x01 0x2C gives 300. Each statement reads
      // one byte, because C++ does not fix the order of two reads within one expression.
      uint32_t v = in.u8();
      v = (v << 8) | in.u8();
      b.number = (v << 8) | in.u8();
      break;
    }
    case BindingExtra::ArrayShape: {
      // The count is a signed byte, so 0xFF means -1 and is refused, and the loop below runs at
      // most 127 times.
      b.dims = static_cast<int8_t>(in.u8());
      if (b.dims < 0) in.fail("negative dimension count");
      for (int i = 0; i < b.dims; ++i) {
        // The lower bound is read into a variable first, since two reads as arguments of one call
        // could happen in either order and swap the bounds.
        int32_t lower = static_cast<int32_t>(in.be32());
        b.bounds.emplace_back(lower, in.be32());
      }
      b.maxLength = in.be32();
      break;
    }
    case BindingExtra::ChannelNumber: b.number = in.unsignedShort(); break;
    case BindingExtra::SlotCount:
      b.number = in.unsignedShort();
      // The count decides how many names nameLocals makes, so it is limited before anything is
      // built from it.
      if (b.number > kMaxFrameEntries) in.fail("too many reserved slots");
      break;
    case BindingExtra::SharedKind: b.number = in.u8(); break;
    case BindingExtra::ExternalNames:
      b.procedure = in.cString();
      b.library = in.cString();
      break;
  }
  return b;
}

}  // namespace

int Disassembler::entryAt(uint32_t block, uint32_t offset) const {
  auto it = entryIndex_.find({block, offset});
  return it == entryIndex_.end() ? -1 : it->second;
}

// Returns -1 for an address outside the block's code and the existing index for a known one, so
// the same target may be added repeatedly. An address whose template cannot be read is still
// recorded, with decoded false, because something refers to it. Entries are only appended, so
// indexes stay valid.
int Disassembler::addEntry(uint32_t block, uint32_t offset) {
  if (block >= img_.blocks.size() || offset < kCodeStart || offset >= img_.blocks[block].codeEnd) return -1;
  if (int e = entryAt(block, offset); e >= 0) return e;
  EntryView e;
  e.name = "e" + std::to_string(block) + "_" + std::to_string(offset);
  e.block = block;
  e.offset = offset;
  e.decoded = decodeTemplates(e, false);
  entries_.push_back(std::move(e));
  entryIndex_[{block, offset}] = static_cast<int>(entries_.size() - 1);
  return static_cast<int>(entries_.size() - 1);
}

// Strict decoding (for bytes no table points at) also asks that every frame be exactly as large
// as its template says, which code bytes almost never are.
bool Disassembler::decodeTemplates(EntryView& e, bool strict) {
  const BlockView& b = img_.blocks[e.block];
  Cursor in(img_.bytes.data(), b.base + e.offset, b.base + b.codeEnd);
  e.templates.clear();
  try {
    for (int chain = 0; chain < kMaxChainedTemplates; ++chain) {
      if (!readTemplate(in, strict, e.templates)) break;
      // A finishing code of 0x24 means another template follows directly; any other one closes the
      // chain. Only then are the end, counted from the block's base, and the local names set.
      if (e.templates.back().finishCode() != 0x24) {
        e.end = static_cast<uint32_t>(in.pos() - b.base);
        nameLocals(e);
        return true;
      }
    }
  } catch (const FormatError&) {
  }
  // The result is all or nothing: templates read before the failure are dropped, so an entry that
  // is not decoded has none.
  e.templates.clear();
  return false;
}

// One template: c, n, m and binding codes up to a finishing code.
bool Disassembler::readTemplate(Cursor& in, bool strict, std::vector<Template>& out) {
  Template t;
  uint32_t c = in.unsignedShort();
  uint32_t n = in.unsignedShort();
  uint32_t m = in.unsignedShort();
  if (n > kMaxFrameEntries || m > kMaxFrameEntries) return false;
  t.numericLocals.resize(n);
  t.stringLocals.resize(m);
  for (;;) {
    uint8_t code = in.u8();
    const BindingInfo* info = findBinding(code);
    if (!info || bindingOrderProblem(t, code)) return false;
    appendBinding(t, readBinding(in, code, *info));
    const Binding& b = t.bindings.back();
    // kbc refuses an external record too short for its resolved form; show such bytes raw.
    if (code == 0x26 && b.procedure.size() + b.library.size() + 2 < 5) return false;
    if (info->storage == BindingStorage::Finish) break;
  }
  if (c != layoutTemplate(t).computedC) {
    if (strict) return false;
    t.frameOverride = c;
  }
  out.push_back(std::move(t));
  return true;
}

// Locals are named by type and offset (n1836, s40, na48, r64): an image carries no names.
void Disassembler::nameLocals(EntryView& e) {
  e.layouts.clear();
  for (Template& t : e.templates) {
    // This first layout serves only to learn types and offsets. The names are handed out in the
    // order of f.locals, strings, then numerics, then bindings, so layoutTemplate must list the
    // locals in that order.
    FrameLayout f = layoutTemplate(t);
    size_t li = 0;
    auto next = [&]() {
      const Local& l = f.locals[li++];
      return localPrefix(l.type) + std::to_string(l.offset);
    };
    for (std::string& s : t.stringLocals) s = next();
    for (std::string& n : t.numericLocals) n = next();
    for (Binding& b : t.bindings) {
      const BindingInfo* info = findBinding(b.code);
      switch (info->storage) {
        case BindingStorage::ManagedSlot:
        case BindingStorage::ReferenceSlot: b.names = {next()}; break;
        case BindingStorage::Cell:
          // This cell takes a place among the locals but gets no name; skipping it keeps the
          // following names in step with their offsets.
          if (b.code == 0x1C) {
            ++li;
          } else {
            b.names = {next()};
          }
          break;
        case BindingStorage::ReferenceSlots:
          b.names.clear();
          for (uint32_t i = 0; i < b.number; ++i) b.names.push_back(next());
          break;
        case BindingStorage::None:
        case BindingStorage::Finish: break;
      }
    }
    // The layout is made again now that the template has its names, so that the locals in
    // e.layouts carry them. The 'X' case of decodeOperands matches on those names.
    e.layouts.push_back(layoutTemplate(t));
  }
}

void Disassembler::findEntries() {
  // Everything that is pointed at is registered first: the start, the built-ins with an entry and
  // the call tables. The overlap test below needs the complete set, and decodeOperands later finds
  // callees only among registered entries.
  addEntry(img_.startRoutine, img_.startOffset);
  startEntry_ = entryAt(img_.startRoutine, img_.startOffset);
  for (const auto& def : img_.builtins) {
    if (def.entryOffset != 0) addEntry(def.routine, def.entryOffset);
  }
  for (const BlockView& b : img_.blocks) {
    for (size_t i = 1; i < b.calls.size(); ++i) addEntry(b.calls[i].routine, b.calls[i].offset);
  }
  // A template that runs into the next entry cannot be shown as one: its bytes are listed raw.
  for (auto it = entryIndex_.begin(); it != entryIndex_.end(); ++it) {
    auto next = std::next(it);
    EntryView& e = entries_[it->second];
    // The map is ordered by block and offset, so the next element is the nearest entry after this
    // one. An entry at 100 whose templates end at 140 loses them if another entry starts at 120.
    if (e.decoded && next != entryIndex_.end() && next->first.first == e.block && e.end > next->first.second) {
      e.decoded = false;
      e.templates.clear();
      e.layouts.clear();
    }
  }
}

namespace {
// Bytes of the operand starting `ahead` bytes on, or 0 when no operand starts there: a byte below
// 0x80, or a first byte 0x80..0xBF whose entry in one of the tables (or in `only`) is extended.
size_t operandLength(Cursor& in, const BlockView& b, size_t ahead, int only) {
  if (in.pos() + ahead >= in.end()) return 0;
  uint8_t byte = in.peekAt(ahead);
  if (byte < kExtendedIndexFirst) return 1;
  if (byte >= kExtendedIndexEnd || in.pos() + ahead + 1 >= in.end()) return 0;
  // A negative `only` accepts the marker from whichever table has it, for callers that do not know
  // the operand's kind.
  for (int k = 0; k < kTableCount; ++k) {
    if ((only < 0 || only == k) && byte < b.tables[k].size() &&
        b.tables[k][byte].mode == static_cast<uint16_t>(OperandMode::ExtendedIndex)) {
      return 2;
    }
  }
  return 0;
}
}  // namespace

DecodedOperand Disassembler::tableOperand(Cursor& in, const BlockView& b, TableKind kind) {
  DecodedOperand op;
  op.table = kind;
  size_t start = in.pos();
  uint8_t byte = in.u8();
  const auto& table = b.tables[static_cast<int>(kind)];
  op.value = byte;
  // A marker entry means that this byte is the first of two, so the cursor goes back and reads
  // both as one number: 136 becomes index 200, the reverse of encodeIndex. An index beyond the
  // table is not an error; it is kept as a raw operand.
  if (byte >= kExtendedIndexFirst && byte < table.size() &&
      table[byte].mode == static_cast<uint16_t>(OperandMode::ExtendedIndex)) {
    in.seek(start);
    op.value = in.unsignedShort() + kExtendedIndexBias;
  }
  op.kind = op.value < table.size() ? DecodedOperand::Kind::Table : DecodedOperand::Kind::Raw;
  op.end = static_cast<uint32_t>(in.pos() - b.base);
  return op;
}

// Operands of a callee: by its template when it could be read, else raw operand bytes up to the
// next byte that can start an instruction.
void Disassembler::decodeCallee(Cursor& in, const BlockView& b, int callee, const NativeBuiltin* native,
                                CodeLine& line) {
  std::vector<TableKind> kinds;
  bool known = false;
  if (callee >= 0 && entries_[callee].decoded) {
    known = true;
    for (const Template& t : entries_[callee].templates) {
      for (const Binding& bd : t.bindings) {
        switch (findBinding(bd.code)->operand) {
          case BindingOperand::None: break;
          case BindingOperand::Numeric:
          case BindingOperand::Integer: kinds.push_back(TableKind::Numeric); break;
          case BindingOperand::String: kinds.push_back(TableKind::String); break;
          case BindingOperand::NumericArray: kinds.push_back(TableKind::NumericArray); break;
          case BindingOperand::StringArray: kinds.push_back(TableKind::StringArray); break;
        }
      }
    }
  } else if (native) {
    BuiltinShape shape = nativeShape(*native);
    kinds = shapeTables(shape);
    known = !shape.calleeParametersFollow;
  }
  for (TableKind k : kinds) line.operands.push_back(tableOperand(in, b, k));
  if (known) return;
  while (size_t length = operandLength(in, b, 0, -1)) {
    DecodedOperand op;
    op.kind = DecodedOperand::Kind::Raw;
    op.value = length == 1 ? in.u8() : in.unsignedShort() + kExtendedIndexBias;
    line.operands.push_back(op);
  }
}

void Disassembler::decodeOperands(Cursor& in, const BlockView& b, const char* shape, int entry, CodeLine& line) {
  for (const char* c = shape; *c; ++c) {
    DecodedOperand op;
    switch (*c) {
      case 'N':
      case 'I': line.operands.push_back(tableOperand(in, b, TableKind::Numeric)); break;
      case 'S': line.operands.push_back(tableOperand(in, b, TableKind::String)); break;
      case 'A': line.operands.push_back(tableOperand(in, b, TableKind::NumericArray)); break;
      case 'T': line.operands.push_back(tableOperand(in, b, TableKind::StringArray)); break;
      case 'E':
        if (operandLength(in, b, 0, 0)) line.operands.push_back(tableOperand(in, b, TableKind::Numeric));
        break;
      case 's':
        op.kind = DecodedOperand::Kind::Jump;
        op.disp = in.signedShort();
        op.end = static_cast<uint32_t>(in.pos() - b.base);
        line.operands.push_back(op);
        break;
      case 'u':
        op.kind = DecodedOperand::Kind::Unsigned;
        op.value = in.unsignedShort();
        line.operands.push_back(op);
        break;
      case 'G': {
        op.kind = DecodedOperand::Kind::Goto;
        uint32_t count = in.unsignedShort();
        if (count > in.end() - in.pos()) in.fail("jump table longer than the code");
        op.width = count > 0 && (in.peek() & 0x80) ? 2 : 1;
        for (uint32_t i = 0; i < count; ++i) {
          size_t start = in.pos();
          op.disps.push_back(in.signedShort());
          if (in.pos() - start != static_cast<size_t>(op.width)) in.fail("mixed widths in a jump table");
          op.ends.push_back(static_cast<uint32_t>(in.pos() - b.base));
        }
        line.operands.push_back(op);
        break;
      }
      case 'X': {
        // One index per dimension: taken from the array's declared shape when the array is a
        // local of this frame, else from the operand bytes up to the next opcode, less the target.
        int dims = -1;
        const DecodedOperand& array = line.operands.back();
        const auto& table = b.tables[static_cast<int>(array.table)];
        if (entry >= 0 && entries_[entry].decoded && array.kind == DecodedOperand::Kind::Table &&
            table[array.value].mode == static_cast<uint16_t>(OperandMode::FrameCell)) {
          const FrameLayout& f = entries_[entry].layouts.back();
          if (const Local* l = f.atOffset(table[array.value].offset)) {
            for (const Binding& bd : entries_[entry].templates.back().bindings) {
              if ((bd.code == 0x04 || bd.code == 0x06) && !bd.names.empty() && bd.names[0] == l->name) dims = bd.dims;
            }
          }
        }
        if (dims < 0) {
          size_t ahead = 0;
          int count = 0;
          while (size_t length = operandLength(in, b, ahead, 0)) {
            ahead += length;
            ++count;
          }
          if (count == 0) in.fail("no target operand");
          dims = count - 1;
        }
        for (int i = 0; i < dims; ++i) line.operands.push_back(tableOperand(in, b, TableKind::Numeric));
        break;
      }
      case 'b':
        line.builtin = in.u8() + (line.op->code == static_cast<uint8_t>(Opcode::BuiltinHigh) ? 256u : 0u);
        break;
      case 'P':
        if (line.op->code == static_cast<uint8_t>(Opcode::Call)) {
          if (line.callIndex >= b.calls.size()) in.fail("call index beyond the call table");
          const CallView& c = b.calls[line.callIndex];
          decodeCallee(in, b, entryAt(c.routine, c.offset), nullptr, line);
        } else {
          const auto& def = img_.builtins[line.builtin];
          int callee = def.entryOffset ? entryAt(def.routine, def.entryOffset) : -1;
          decodeCallee(in, b, callee, findNativeBuiltin(line.builtin), line);
        }
        break;
      default: break;
    }
    if (*c == 'u' && line.op->code == static_cast<uint8_t>(Opcode::Call)) {
      line.callIndex = line.operands.back().value;
      line.operands.pop_back();
    }
  }
}

// The cursor stops at limit, so an instruction that would run into the next entry fails instead of
// swallowing its bytes. After a false return the line may be partly filled and must be reset, as
// decodeBlock does.
bool Disassembler::decodeInstruction(uint32_t block, uint32_t pos, uint32_t limit, int entry, CodeLine& line) {
  const BlockView& b = img_.blocks[block];
  Cursor in(img_.bytes.data(), b.base + pos, b.base + limit);
  line.kind = CodeLine::Kind::Instruction;
  line.offset = pos;
  line.entry = entry;
  line.op = findOpcode(in.u8());
  if (!line.op) return false;
  try {
    decodeOperands(in, b, line.op->shape, entry, line);
  } catch (const FormatError&) {
    return false;
  }
  line.size = static_cast<uint32_t>(in.pos() - b.base - pos);
  return true;
}

void Disassembler::decodeBlock(uint32_t block) {
  const BlockView& b = img_.blocks[block];
  std::vector<CodeLine>& lines = code_[block];
  uint32_t pos = kCodeStart;
  int entry = -1;
  bool mayStartTemplate = true;
  uint32_t entryShown = UINT32_MAX;  // a raw entry shows no template: its bytes decode as code
  while (pos < b.codeEnd) {
    // An entry that is not decoded has size 0 and leaves pos where it is. entryShown lets the
    // second pass go on to the code instead of listing the same entry forever.
    if (int e = entryAt(block, pos); e >= 0 && entryShown != pos) {
      entryShown = pos;
      CodeLine line;
      line.kind = CodeLine::Kind::Entry;
      line.offset = pos;
      line.entry = entry = e;
      line.size = entries_[e].decoded ? entries_[e].end - pos : 0;
      lines.push_back(line);
      pos += line.size;
      mayStartTemplate = false;
      continue;
    }
    // upper_bound looks strictly past pos, so an entry at pos itself does not become the limit.
    auto next = entryIndex_.upper_bound({block, pos});
    uint32_t limit = next != entryIndex_.end() && next->first.first == block ? next->first.second : b.codeEnd;
    // An entry that nothing points at is looked for only where control cannot fall through or
    // where the byte is too low to be an opcode. The match must be strict and end by the next
    // entry; it is then registered, and the next turn of the loop lists it.
    if (mayStartTemplate || img_.bytes[b.base + pos] < kFirstOpcode) {
      EntryView probe;
      probe.block = block;
      probe.offset = pos;
      if (decodeTemplates(probe, true) && probe.end <= limit) {
        addEntry(block, pos);
        continue;
      }
    }
    CodeLine line;
    if (!decodeInstruction(block, pos, limit, entry, line)) {
      line = CodeLine{};
      line.kind = CodeLine::Kind::Raw;
      line.offset = pos;
      line.size = 1;
    }
    mayStartTemplate = endsFlow(line);
    lines.push_back(line);
    pos += line.size;
  }
}

// An entry finishing with 0x22 belongs to the nearest earlier entry of its block that does not;
// the others, unreadable ones included, are their own unit. With none before it in the block the
// unit stays -1. Entries that decodeBlock discovers are covered only if this runs afterwards.
void Disassembler::assignUnits() {
  int unit = -1;
  uint32_t block = UINT32_MAX;
  for (auto& [key, index] : entryIndex_) {
    if (key.first != block) {
      block = key.first;
      unit = -1;
    }
    EntryView& e = entries_[index];
    if (!e.decoded || e.templates.back().finishCode() != 0x22) unit = index;
    e.unit = unit;
  }
}

}  // namespace korvel::kbc

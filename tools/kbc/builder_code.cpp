// Instructions to items: opcode bytes and operand indexes, with jumps kept symbolic for layout.
#include <cctype>

#include "builder.h"
#include "lexer.h"
#include "native_builtins.h"
#include "parser.h"
#include "suggest.h"
#include "vm/frame_template.h"

namespace korvel::kbc {
namespace {

std::optional<TableKind> shapeKind(char letter) {
  switch (letter) {
    case 'N':
    case 'I':
    case 'X':
    case 'E': return TableKind::Numeric;
    case 'S': return TableKind::String;
    case 'A': return TableKind::NumericArray;
    case 'T': return TableKind::StringArray;
    default: return std::nullopt;
  }
}

// Turns a shape into the wording of an error message: "Ns" becomes "num, label". Brackets mark the
// optional operand, dots a repeated one.
std::string describeShape(const char* shape) {
  std::string out;
  for (const char* c = shape; *c; ++c) {
    if (!out.empty()) out += ", ";
    switch (*c) {
      case 'N': out += "num"; break;
      case 'I': out += "integer"; break;
      case 'S': out += "str"; break;
      case 'A': out += "numarray"; break;
      case 'T': out += "strarray"; break;
      case 's': out += "label"; break;
      case 'u': out += "count"; break;
      case 'G': out += "(labels)"; break;
      case 'X': out += "index..."; break;
      case 'E': out += "[end code]"; break;
      default: out += "operands..."; break;
    }
  }
  return out.empty() ? "no operands" : out;
}

[[noreturn]] void operandCount(const Statement& s, const char* shape) {
  throw SourceError(s.line,
                    s.name + " takes " + describeShape(shape) + "; " + std::to_string(s.args.size()) + " given");
}

}  // namespace

// The match is case-sensitive; resolveInstruction does its own lowercase pass to suggest a
// spelling.
const OpcodeInfo* findMnemonic(const std::string& name) {
  for (const OpcodeInfo& op : kOpcodeInfo) {
    if (name == op.name) return &op;
  }
  return nullptr;
}

// Counts only the bytes this item adds. The opcode in front of a jump sits in the preceding Bytes
// item, and a Goto with 3 targets at width 2 takes 6. Labels and line events mark a position and
// take no room.
uint32_t Item::size() const {
  switch (kind) {
    case Kind::Bytes: return static_cast<uint32_t>(bytes.size());
    case Kind::Jump: return static_cast<uint32_t>(width);
    case Kind::Goto: return static_cast<uint32_t>(width * targets.size());
    case Kind::Label:
    case Kind::Line: return 0;
  }
  return 0;
}

// Takes the contents of `bytes` and leaves it empty, so the caller can flush before a symbolic
// item and go on appending to the same buffer. An empty buffer adds no item, which lets callers
// flush unconditionally at the end.
void ImageBuilder::pushBytes(Bytes& bytes, int line) {
  if (bytes.empty()) return;
  Item item;
  item.kind = Item::Kind::Bytes;
  item.line = line;
  item.bytes = std::move(bytes);
  bytes.clear();
  blocks_[block_].items.push_back(std::move(item));
}

void ImageBuilder::pushJump(const Term& t, int line) {
  Item item;
  item.kind = Item::Kind::Jump;
  item.line = line;
  if (t.form == Term::Form::Identifier) {
    // The label is not looked up here, since it may be defined further down the block.
    item.target = t.text;
  } else if (t.form == Term::Form::Integer) {
    if (signedShortSize(t.integer) == 0) throw SourceError(line, "displacement out of range");
    item.fixedDisp = true;
    item.disp = static_cast<int32_t>(t.integer);
    // A written displacement has a known value, so its width is settled now; a label jump keeps
    // the default width of 1 until layout.
    item.width = signedShortSize(t.integer);
  } else {
    throw SourceError(line, "a jump goes to a label or by a written displacement like +4");
  }
  blocks_[block_].items.push_back(std::move(item));
}

void ImageBuilder::resolveBlock(size_t block) {
  // The helpers called below find the block they append to through block_, so it must be set
  // first.
  block_ = block;
  BlockState& b = blocks_[block];
  const Block& src = p_.blocks[block];
  // These placeholders occupy index 0, so the first listed numeric descriptor and the first listed
  // call get index 1. The listed ones are added before any statement is resolved, because an
  // instruction may refer to a call by its index.
  b.tables[0].push_back(Descriptor{});  // the never-selected entry 0 of the numeric table
  b.calls.push_back(CallRef{});         // the never-selected entry 0 of the call table
  for (int k = 0; k < kTableCount; ++k) {
    for (const Term& t : src.tables[k]) {
      try {
        b.tables[k].push_back(resolveDescriptor(t, static_cast<TableKind>(k)));
      } catch (const SourceError& e) {
        error(e.line(), e.what());
      }
    }
  }
  for (const Term& t : src.calls) {
    try {
      b.calls.push_back(callRef(t));
    } catch (const SourceError& e) {
      error(e.line(), e.what());
    }
  }
  // Errors are caught per statement, so one run can report several. Items pushed before the throw
  // stay in the block.
  for (const Statement& s : src.statements) {
    try {
      resolveStatement(s);
    } catch (const SourceError& e) {
      error(e.line(), e.what());
    }
  }
}

void ImageBuilder::resolveStatement(const Statement& s) {
  BlockState& b = blocks_[block_];
  Item item;
  item.line = s.line;
  switch (s.kind) {
    case Statement::Kind::Label:
    case Statement::Kind::EntryStart: {
      item.kind = Item::Kind::Label;
      item.label = s.kind == Statement::Kind::Label ? s.name : p_.entries[s.entry].name;
      // Entry names and plain labels share one namespace within a block.
      if (b.labels.count(item.label)) throw SourceError(s.line, "label '" + item.label + "' is already defined");
      // Stores the index the item is about to receive, so this must come before the push. A byte
      // offset is not known until layout.
      b.labels[item.label] = b.items.size();
      b.items.push_back(std::move(item));
      if (s.kind == Statement::Kind::Label) return;
      b.currentEntry = static_cast<int>(s.entry);
      const Entry& e = p_.entries[s.entry];
      // A raw entry gets its label but no template bytes.
      if (e.raw) return;
      Bytes bytes;
      // The encoded templates follow the entry label directly, in order, each paired with the
      // layout of the same index.
      for (size_t t = 0; t < e.templates.size(); ++t) {
        Bytes one = encodeTemplate(e.templates[t], entries_[s.entry].layouts[t]);
        bytes.insert(bytes.end(), one.begin(), one.end());
      }
      pushBytes(bytes, s.line);
      return;
    }
    case Statement::Kind::RawBytes: {
      // Copied because pushBytes empties its argument and the statement is const.
      Bytes bytes = s.bytes;
      pushBytes(bytes, s.line);
      return;
    }
    case Statement::Kind::LineTable:
      if (p_.blocks[block_].lineTable) {
        throw SourceError(s.line, "this block has an explicit .linetable; line directives cannot add to it");
      }
      item.kind = Item::Kind::Line;
      item.event = s.event;
      b.items.push_back(std::move(item));
      return;
    case Statement::Kind::Instruction: resolveInstruction(s); return;
  }
}

void ImageBuilder::resolveInstruction(const Statement& s) {
  const OpcodeInfo* op = findMnemonic(s.name);
  if (!op) {
    std::vector<std::string> names;
    for (const OpcodeInfo& o : kOpcodeInfo) names.push_back(o.name);
    std::optional<std::string> near = nearestName(s.name, names);
    throw SourceError(s.line, "unknown instruction '" + s.name + "'" + (near ? "; did you mean " + *near + "?" : ""));
  }
  if (op->code == static_cast<uint8_t>(Opcode::Builtin) || op->code == static_cast<uint8_t>(Opcode::BuiltinHigh)) {
    resolveBuiltin(s, *op);
    return;
  }
  if (op->code == static_cast<uint8_t>(Opcode::Call)) {
    resolveCall(s);
    return;
  }
  Bytes bytes{op->code};
  resolveShape(s, *op, bytes);
  pushBytes(bytes, s.line);
}

// Walks the shape letter by letter, consuming arguments in step. Table indexes and counts are
// appended to `bytes` behind the opcode; a jump or jump table first flushes that buffer, so that
// items stay in code order.
void ImageBuilder::resolveShape(const Statement& s, const OpcodeInfo& op, Bytes& bytes) {
  const std::string shape = op.shape;
  size_t arg = 0;
  for (size_t i = 0; i < shape.size(); ++i) {
    char letter = shape[i];
    if (letter == 'E') {
      // The end code is optional: with no argument left nothing is written.
      if (arg < s.args.size()) encodeOperand(s.args[arg++], TableKind::Numeric, bytes);
      continue;
    }
    if (letter == 'X') {
      size_t after = shape.size() - i - 1;
      // Besides reporting missing operands, this keeps the subtraction in the loop from wrapping.
      // X takes what the later letters leave over: for shape "AXN" with 5 arguments, A takes the
      // first, X the next three and N the last.
      if (s.args.size() < arg + after) operandCount(s, op.shape);
      while (arg < s.args.size() - after) encodeOperand(s.args[arg++], TableKind::Numeric, bytes);
      continue;
    }
    if (arg >= s.args.size()) operandCount(s, op.shape);
    const Term& t = s.args[arg++];
    if (auto kind = shapeKind(letter)) {
      encodeOperand(t, *kind, bytes);
    } else if (letter == 's') {
      pushBytes(bytes, s.line);
      pushJump(t, s.line);
    } else if (letter == 'u') {
      if (t.form != Term::Form::Integer || unsignedShortSize(t.integer) == 0 || t.integer < 0) {
        throw SourceError(s.line, "expected a number in 0..4194303");
      }
      appendUnsignedShort(bytes, static_cast<uint32_t>(t.integer));
    } else if (letter == 'G') {
      if (t.form != Term::Form::List) throw SourceError(s.line, "the jump table is a list: (L1, L2, ...)");
      // The count goes into the plain bytes, and only the displacements become a symbolic item,
      // because their width is still open.
      appendUnsignedShort(bytes, static_cast<uint32_t>(t.items.size()));
      pushBytes(bytes, s.line);
      Item item;
      item.kind = Item::Kind::Goto;
      item.line = s.line;
      item.targets = t.items;
      blocks_[block_].items.push_back(std::move(item));
    }
  }
  // Surplus arguments are an error too; without this test they would be dropped silently.
  if (arg != s.args.size()) operandCount(s, op.shape);
}

// Lists the operand tables a caller must supply, following the order of the templates and of the
// bindings within each. Bindings without an operand add nothing: numeric, none, string gives
// {Numeric, String}.
std::vector<TableKind> ImageBuilder::entryOperandKinds(int entry) {
  std::vector<TableKind> kinds;
  for (const Template& t : p_.entries[entry].templates) {
    for (const Binding& b : t.bindings) {
      const BindingInfo* info = findBinding(b.code);
      if (!info) continue;
      switch (info->operand) {
        case BindingOperand::None: break;
        case BindingOperand::Numeric:
        case BindingOperand::Integer: kinds.push_back(TableKind::Numeric); break;
        case BindingOperand::String: kinds.push_back(TableKind::String); break;
        case BindingOperand::NumericArray: kinds.push_back(TableKind::NumericArray); break;
        case BindingOperand::StringArray: kinds.push_back(TableKind::StringArray); break;
      }
    }
  }
  return kinds;
}

// Operands from args[first] on: typed by `kinds` when the callee is known, else each by its own
// declared type or prefix.
void ImageBuilder::calleeOperands(const Statement& s, size_t first, const std::vector<TableKind>* kinds, Bytes& bytes) {
  size_t given = s.args.size() - first;
  if (kinds && kinds->size() != given) {
    std::string list;
    for (TableKind k : *kinds) list += std::string(list.empty() ? "" : ", ") + tableKindName(k);
    throw SourceError(s.line, "the callee takes " + std::to_string(kinds->size()) + " operand(s) (" +
                                  (list.empty() ? "none" : list) + "); " + std::to_string(given) + " given");
  }
  for (size_t i = 0; i < given; ++i) {
    const Term& t = s.args[first + i];
    if (kinds) {
      encodeOperand(t, (*kinds)[i], bytes);
      continue;
    }
    if (t.form == Term::Form::RawIndex) {
      encodeOperand(t, TableKind::Numeric, bytes);
      continue;
    }
    auto kind = termKind(t);
    if (!kind) {
      throw SourceError(t.line, "cannot tell which table this operand belongs to: write n:, s:, na: or sa: before it");
    }
    encodeOperand(t, *kind, bytes);
  }
}

// Writes the opcode, the call-table index and then the operands. When the target is an entry with
// templates, those fix the number and types of the operands; otherwise each operand has to show
// its own table.
void ImageBuilder::resolveCall(const Statement& s) {
  if (s.args.empty()) throw SourceError(s.line, "Call takes a target entry and the callee's operands");
  Bytes bytes{static_cast<uint8_t>(Opcode::Call)};
  const Term& target = s.args[0];
  int entry = -1;
  if (target.form == Term::Form::TableIndex) {
    // @k names call-table entry k directly (for tables listed with .calls).
    const auto& calls = blocks_[block_].calls;
    if (target.integer < 0 || static_cast<size_t>(target.integer) >= calls.size()) {
      throw SourceError(s.line, "@" + std::to_string(target.integer) + " is beyond the call table");
    }
    appendUnsignedShort(bytes, static_cast<uint32_t>(target.integer));
    // Stays -1 when the listed call is a raw routine and offset, which leaves the operands
    // untyped.
    entry = calls[target.integer].entry;
  } else {
    appendUnsignedShort(bytes, callIndex(target));
    if (target.form == Term::Form::Identifier) entry = entryIndex(target.text, s.line);
  }
  std::vector<TableKind> kinds;
  bool known = entry >= 0 && !p_.entries[entry].raw;
  if (known) kinds = entryOperandKinds(entry);
  calleeOperands(s, 1, known ? &kinds : nullptr, bytes);
  pushBytes(bytes, s.line);
}

namespace {

const char* kindNoun(TableKind k) {
  switch (k) {
    case TableKind::Numeric: return "a number";
    case TableKind::String: return "a string";
    case TableKind::NumericArray: return "a numeric array";
    case TableKind::StringArray: return "a string array";
  }
  return "?";
}

// How an operand term is named in a message.
std::string termName(const Term& t) {
  if (t.prefix) return std::string("the operand marked ") + tableKindName(*t.prefix) + ":";
  switch (t.form) {
    case Term::Form::NumericConst: return "the constant " + formatNumericLiteral(t.bits);
    case Term::Form::StringConst: return "the constant " + quoteString(t.text);
    default: return "'" + t.text + "'";
  }
}

std::string operandList(const NativeBuiltin& builtin, const BuiltinShape& shape) {
  size_t n = shape.operands.size();
  std::string count = shape.calleeParametersFollow ? "at least " + std::to_string(n) : std::to_string(n);
  if (n == 0 && !shape.calleeParametersFollow) return "no operands";
  return count + (n == 1 ? " operand (" : " operands (") + builtin.operands + ")";
}

}  // namespace

// The operands of a native built-in: as many as its operand list names, each of the kind listed.
// After "..." (built-in 94) the callee's parameters follow, typed by their own declarations.
void ImageBuilder::nativeBuiltinOperands(const Statement& s, const NativeBuiltin& builtin, Bytes& bytes) {
  const BuiltinShape shape = nativeShape(builtin);
  const std::vector<TableKind> tables = shapeTables(shape);
  size_t given = s.args.size() - 1;
  if (given < tables.size() || (given > tables.size() && !shape.calleeParametersFollow)) {
    throw SourceError(s.line, describeBuiltin(builtin) + " takes " + operandList(builtin, shape) + "; " +
                                  std::to_string(given) + " given");
  }
  for (size_t i = 0; i < tables.size(); ++i) {
    const Term& t = s.args[1 + i];
    std::optional<TableKind> kind;
    try {
      kind = termKind(t);
    } catch (const SourceError&) {
      // An unknown name: encoding the operand reports it as every operand does.
    }
    if (kind && *kind != tables[i]) {
      throw SourceError(t.line, "operand " + std::to_string(i + 1) + " of " + describeBuiltin(builtin) + " is " +
                                    std::string(shape.operands[i].text) + ", " + kindNoun(tables[i]) + "; " +
                                    termName(t) + " is " + kindNoun(*kind));
    }
    encodeOperand(t, tables[i], bytes);
  }
  if (shape.calleeParametersFollow) calleeOperands(s, 1 + tables.size(), nullptr, bytes);
}

// Builtin N picks the opcode by the number: 0x94 below 256, 0x9C (number - 256) from 256 on.
void ImageBuilder::resolveBuiltin(const Statement& s, const OpcodeInfo& op) {
  if (s.args.empty() || s.args[0].form != Term::Form::Integer) {
    throw SourceError(s.line, s.name + " takes the built-in number first");
  }
  int64_t n = s.args[0].integer;
  bool high = op.code == static_cast<uint8_t>(Opcode::BuiltinHigh);
  if (n < 0 || n > (high ? 255 : 511)) {
    throw SourceError(s.line,
                      high ? "BuiltinHigh takes 0..255 (built-ins 256..511)" : "built-in numbers lie in 0..511");
  }
  uint32_t number = static_cast<uint32_t>(high ? n + 256 : n);
  Bytes bytes{static_cast<uint8_t>(number < 256 ? Opcode::Builtin : Opcode::BuiltinHigh),
              static_cast<uint8_t>(number & 0xFF)};
  for (const auto& [defined, target] : p_.builtins) {
    if (defined == number && target.form == Term::Form::Identifier) {
      int e = entryIndex(target.text, target.line);
      if (!p_.entries[e].raw) {
        std::vector<TableKind> kinds = entryOperandKinds(e);
        calleeOperands(s, 1, &kinds, bytes);
        pushBytes(bytes, s.line);
        return;
      }
    }
  }
  const NativeBuiltin* native = findNativeBuiltin(number);
  if (!native) {
    calleeOperands(s, 1, nullptr, bytes);
  } else {
    nativeBuiltinOperands(s, *native, bytes);
  }
  pushBytes(bytes, s.line);
}

}  // namespace korvel::kbc

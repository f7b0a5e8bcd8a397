// The assembler's view of a source file after parsing: blocks of statements, entries with their
// frame templates, and the image-wide declarations. Nothing here is laid out yet.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "numbers.h"

namespace korvel::kbc {

// Which descriptor table an operand indexes.
enum class TableKind : uint8_t { Numeric = 0, String = 1, NumericArray = 2, StringArray = 3 };
inline constexpr int kTableCount = 4;
const char* tableKindName(TableKind kind);  // "num", "str", "numarray", "strarray"

// One argument of an instruction or directive as written.
struct Term {
  enum class Form {
    Identifier,    // label, entry, local, or qualified name like unit.x
    Integer,       // plain number: displacement, count, built-in number
    NumericConst,  // #5, #2.5, #x7FF8000000000000
    StringConst,   // "text"
    Descriptor,    // [FrameCell 48]
    TableIndex,    // @5: entry 5 of the table the position uses
    RawIndex,      // ?5: operand byte(s) for index 5 of a table kbc cannot tell
    RoutineEntry,  // {routine offset}
    List,          // ( ... )
  };
  Form form = Form::Integer;
  int line = 0;
  std::string text;                 // identifier or string constant bytes
  int64_t integer = 0;              // Integer, TableIndex, RawIndex; mode for Descriptor
  uint64_t bits = 0;                // NumericConst: the 8 bytes, low word first as a little-endian number
  uint32_t offset = 0;              // Descriptor offset; RoutineEntry offset
  uint32_t routine = 0;             // RoutineEntry routine index
  std::optional<TableKind> prefix;  // n: s: na: sa:
  std::vector<Term> items;          // List
};

enum class VarType : uint8_t { Numeric, String, NumericArray, StringArray, Untyped };

// One binding code of a template with its further bytes and the name it declares.
struct Binding {
  uint8_t code = 0;
  int line = 0;
  std::vector<std::string> names;                    // the declared name(s); several for reserved slots
  uint32_t number = 0;                               // max length, channel number, slot count or shared kind
  int8_t dims = 0;                                   // array shapes
  std::vector<std::pair<int32_t, uint32_t>> bounds;  // {lower bound, extent}
  uint32_t maxLength = 0x7FFFFFFF;
  std::string procedure, library;  // external routine
};

struct Template {
  int line = 0;
  std::optional<uint32_t> frameOverride;  // .frame: write this c instead of the computed one
  std::vector<std::string> numericLocals;
  std::vector<std::string> stringLocals;
  std::vector<Binding> bindings;  // ends with the finishing code once complete
  // What the order rules need of the bindings appended so far (bindingOrderProblem), kept as
  // they are appended so that a long template is not walked again at every code.
  bool referenceBound = false;
  bool channelBound = false;
  bool finished() const;
  uint8_t finishCode() const;  // 0 when not finished
};

struct Entry {
  std::string name;
  int line = 0;
  size_t block = 0;
  bool raw = false;  // no template: the bytes that follow are the user's
  std::vector<Template> templates;
};

// A line-table event at a code position.
struct LineEvent {
  uint8_t code = 0;  // a line-table byte code; 0 for a source line (.line)
  uint32_t lineNumber = 0;
  std::string name;  // routine or inner name
};

struct Statement {
  enum class Kind { Label, Instruction, EntryStart, RawBytes, LineTable };
  Kind kind = Kind::Label;
  int line = 0;
  std::string name;  // label name or mnemonic
  std::vector<Term> args;
  size_t entry = 0;  // EntryStart
  Bytes bytes;       // RawBytes
  LineEvent event;   // LineTable
};

struct SharedChannels {
  int line = 0;
  uint8_t kind = 9;
  int16_t first = 1;
  std::vector<int16_t> channels;
};

struct Block {
  std::string name;
  int line = 0;
  std::vector<Statement> statements;
  std::vector<Term> tables[kTableCount];  // explicit descriptor entries, before any automatic ones
  std::vector<Term> calls;                // explicit call-table entries
  std::optional<SharedChannels> sharedChannels;
  std::optional<Bytes> lineTable;  // explicit line table bytes, used as they stand
  int lineTableLine = 0;
};

struct HeaderOverride {
  int line = 0;
  uint64_t value = 0;
  Bytes magic;  // for the magic field
};

struct NamedConst {
  std::string name;
  int line = 0;
  Term value;  // NumericConst or StringConst
};

struct Program {
  std::string file;
  std::vector<Block> blocks;
  std::vector<Entry> entries;
  std::map<std::string, HeaderOverride> header;
  std::optional<Term> start;
  std::vector<std::pair<uint32_t, Term>> builtins;  // number, entry reference
  std::vector<NamedConst> consts;
  std::vector<Term> numbers;  // explicit numeric area values, in order
  std::vector<Term> strings;  // explicit string constants, in order
  std::optional<uint32_t> region2Offset;
  std::optional<uint32_t> region3BackOffset;
};

}  // namespace korvel::kbc

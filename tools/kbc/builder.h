// The assembler's working state: per-block items waiting for layout, the four descriptor tables
// and the call table of each block, the image-wide constant pools.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "assembler.h"
#include "frame_layout.h"
#include "line_table.h"
#include "native_builtins.h"
#include "source.h"
#include "vm/opcodes.h"

namespace korvel::kbc {

struct Descriptor {
  uint16_t mode = 0;
  uint16_t offset = 0;
  int stringConst = -1;  // a string constant: its offset is known once the pointer table is complete
  int line = 0;          // where it was first used, for errors found late
  bool sameAs(const Descriptor& o) const {
    return mode == o.mode && offset == o.offset && stringConst == o.stringConst;
  }
};

struct CallRef {
  int entry = -1;  // an entry of the program, or -1 for a raw {routine offset}
  uint32_t routine = 0;
  uint32_t offset = 0;
  bool sameAs(const CallRef& o) const {
    return entry == o.entry && (entry >= 0 || (routine == o.routine && offset == o.offset));
  }
};

// A piece of a block's code. Jumps and computed-GOTO tables have widths that depend on distances,
// so they stay symbolic until layout.
struct Item {
  enum class Kind { Bytes, Jump, Goto, Label, Line };
  Kind kind = Kind::Bytes;
  int line = 0;
  Bytes bytes;
  std::string target;      // Jump to a label
  bool fixedDisp = false;  // Jump with a written displacement
  int32_t disp = 0;
  std::vector<Term> targets;  // Goto entries: labels or written displacements
  int width = 1;              // bytes per displacement
  std::string label;          // Label
  LineEvent event;            // Line
  uint32_t position = 0;      // body offset, set by layout
  uint32_t size() const;
};

struct BlockState {
  std::vector<Item> items;
  std::vector<Descriptor> tables[kTableCount];
  std::vector<CallRef> calls;
  std::map<std::string, size_t> labels;  // name -> item index
  uint32_t codeEnd = 0;
  Bytes code;  // the laid-out code, from body offset kCodeStart
  int currentEntry = -1;
};

struct EntryState {
  std::vector<FrameLayout> layouts;  // one per template
  int unit = -1;                     // the entry whose frame the unit modes address
  uint32_t position = 0;             // entry offset in its block's body
};

class ImageBuilder {
 public:
  explicit ImageBuilder(const Program& program);
  AsmResult run();

 private:
  // builder_operands.cpp
  void encodeIndex(uint32_t index, Bytes& out, int line);
  void encodeOperand(const Term& t, TableKind kind, Bytes& out);
  Descriptor resolveDescriptor(const Term& t, TableKind kind);
  Descriptor resolveName(const std::string& name, TableKind kind, int line);
  Descriptor numericConstant(uint64_t bits, int line);
  Descriptor stringConstant(const std::string& text, int line);
  const Term* namedConst(const std::string& name, int line);
  uint32_t addDescriptor(TableKind kind, const Descriptor& d);
  std::optional<TableKind> termKind(const Term& t);
  const FrameLayout* frameFor(const std::string& qualifier, int line);
  uint32_t callIndex(const Term& target);
  CallRef callRef(const Term& target);
  int entryIndex(const std::string& name, int line);

  // builder_code.cpp
  void resolveBlock(size_t block);
  void resolveStatement(const Statement& s);
  void resolveInstruction(const Statement& s);
  void resolveShape(const Statement& s, const OpcodeInfo& op, Bytes& bytes);
  void resolveBuiltin(const Statement& s, const OpcodeInfo& op);
  void nativeBuiltinOperands(const Statement& s, const NativeBuiltin& builtin, Bytes& bytes);
  void resolveCall(const Statement& s);
  void calleeOperands(const Statement& s, size_t first, const std::vector<TableKind>* kinds, Bytes& bytes);
  std::vector<TableKind> entryOperandKinds(int entry);
  void pushBytes(Bytes& bytes, int line);
  void pushJump(const Term& t, int line);

  // assembler.cpp
  void prepareEntries();
  bool labelsKnown(const BlockState& b);
  void layoutBlock(size_t block);
  bool relax(BlockState& b);
  void emitCode(BlockState& b);
  Bytes finishBlock(size_t block);
  Bytes buildImage();
  void applyHeaderOverrides(Bytes& image);
  void checkEntryExists();
  void checkProtectedBlocks();
  void error(int line, const std::string& what);
  void warning(int line, const std::string& what);

  const Program& p_;
  std::vector<std::pair<int, std::string>> errors_;
  std::vector<std::pair<int, std::string>> warnings_;
  std::vector<BlockState> blocks_;
  std::vector<EntryState> entries_;
  std::map<std::string, int> entryNames_;
  std::vector<uint64_t> numbers_;
  std::vector<std::string> strings_;
  size_t block_ = 0;
  int startEntry_ = -1;
  uint32_t region2_ = 0;
};

// The instruction row of a mnemonic, or nullptr.
const OpcodeInfo* findMnemonic(const std::string& name);

}  // namespace korvel::kbc

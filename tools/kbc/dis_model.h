// The disassembler's working state: entries found in the image with their decoded templates, and
// each block's code decoded into instructions, templates and raw bytes.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "disassembler.h"
#include "frame_layout.h"
#include "image_reader.h"
#include "native_builtins.h"
#include "vm/opcodes.h"

namespace korvel::kbc {

struct EntryView {
  std::string name;
  uint32_t block = 0;
  uint32_t offset = 0;
  bool decoded = false;  // the template could be read
  std::vector<Template> templates;
  std::vector<FrameLayout> layouts;
  uint32_t end = 0;  // body offset after the template(s)
  int unit = -1;
};

struct DecodedOperand {
  enum class Kind { Table, Raw, Jump, Unsigned, Goto };
  Kind kind = Kind::Table;
  TableKind table = TableKind::Numeric;
  uint32_t value = 0;  // table index, raw index or unsigned number
  int32_t disp = 0;
  uint32_t end = 0;  // body offset after the operand: the base of a displacement
  std::vector<int32_t> disps;
  std::vector<uint32_t> ends;
  int width = 1;
};

struct CodeLine {
  enum class Kind { Entry, Instruction, Raw };
  Kind kind = Kind::Raw;
  uint32_t offset = 0;
  uint32_t size = 0;
  int entry = -1;  // Entry: the entry; Instruction: the entry whose frame names the operands
  const OpcodeInfo* op = nullptr;
  uint32_t builtin = 0;
  uint32_t callIndex = 0;
  std::vector<DecodedOperand> operands;
};

class Disassembler {
 public:
  Disassembler(const ImageView& image, bool explicitTables) : img_(image), explicit_(explicitTables) {}
  std::string run();

 private:
  // dis_decode.cpp
  void findEntries();
  int addEntry(uint32_t block, uint32_t offset);
  int entryAt(uint32_t block, uint32_t offset) const;
  bool decodeTemplates(EntryView& e, bool strict);
  bool readTemplate(Cursor& in, bool strict, std::vector<Template>& out);
  void nameLocals(EntryView& e);
  void decodeBlock(uint32_t block);
  bool decodeInstruction(uint32_t block, uint32_t pos, uint32_t limit, int entry, CodeLine& line);
  void decodeOperands(Cursor& in, const BlockView& b, const char* shape, int entry, CodeLine& line);
  void decodeCallee(Cursor& in, const BlockView& b, int callee, const NativeBuiltin* native, CodeLine& line);
  DecodedOperand tableOperand(Cursor& in, const BlockView& b, TableKind kind);
  void assignUnits();

  // dis_print.cpp
  void printHeader(std::string& out);
  void printConstants(std::string& out);
  void printBlock(std::string& out, uint32_t block);
  void printTemplate(std::string& out, const EntryView& e);
  void printInstruction(std::string& out, uint32_t block, const CodeLine& line);
  std::string operandText(uint32_t block, const CodeLine& line, const DecodedOperand& op);
  std::string descriptorText(const DescriptorView& d, TableKind kind, int entry, std::string* comment);
  std::string localName(const FrameLayout* frame, uint32_t offset, bool reference, TableKind kind);
  std::string entryRef(uint32_t routine, uint32_t offset) const;
  std::string targetText(uint32_t block, uint32_t target, int32_t disp) const;
  bool lineEvents(uint32_t block, std::multimap<uint32_t, std::string>& events);
  const FrameLayout* sharedFrame(uint32_t kind) const;
  std::string constName(size_t stringIndex) const;

  const ImageView& img_;
  bool explicit_;
  std::vector<EntryView> entries_;
  std::map<std::pair<uint32_t, uint32_t>, int> entryIndex_;
  std::vector<std::vector<CodeLine>> code_;           // per block
  std::vector<std::map<uint32_t, bool>> boundaries_;  // per block: offsets where a line starts
  std::vector<bool> stringUsed_, numberUsed_;
  std::map<size_t, std::string> messageNames_;  // string record index -> constant name
  int startEntry_ = -1;
  // dis_infer.cpp: for each raw operand byte of the block being printed, in code order, the
  // table whose entry it first uses, or -1 (empty when no complete assignment was found).
  void inferRawOperands(uint32_t block);
  std::vector<int> rawChoices_;
  size_t rawSeen_ = 0;
};

}  // namespace korvel::kbc

// The listing as a whole: header, constants, blocks with their line-table events interleaved, and
// the check that the listing assembles back to the input.
#include "disassembler.h"

#include <algorithm>
#include <set>

#include "assembler.h"
#include "dis_model.h"
#include "image/image_format.h"
#include "image/line_table_codes.h"
#include "lexer.h"
#include "parser.h"
#include "vm/operand_modes.h"

namespace korvel::kbc {

// Builds the complete listing and checks it by assembling it again. disassemble() reads the image
// and calls run(), which decodes all blocks before writing text, since an operand in one block can
// name an entry in another. run() then records where lines start, which constants operands use and
// which strings are message tables, and prints header, constants and blocks from that state. When
// the result does not give the input bytes back, a new Disassembler writes a second listing with
// explicit tables, and one that still differs is returned with a note on top.
bool isMessageText(const std::string& text, std::vector<std::pair<std::string, std::string>>& lines);

namespace {

std::string numberList(const std::vector<std::string>& items) {
  std::string s;
  for (const std::string& i : items) s += (s.empty() ? "" : ", ") + i;
  return s;
}

}  // namespace

// Directives appear only for values that differ from what is expected, such as a region 3 back
// offset unequal to the string table size, so an ordinary image shows little more than .start.
void Disassembler::printHeader(std::string& out) {
  const Bytes& b = img_.bytes;
  out += "; kbc dis: " + std::to_string(b.size()) + " bytes; string area " + std::to_string(img_.sizes[0]) +
         ", numeric area " + std::to_string(img_.sizes[1]) + ", string table " + std::to_string(img_.sizes[2]) +
         ", routines " + std::to_string(img_.blocks.size()) + ", code " + std::to_string(img_.sizes[4]) + "\n";
  if (!img_.magicOk()) {
    out += ".header magic " + hex(b[0]) + ", " + hex(b[1]) + ", " + hex(b[2]) + ", " + hex(b[3]) + "\n";
  }
  if (img_.version != kImageVersion) out += ".header version " + std::to_string(img_.version) + "\n";
  if (img_.region2Offset != 0) out += ".region2 " + std::to_string(img_.region2Offset) + "\n";
  if (img_.region3BackOffset != img_.sizes[2]) out += ".region3 " + std::to_string(img_.region3BackOffset) + "\n";
  out += ".start " + entryRef(img_.startRoutine, img_.startOffset) + "\n";
  for (uint32_t n = 0; n < kBuiltinCount; ++n) {
    const auto& def = img_.builtins[n];
    // Either field alone makes the slot worth listing: routine 0 with a nonzero offset is still an
    // entry.
    if (def.entryOffset != 0 || def.routine != 0) {
      out += ".builtin " + std::to_string(n) + " " + entryRef(def.routine, def.entryOffset) + "\n";
    }
  }
}

void Disassembler::printConstants(std::string& out) {
  if (explicit_) {
    for (size_t i = 0; i < img_.numbers.size(); i += 8) {
      std::vector<std::string> items;
      for (size_t j = i; j < img_.numbers.size() && j < i + 8; ++j)
        items.push_back(formatNumericLiteral(img_.numbers[j]));
      out += ".numbers " + numberList(items) + "\n";
    }
    for (const std::string& s : img_.strings) out += ".strings " + quoteString(s) + "\n";
    return;
  }
  for (size_t i = 0; i < img_.strings.size(); ++i) {
    std::vector<std::pair<std::string, std::string>> lines;
    if (messageNames_.count(i) && isMessageText(img_.strings[i], lines)) {
      out += ".messages " + messageNames_.at(i) + "\n";
      for (const auto& [code, text] : lines) out += "    " + code + " " + text + "\n";
      out += ".end\n";
    } else if (!stringUsed_[i]) {
      out += ".const str" + std::to_string(i) + " " + quoteString(img_.strings[i]) + "\n";
    }
  }
  for (size_t i = 0; i < img_.numbers.size(); ++i) {
    if (!numberUsed_[i]) out += ".const num" + std::to_string(i) + " " + formatNumericLiteral(img_.numbers[i]) + "\n";
  }
}

// Line-table events at the code offsets they belong to. Fails when an event falls where no
// directive can stand (inside an instruction), in which case the table is listed byte by byte.
bool Disassembler::lineEvents(uint32_t block, std::multimap<uint32_t, std::string>& events) {
  const BlockView& b = img_.blocks[block];
  uint32_t line = 0;
  for (const LineItem& item : b.lineItems) {
    std::string text;
    uint32_t at = item.start;
    switch (item.kind) {
      case LineItem::Kind::Delta: continue;
      case LineItem::Kind::Line:
        if (item.start == 0 && item.lineNumber == line) continue;  // the assembler adds this one itself
        text = ".line " + std::to_string(item.lineNumber);
        line = item.lineNumber;
        break;
      case LineItem::Kind::Name:
        text = std::string(item.code == linecode::kRoutineName ? ".name " : ".inner ") + quoteString(item.name);
        line = 0;
        if (at == 0) at = kCodeStart;  // before the first line nothing is open: any place will do
        break;
      case LineItem::Kind::Marker:
        switch (item.code) {
          case linecode::kHandlerBlockBegin: text = ".protect"; break;
          case linecode::kHandlerBlockEnd: text = ".handler"; break;
          case linecode::kHandlerBlockEndAlt: text = ".handler_alt"; break;
          case linecode::kNoEffect: text = ".line_nop"; break;
          case linecode::kConstructBegin: text = ".construct"; break;
          case linecode::kConstructCheck: text = ".construct_check"; break;
          default: text = ".construct_end"; break;
        }
        if (at == 0) at = kCodeStart;
        break;
      case LineItem::Kind::End: return true;
      case LineItem::Kind::Invalid: return false;
    }
    // Events gathered so far stay in the map on failure, so the caller has to clear it.
    if (!boundaries_[block].count(at)) return false;
    // A multimap keeps insertion order among equal keys, so events at one offset print in table
    // order.
    events.emplace(at, text);
  }
  return true;
}

void Disassembler::printBlock(std::string& out, uint32_t block) {
  const BlockView& b = img_.blocks[block];
  out += "\n.block b" + std::to_string(block) + "  ; routine " + std::to_string(block) + ", body at image offset " +
         hex(b.base) + ", " + std::to_string(b.length) + " bytes\n";
  if (explicit_) {
    static const char* kinds[] = {"num", "str", "numarray", "strarray"};
    for (int k = 0; k < kTableCount; ++k) {
      for (size_t i = k == 0 ? 1 : 0; i < b.tables[k].size(); ++i) {
        const DescriptorView& d = b.tables[k][i];
        const char* name = operandModeName(d.mode);
        out += std::string(".table ") + kinds[k] + " [" + (name ? name : hex(d.mode)) + " " + std::to_string(d.offset) +
               "]  ; " + std::to_string(i) + "\n";
      }
    }
    for (size_t i = 1; i < b.calls.size(); ++i)
      out += ".calls " + entryRef(b.calls[i].routine, b.calls[i].offset) + "\n";
  }
  if (b.sharedChannels) {
    std::vector<std::string> chans;
    for (int16_t c : b.sharedChannels->channels) chans.push_back(std::to_string(c));
    out += ".shared_channels " + std::to_string(b.sharedChannels->kind) + " " +
           std::to_string(b.sharedChannels->first) + ": " + numberList(chans) + "\n";
  }
  inferRawOperands(block);
  rawSeen_ = 0;
  std::multimap<uint32_t, std::string> events;
  if (explicit_ || !lineEvents(block, events)) {
    events.clear();
    for (const LineItem& item : b.lineItems) {
      std::vector<std::string> bytes;
      for (size_t i = 0; i < item.byteSize; ++i) bytes.push_back(hex(img_.bytes[item.byteOffset + i]));
      out += ".linetable " + numberList(bytes) + "  ; " + describeLineItem(item) + "\n";
    }
    // Bytes between the table's last code and the next section belong to it as far as the
    // layout goes; listing them keeps every later offset.
    for (uint32_t at = b.lineTableEnd; at < b.lineTableLimit; at += 12) {
      std::vector<std::string> bytes;
      for (uint32_t i = at; i < b.lineTableLimit && i < at + 12; ++i) bytes.push_back(hex(img_.bytes[b.base + i]));
      out += ".linetable " + numberList(bytes) + "  ; not read by the line scan\n";
    }
  }
  std::set<uint32_t> labels;
  for (const CodeLine& line : code_[block]) {
    for (const DecodedOperand& op : line.operands) {
      if (op.kind == DecodedOperand::Kind::Jump) labels.insert(op.end + op.disp);
      for (size_t i = 0; i < op.disps.size(); ++i) labels.insert(op.ends[i] + op.disps[i]);
    }
  }
  auto before = [&](uint32_t offset) {
    auto [from, to] = events.equal_range(offset);
    for (auto it = from; it != to; ++it) out += "    " + it->second + "\n";
    if (labels.count(offset) && entryAt(block, offset) < 0 && boundaries_[block].count(offset)) {
      out += "L" + std::to_string(offset) + ":\n";
    }
  };
  const auto& lines = code_[block];
  for (size_t i = 0; i < lines.size(); ++i) {
    const CodeLine& line = lines[i];
    before(line.offset);
    if (line.kind == CodeLine::Kind::Entry) {
      printTemplate(out, entries_[line.entry]);
    } else if (line.kind == CodeLine::Kind::Instruction) {
      printInstruction(out, block, line);
    } else {
      std::vector<std::string> bytes{hex(img_.bytes[b.base + line.offset])};
      uint32_t first = line.offset;
      while (i + 1 < lines.size() && lines[i + 1].kind == CodeLine::Kind::Raw && bytes.size() < 8 &&
             !labels.count(lines[i + 1].offset) && !events.count(lines[i + 1].offset)) {
        bytes.push_back(hex(img_.bytes[b.base + lines[++i].offset]));
      }
      std::string text = "    .byte " + numberList(bytes);
      if (text.size() < 44) text.append(44 - text.size(), ' ');
      char buf[16];
      std::snprintf(buf, sizeof buf, "%5u", first);
      out += text + " ; " + buf + ": not an instruction\n";
    }
  }
  before(b.codeEnd);
}

std::string Disassembler::run() {
  findEntries();
  code_.resize(img_.blocks.size());
  boundaries_.resize(img_.blocks.size());
  for (uint32_t b = 0; b < img_.blocks.size(); ++b) decodeBlock(b);
  // Runs once every block is decoded and before printing, where descriptorText reads the unit of
  // an entry.
  assignUnits();
  for (uint32_t b = 0; b < img_.blocks.size(); ++b) {
    for (const CodeLine& line : code_[b]) boundaries_[b][line.offset] = true;
    boundaries_[b][img_.blocks[b].codeEnd] = true;
  }
  stringUsed_.assign(img_.strings.size(), false);
  numberUsed_.assign(img_.numbers.size(), false);
  for (uint32_t b = 0; b < img_.blocks.size(); ++b) {
    for (const CodeLine& line : code_[b]) {
      for (const DecodedOperand& op : line.operands) {
        if (op.kind != DecodedOperand::Kind::Table) continue;
        const DescriptorView& d = img_.blocks[b].tables[static_cast<int>(op.table)][op.value];
        if (d.mode == static_cast<uint16_t>(OperandMode::Region3Cell)) {
          // This is the same arithmetic as in descriptorText; the two must agree, or a constant
          // would be marked under a different index than the one printed.
          int64_t at = int64_t{d.offset} + img_.sizes[2] - img_.region3BackOffset;
          if (at >= 0 && at % 4 == 0 && static_cast<size_t>(at / 4) < stringUsed_.size()) stringUsed_[at / 4] = true;
        } else if (d.mode == static_cast<uint16_t>(OperandMode::Region1Cell) ||
                   d.mode == static_cast<uint16_t>(OperandMode::Region2Cell)) {
          uint64_t o = d.offset + (d.mode == static_cast<uint16_t>(OperandMode::Region2Cell) ? img_.region2Offset : 0);
          if (o % 8 == 0 && o / 8 < numberUsed_.size()) numberUsed_[o / 8] = true;
        }
      }
    }
  }
  for (size_t i = 0; i < img_.strings.size(); ++i) {
    std::vector<std::pair<std::string, std::string>> lines;
    // Names have to exist before printing starts, since both the .messages blocks and the operands
    // that refer to them use this map. String 4 becomes messages4.
    if (isMessageText(img_.strings[i], lines)) messageNames_[i] = "messages" + std::to_string(i);
  }
  std::string out;
  printHeader(out);
  printConstants(out);
  for (uint32_t b = 0; b < img_.blocks.size(); ++b) printBlock(out, b);
  return out;
}

namespace {

// When one image is a prefix of the other, the shorter length is the answer: 96 equal bytes out of
// 96 and 100 give 96.
size_t firstDifference(const Bytes& a, const Bytes& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) return i;
  }
  return n;
}

}  // namespace

DisResult disassemble(const Bytes& image, const DisOptions& options) {
  ImageView view = readImage(image);
  DisResult result;
  result.text = Disassembler(view, options.explicitTables).run();
  if (!options.verify) return result;
  AsmResult again = assembleText(result.text, "listing");
  result.reproduces = again.ok() && again.image == image;
  if (!result.reproduces && !options.explicitTables) {
    std::string listing = Disassembler(view, true).run();
    AsmResult explicitAgain = assembleText(listing, "listing");
    if (explicitAgain.ok() && explicitAgain.image == image) {
      result.text = listing;
      result.reproduces = true;
      return result;
    }
    result.text = listing;
    again = explicitAgain;
  }
  if (!result.reproduces) {
    result.firstDifference = again.ok() ? firstDifference(again.image, image) : 0;
    std::string note = again.ok()
                           ? "; note: this listing assembles to different bytes (first difference at image offset " +
                                 hex(result.firstDifference) + ")\n"
                           : "; note: this listing does not assemble: " + again.errors.front() + "\n";
    result.text = note + result.text;
  }
  return result;
}

}  // namespace korvel::kbc

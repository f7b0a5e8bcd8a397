// Layout and image assembly: entries' frames, jump widths, the sections of each code block, the
// constant areas and the header.
#include "assembler.h"

#include <algorithm>

#include "builder.h"
#include "image/image_format.h"
#include "image/line_table_codes.h"
#include "lexer.h"
#include "parser.h"
#include "vm/frame_template.h"

namespace korvel::kbc {

ImageBuilder::ImageBuilder(const Program& program) : p_(program) {}

void ImageBuilder::error(int line, const std::string& what) { errors_.emplace_back(line, what); }

void ImageBuilder::warning(int line, const std::string& what) { warnings_.emplace_back(line, "warning: " + what); }

// An internal entry addresses the variables of the nearest unit entry before it in its block.
void ImageBuilder::prepareEntries() {
  entries_.resize(p_.entries.size());
  // -1 means that no unit entry has been met in the current block.
  int unit = -1;
  size_t block = SIZE_MAX;
  for (size_t i = 0; i < p_.entries.size(); ++i) {
    const Entry& e = p_.entries[i];
    entryNames_[e.name] = static_cast<int>(i);
    // Forgetting the unit at each change of block relies on the entries of one block standing next
    // to each other in the list.
    if (e.block != block) {
      block = e.block;
      unit = -1;
    }
    for (const Template& t : e.templates) entries_[i].layouts.push_back(layoutTemplate(t));
    // The last template decides. Finish code 0x22 keeps the unit found before, any other makes the
    // entry its own unit: for a unit, a 0x22 entry and another unit the results are 0, 0 and 2.
    uint8_t finish = e.templates.back().finishCode();
    if (finish != 0x22) unit = static_cast<int>(i);
    entries_[i].unit = unit;
  }
  // A start given as a routine and offset needs no lookup here; buildImage writes it straight into
  // the header. Without a start the first entry is used.
  if (p_.start) {
    try {
      if (p_.start->form == Term::Form::Identifier) startEntry_ = entryIndex(p_.start->text, p_.start->line);
    } catch (const SourceError& e) {
      error(e.line(), e.what());
    }
  } else if (!p_.entries.empty()) {
    startEntry_ = 0;
  }
}

// One pass of the width search: places all items with their present widths, then widens those
// whose target is out of reach. True means the positions are stale and another pass is needed.
// Widths only grow, even if a shorter form would fit later, so the passes cannot swing back and
// forth and must come to an end.
bool ImageBuilder::relax(BlockState& b) {
  // Positions count from the start of the block body, so they include the section words in front
  // of the code.
  uint32_t pos = kCodeStart;
  for (Item& item : b.items) {
    item.position = pos;
    pos += item.size();
  }
  b.codeEnd = pos;
  bool changed = false;
  auto target = [&](const Term& t, const Item& item, int32_t& disp, uint32_t end) {
    // A number is taken as the displacement itself; only a name is looked up and turned into a
    // distance.
    if (t.form == Term::Form::Integer) {
      disp = static_cast<int32_t>(t.integer);
      return;
    }
    auto it = b.labels.find(t.text);
    if (it == b.labels.end()) throw SourceError(item.line, "unknown label '" + t.text + "'");
    disp = static_cast<int32_t>(b.items[it->second].position) - static_cast<int32_t>(end);
  };
  for (Item& item : b.items) {
    if (item.kind == Item::Kind::Jump && !item.fixedDisp) {
      Term t;
      t.form = Term::Form::Identifier;
      t.text = item.target;
      // The distance counts from the end of the displacement, so widening moves its base too. A
      // one-byte jump at 30 to a label at 94 has 94 - 31 = 63 and fits; a label at 95 gives 64 and
      // needs two bytes, which pushes the label to 96 and the end to 32.
      target(t, item, item.disp, item.position + item.width);
      int need = signedShortSize(item.disp);
      if (need == 0) throw SourceError(item.line, "jump to '" + item.target + "' is too far");
      if (need > item.width) {
        item.width = need;
        changed = true;
      }
    } else if (item.kind == Item::Kind::Goto && item.width == 1) {
      // All entries of a table share one width, so the first target outside one byte's reach
      // widens the whole table. Each entry counts from its own end, not from the end of the table.
      for (size_t i = 0; i < item.targets.size(); ++i) {
        int32_t disp = 0;
        target(item.targets[i], item, disp, item.position + static_cast<uint32_t>(i + 1));
        if (disp < -64 || disp > 63) {
          item.width = 2;
          changed = true;
          break;
        }
      }
    }
  }
  return changed;
}

// Valid only after relax has returned false: jumps use the displacement stored by that last pass.
// Tables keep no displacements, so theirs are worked out again here.
void ImageBuilder::emitCode(BlockState& b) {
  for (Item& item : b.items) {
    switch (item.kind) {
      case Item::Kind::Bytes: b.code.insert(b.code.end(), item.bytes.begin(), item.bytes.end()); break;
      case Item::Kind::Jump: appendSignedShort(b.code, item.disp, item.width); break;
      case Item::Kind::Goto:
        for (size_t i = 0; i < item.targets.size(); ++i) {
          const Term& t = item.targets[i];
          int32_t disp = static_cast<int32_t>(t.integer);
          if (t.form != Term::Form::Integer) {
            // With two-byte entries the second one ends at position + 4.
            uint32_t end = item.position + static_cast<uint32_t>(item.width * (i + 1));
            disp = static_cast<int32_t>(b.items[b.labels.at(t.text)].position) - static_cast<int32_t>(end);
          }
          // A size of 0 means that no form fits, and 0 is not greater than the width, hence the
          // separate test. At width 1 it cannot occur, since relax has widened every table with a
          // target outside -64 to 63.
          if (signedShortSize(disp) > item.width || (item.width == 2 && signedShortSize(disp) == 0)) {
            throw SourceError(item.line, "computed GOTO target out of reach (more than 8191 bytes away)");
          }
          // A table of two-byte entries marks each with bit 7, which is the two-byte signed form.
          appendSignedShort(b.code, disp, item.width);
        }
        break;
      // These produce no code; finishBlock reads the positions of the line items later.
      case Item::Kind::Label:
      case Item::Kind::Line: break;
    }
  }
}

// Every jump and computed-GOTO target names a label of the block; each one that does not is
// reported, and the block is not laid out.
bool ImageBuilder::labelsKnown(const BlockState& b) {
  bool known = true;
  auto check = [&](const std::string& label, int line) {
    if (b.labels.count(label)) return;
    error(line, "unknown label '" + label + "'");
    known = false;
  };
  for (const Item& item : b.items) {
    if (item.kind == Item::Kind::Jump && !item.fixedDisp) check(item.target, item.line);
    if (item.kind != Item::Kind::Goto) continue;
    for (const Term& t : item.targets) {
      if (t.form != Term::Form::Integer) check(t.text, item.line);
    }
  }
  return known;
}

void ImageBuilder::layoutBlock(size_t block) {
  BlockState& b = blocks_[block];
  if (!labelsKnown(b)) return;
  try {
    while (relax(b)) {
    }
    emitCode(b);
  } catch (const SourceError& e) {
    error(e.line(), e.what());
    return;
  }
  for (size_t i = 0; i < p_.entries.size(); ++i) {
    if (p_.entries[i].block != block) continue;
    entries_[i].position = b.items[b.labels.at(p_.entries[i].name)].position;
    if (entries_[i].position > 0xFFFF) error(p_.entries[i].line, "entry offset beyond 65535");
  }
}

namespace {

void putLe16(Bytes& body, uint32_t at, uint32_t v) {
  body[at] = static_cast<uint8_t>(v);
  body[at + 1] = static_cast<uint8_t>(v >> 8);
}

}  // namespace

// Body: the seven section words, the code, then the descriptor tables, the call table, the line
// table and the shared-channel table. Empty tables get offset 0.
Bytes ImageBuilder::finishBlock(size_t block) {
  BlockState& b = blocks_[block];
  const Block& src = p_.blocks[block];
  // The section words start as 0, which is what an absent section keeps.
  Bytes body(kCodeStart, 0);
  body.insert(body.end(), b.code.begin(), b.code.end());
  uint32_t tableSize = static_cast<uint32_t>(4 * strings_.size());
  // Region 3 begins this many bytes before the end of the string table; by default that is the
  // table's start.
  uint32_t back = p_.region3BackOffset.value_or(tableSize);
  // Stores the current end of the body as the section's offset, so it has to be called just before
  // the section's bytes are appended.
  auto section = [&](int word, bool present) {
    if (!present) return;
    if (body.size() > 0xFFFF) error(src.line, "block '" + src.name + "' is larger than 64 KiB");
    putLe16(body, 2 * word, static_cast<uint32_t>(body.size()));
  };
  for (int k = 0; k < kTableCount; ++k) {
    const auto& table = b.tables[k];
    // Table 0 counts as empty while it has a single entry, the other tables only when they have
    // none.
    section(k, table.size() > (k == 0 ? 1u : 0u));
    if (table.size() <= (k == 0 ? 1u : 0u)) continue;
    for (const Descriptor& d : table) {
      uint32_t offset = d.offset;
      if (d.stringConst >= 0) {
        // With 10 strings the table takes 40 bytes. If region 3 starts 24 before its end, constant
        // 5 gets 20 + 24 - 40 = 4, while constant 3 gets -4 and is refused. The 64-bit type keeps
        // such a result negative.
        int64_t o = int64_t{4} * d.stringConst + back - tableSize;
        if (o < 0 || o > 0xFFFF) error(d.line, "string constant out of reach of region 3: adjust .region3");
        offset = static_cast<uint32_t>(o);
      }
      appendLe16(body, d.mode);
      appendLe16(body, static_cast<uint16_t>(offset));
    }
  }
  section(kCallTableSection, b.calls.size() > 1);
  if (b.calls.size() > 1) {
    for (const CallRef& c : b.calls) {
      bool entry = c.entry >= 0;
      appendLe16(body, static_cast<uint16_t>(entry ? entries_[c.entry].position : c.offset));
      appendLe16(body, static_cast<uint16_t>(entry ? p_.entries[c.entry].block : c.routine));
    }
  }
  section(kLineTableSection, true);
  // A table given in the source is copied as it stands; otherwise one is encoded from the line
  // items and their final positions.
  if (src.lineTable) {
    body.insert(body.end(), src.lineTable->begin(), src.lineTable->end());
  } else {
    std::vector<PlacedLineEvent> events;
    for (const Item& item : b.items) {
      if (item.kind == Item::Kind::Line) events.push_back({item.event, item.position, item.line});
    }
    try {
      Bytes lines = encodeLineTable(events, b.codeEnd);
      body.insert(body.end(), lines.begin(), lines.end());
    } catch (const SourceError& e) {
      error(e.line(), e.what());
    }
  }
  if (src.sharedChannels) {
    const SharedChannels& sc = *src.sharedChannels;
    section(kSharedChannelSection, true);
    // The count and the kind take one byte each, the first channel and every listed channel two:
    // three channels make 10 bytes.
    body.push_back(static_cast<uint8_t>(sc.channels.size()));
    body.push_back(sc.kind);
    appendLe16(body, static_cast<uint16_t>(sc.first));
    for (int16_t ch : sc.channels) appendLe16(body, static_cast<uint16_t>(ch));
  }
  // The check in section covers only where a section starts; the last one can still run past the
  // limit.
  if (body.size() > 0xFFFF) error(src.line, "block '" + src.name + "' is larger than 64 KiB");
  return body;
}

namespace {

// The stored size leaves out the padding: 5 bytes of data give 8 + 5 = 13, filled up to 16, with 5
// in the size word. Padding follows the length of the whole buffer, so records must start in an
// empty or aligned one.
void appendRecord(Bytes& out, const uint8_t* data, size_t size) {
  appendLe32(out, kConstantRefCount);
  appendLe32(out, static_cast<uint32_t>(size));
  out.insert(out.end(), data, data + size);
  while (out.size() % 4 != 0) out.push_back(0);
}

}  // namespace

Bytes ImageBuilder::buildImage() {
  Bytes strings, numbers, stringTable, routineTable, code;
  for (const std::string& s : strings_) {
    appendLe32(stringTable, static_cast<uint32_t>(strings.size() + 4));
    appendRecord(strings, reinterpret_cast<const uint8_t*>(s.data()), s.size());
  }
  for (uint64_t bits : numbers_) {
    appendLe32(numbers, static_cast<uint32_t>(bits));
    appendLe32(numbers, static_cast<uint32_t>(bits >> 32));
  }
  uint32_t codeBase = kStringAreaOffset +
                      static_cast<uint32_t>(strings.size() + numbers.size() + stringTable.size() + 4 * blocks_.size());
  for (size_t i = 0; i < blocks_.size(); ++i) {
    Bytes body = finishBlock(i);
    appendLe32(routineTable, codeBase + static_cast<uint32_t>(code.size()) + 4);
    appendRecord(code, body.data(), body.size());
  }
  Bytes image(kStringAreaOffset, 0);
  std::copy(std::begin(kImageMagic), std::end(kImageMagic), image.begin());
  writeLe32(&image[4], kImageVersion);
  writeLe32(&image[8], static_cast<uint32_t>(strings.size()));
  writeLe32(&image[12], static_cast<uint32_t>(numbers.size()));
  writeLe32(&image[16], static_cast<uint32_t>(stringTable.size()));
  writeLe32(&image[20], static_cast<uint32_t>(routineTable.size()));
  writeLe32(&image[24], static_cast<uint32_t>(code.size()));
  if (p_.start && p_.start->form == Term::Form::RoutineEntry) {
    writeLe16(&image[28], static_cast<uint16_t>(p_.start->offset));
    writeLe16(&image[30], static_cast<uint16_t>(p_.start->routine));
  } else if (startEntry_ >= 0) {
    writeLe16(&image[28], static_cast<uint16_t>(entries_[startEntry_].position));
    writeLe16(&image[30], static_cast<uint16_t>(p_.entries[startEntry_].block));
  }
  writeLe32(&image[32], region2_);
  writeLe32(&image[36], p_.region3BackOffset.value_or(static_cast<uint32_t>(stringTable.size())));
  for (const auto& [number, target] : p_.builtins) {
    uint8_t* def = &image[kBuiltinDefinitionOffset + 4 * number];
    if (readLe32(def) != 0) error(target.line, "built-in " + std::to_string(number) + " is defined twice");
    try {
      CallRef r = callRef(target);
      writeLe16(def, static_cast<uint16_t>(r.entry >= 0 ? entries_[r.entry].position : r.offset));
      writeLe16(def + 2, static_cast<uint16_t>(r.entry >= 0 ? p_.entries[r.entry].block : r.routine));
    } catch (const SourceError& e) {
      error(e.line(), e.what());
    }
  }
  for (const Bytes* part : {&strings, &numbers, &stringTable, &routineTable, &code}) {
    image.insert(image.end(), part->begin(), part->end());
  }
  applyHeaderOverrides(image);
  return image;
}

// Overrides write the header word only; the layout stays as computed. That is the point: they
// make images whose header lies about them.
void ImageBuilder::applyHeaderOverrides(Bytes& image) {
  static const std::map<std::string, std::pair<uint32_t, int>> fields = {
      {"version", {4, 4}},           {"stringAreaSize", {8, 4}},    {"numericAreaSize", {12, 4}},
      {"stringTableSize", {16, 4}},  {"routineTableSize", {20, 4}}, {"codeSize", {24, 4}},
      {"startOffset", {28, 2}},      {"startRoutine", {30, 2}},     {"region2Offset", {32, 4}},
      {"region3BackOffset", {36, 4}}};
  for (const auto& [name, h] : p_.header) {
    if (name == "magic") {
      std::copy(h.magic.begin(), h.magic.end(), image.begin());
      continue;
    }
    auto [at, width] = fields.at(name);
    if (width == 2) {
      writeLe16(&image[at], static_cast<uint16_t>(h.value));
    } else {
      writeLe32(&image[at], static_cast<uint32_t>(h.value));
    }
  }
}

AsmResult ImageBuilder::run() {
  region2_ = p_.region2Offset.value_or(0);
  blocks_.resize(p_.blocks.size());
  prepareEntries();
  for (const Term& t : p_.numbers) numbers_.push_back(t.bits);
  for (const Term& t : p_.strings) strings_.push_back(t.text);
  for (size_t b = 0; b < p_.blocks.size(); ++b) resolveBlock(b);
  // Named constants that no operand used still belong in the image (a message table is found by
  // the library, not by this block's code); they follow the used ones in declaration order.
  for (const NamedConst& c : p_.consts) {
    try {
      if (c.value.form == Term::Form::NumericConst) {
        numericConstant(c.value.bits, c.line);
      } else {
        stringConstant(c.value.text, c.line);
      }
    } catch (const SourceError& e) {
      error(e.line(), e.what());
    }
  }
  for (size_t b = 0; b < p_.blocks.size(); ++b) layoutBlock(b);
  checkEntryExists();
  AsmResult result;
  if (errors_.empty()) result.image = buildImage();
  if (errors_.empty()) checkProtectedBlocks();
  result.errors = formatMessages(p_.file, std::move(errors_));
  result.warnings = formatMessages(p_.file, std::move(warnings_));
  if (!result.errors.empty()) result.image.clear();
  return result;
}

// An image without an entry has nothing to start; the run-time would stop with an internal error.
// Only a main entry written as {routine offset} may name code that is not there: that is how the
// loader's checks are tested.
void ImageBuilder::checkEntryExists() {
  if (!p_.entries.empty() || (p_.start && p_.start->form == Term::Form::RoutineEntry)) return;
  if (p_.blocks.empty()) {
    error(1, "nothing to run: the source has no .block with an .entry, and an image needs a main entry");
    return;
  }
  error(p_.blocks.front().line,
        "block '" + p_.blocks.front().name + "' has no .entry, and an image needs a main entry to start at");
}

namespace {

// Whether the code from one item of a block up to a later one can raise an error: anything but leaving the handler
// block, jumps and no-ops can. A block may end with a line of its own that holds only
// LeaveHandlerBlock, so that no error can arise on the line its handler starts on.
bool mayRaise(const Item& from, const Item& to) {
  constexpr uint8_t harmless[] = {static_cast<uint8_t>(Opcode::LeaveHandlerBlock),
                                  static_cast<uint8_t>(Opcode::Nop),
                                  static_cast<uint8_t>(Opcode::Nop2),
                                  static_cast<uint8_t>(Opcode::Jump),
                                  static_cast<uint8_t>(Opcode::JumpIfSet),
                                  static_cast<uint8_t>(Opcode::JumpIfClear)};
  for (const Item* item = &from; item != &to; ++item) {
    if (item->kind != Item::Kind::Bytes || item->bytes.empty()) continue;
    if (std::find(std::begin(harmless), std::end(harmless), item->bytes[0]) == std::end(harmless)) return true;
  }
  return false;
}

}  // namespace

// The run-time finds a protected block through the line table: an error is trapped when the line
// entry covering it lies between the block's markers, and the handler's exception record is
// written only when the handler starts on another line than the one that raised. kbc writes line
// entries for .line directives alone, so a block without one is never protected, and a handler
// whose .line follows .handler starts on the block's last line.
void ImageBuilder::checkProtectedBlocks() {
  for (size_t i = 0; i < blocks_.size(); ++i) {
    if (p_.blocks[i].lineTable) continue;
    struct Open {
      int line;
      uint32_t position;
      bool sawLine;
    };
    std::vector<Open> open;
    const Item* lastLine = nullptr;
    for (const Item& item : blocks_[i].items) {
      if (item.kind != Item::Kind::Line) continue;
      uint8_t code = item.event.code;
      if (code == 0) {
        lastLine = &item;
        for (Open& o : open) o.sawLine = true;
      } else if (code == linecode::kRoutineName || code == linecode::kInnerName) {
        lastLine = nullptr;
      } else if (code == linecode::kHandlerBlockBegin) {
        open.push_back({item.line, item.position, false});
      } else if ((code == linecode::kHandlerBlockEnd || code == linecode::kHandlerBlockEndAlt) && !open.empty()) {
        Open o = open.back();
        open.pop_back();
        if (!o.sawLine && item.position > o.position) {
          warning(o.line,
                  "this protected block has no .line inside it, so the line scan never finds it and its "
                  "handler never runs: give its first line a .line after .protect");
        } else if (o.sawLine && lastLine && mayRaise(*lastLine, item)) {
          std::string n = std::to_string(lastLine->event.lineNumber);
          warning(item.line, "the handler starts on line " + n +
                                 ", the protected block's last line: an error "
                                 "raised on line " +
                                 n +
                                 " reaches it with no exception recorded (error code 0); "
                                 "give the handler's first .line before .handler");
        }
      }
    }
  }
}

AsmResult assembleProgram(const Program& program) { return ImageBuilder(program).run(); }

AsmResult assembleText(const std::string& text, const std::string& fileName) {
  ParseResult parsed = parseSource(text, fileName);
  // A program with syntax errors is not assembled at all; the caller gets the parser's messages
  // alone.
  if (!parsed.errors.empty()) {
    AsmResult r;
    r.errors = std::move(parsed.errors);
    return r;
  }
  return assembleProgram(parsed.program);
}

}  // namespace korvel::kbc

// Templates of each binding code, the frame layout behind local offsets, operand modes picked for
// names and constants, line tables, and the image's areas and header.
#include <gtest/gtest.h>

#include "frame_layout.h"
#include "image/image_format.h"
#include "kbc_support.h"
#include "line_table.h"
#include "parser.h"
#include "vm/operand_modes.h"

namespace korvel::kbc {
namespace {

using test::assembleOk;
using test::codeOf;
using test::hexList;
using test::lineTableOf;

// Assembles short sources and compares bytes of the resulting image with expected hex, or reads
// the image back and checks its fields. The frame and line-table groups also call the layout,
// encoding and decoding functions directly with values built by hand. One sum runs through many
// expectations: a frame takes 36 bytes plus 8 for each slot or cell, which fixes both the
// template's first byte and the offsets of locals.
struct TemplateCase {
  const char* declarations;
  const char* bytes;
};

// Each expected string opens with half the frame size, then the counts of numeric and string
// locals, then the bindings. Two numeric locals and one string give 36 + 3 * 8 = 60, so the first
// byte is 30, or 0x1E. Array bounds are stored as lower bound and extent: -1 to 8 becomes FF FF FF
// FF and 10. A .frame directive replaces the computed first byte.
TEST(KbcAsmTemplate, EachBindingCodeWithItsFurtherBytes) {
  const TemplateCase cases[] = {
      {".num a, b\n.str s\n.finish unit", "1E 02 01 20"},
      {".strlen s 80\n.finish unit", "16 00 00 02 00 00 50 20"},
      {".numarray a(1 to 10, 0 to 4)\n.finish unit",
       "16 00 00 04 02 00 00 00 01 00 00 00 0A 00 00 00 00 00 00 00 05 7F FF FF FF 20"},
      {".strarray t(-1 to 8) len 20\n.finish unit", "16 00 00 06 01 FF FF FF FF 00 00 00 0A 00 00 00 14 20"},
      {".param num x\n.finish unit", "16 00 00 08 20"},
      {".param str x\n.finish unit", "16 00 00 0A 20"},
      {".param numarray x\n.finish unit", "16 00 00 0C 20"},
      {".param strarray x\n.finish unit", "16 00 00 0E 20"},
      {".ref num x\n.finish unit", "16 00 00 10 20"},
      {".ref str x\n.finish unit", "16 00 00 12 20"},
      {".ref numarray x\n.finish unit", "16 00 00 14 20"},
      {".ref strarray x\n.finish unit", "16 00 00 16 20"},
      {".out num x\n.finish unit", "16 00 00 18 20"},
      {".out str x\n.finish unit", "16 00 00 1A 20"},
      {".channel 300\n.finish unit", "16 00 00 1C 81 2C 20"},
      {".reserve p, q\n.finish unit", "1A 00 00 1E 02 20"},
      {".reserve 3\n.finish unit", "1E 00 00 1E 03 20"},
      {".pad\n.finish unit", "12 00 00 00 20"},
      {".finish internal", "12 00 00 22"},
      {".num v\n.finish shared 10\n.finish unit", "16 01 00 24 0A 12 00 00 20"},
      {".ref num v\n.finish external \"proc\", \"lib.so\"", "16 00 00 10 26 70 72 6F 63 00 6C 69 62 2E 73 6F 00"},
      {".frame 99\n.finish unit", "63 00 00 20"},
  };
  for (const auto& c : cases) {
    Bytes image = assembleOk(std::string(".block b\n.entry main\n") + c.declarations + "\n");
    EXPECT_EQ(hexList(codeOf(image)), c.bytes) << c.declarations;
  }
}

Binding binding(uint8_t code, const char* name = nullptr) {
  Binding b;
  b.code = code;
  if (name) b.names = {name};
  return b;
}

// Slots start at 40 and step up by 8, string locals before bindings; cells start at 2c - 4 and
// step down by 8, numeric locals before the parameter p. The two runs meet with arr at 56 and p at
// 64.
TEST(KbcFrameLayout, SlotsFromTheTopCellsFromTheBottom) {
  Template t;
  t.numericLocals = {"a", "b"};
  t.stringLocals = {"s"};
  t.bindings = {binding(0x08, "p"), binding(0x10, "r"), binding(0x04, "arr"), binding(0x20)};
  FrameLayout f = layoutTemplate(t);
  // 3 slots (s, r, arr) and 3 cells (a, b, p): 2c = 36 + 48.
  EXPECT_EQ(f.c, 42u);
  EXPECT_EQ(f.find("s")->offset, 40u);
  EXPECT_EQ(f.find("r")->offset, 48u);
  EXPECT_TRUE(f.find("r")->reference);
  EXPECT_EQ(f.find("arr")->offset, 56u);
  EXPECT_EQ(f.find("a")->offset, 80u);  // 2c - 4
  EXPECT_EQ(f.find("b")->offset, 72u);
  EXPECT_EQ(f.find("p")->offset, 64u);
}

TEST(KbcFrameLayout, TheShippedMainTemplateSize) {
  Template t;
  // Only counts matter for the size, so the names stay empty: 151 + 43 + 32 gives the 226, and the
  // closing 0x20 binding adds nothing.
  t.numericLocals.assign(151, "");
  t.stringLocals.assign(43, "");
  for (int i = 0; i < 32; ++i) t.bindings.push_back(binding(0x04));
  t.bindings.push_back(binding(0x20));
  EXPECT_EQ(layoutTemplate(t).c, 922u);  // 36 + 8 * 226 = 1844
}

struct ModeCase {
  const char* operand;
  int table;  // 0 numeric, 1 string, 2 numeric array
  uint16_t mode;
  uint16_t offset;
};

// Entry "inner" is internal to "main"; main's first template is a shared area of kind 9, which
// is also the outermost frame.
TEST(KbcAsmOperands, ModesPickedForNamesAndConstants) {
  // The frame of inner holds one cell and three slots, 36 + 4 * 8 = 68 bytes, so k is at 64 and
  // arr, r and ra are at 40, 48 and 56. The unit frame of main has 52 bytes, with s at 40 and x at
  // 48.
  const std::string frame =
      ".block b\n.entry main\n  .num sv\n  .finish shared 9\n  .num x\n  .str s\n  .finish unit\n  End\n"
      ".entry inner\n  .num k\n  .numarray arr(1 to 2)\n  .ref num r\n  .ref numarray ra\n  .finish internal\n";
  // sv keeps offset 40 whether reached through outer or shared9, since both lead to the same area;
  // only the mode differs. Bracketed operands store the given mode and number without a name
  // lookup.
  const ModeCase cases[] = {
      {"NumMove k, k", 0, 0x08, 64},
      {"NumMove r, r", 0, 0x18, 48},
      {"NumMove unit.x, k", 0, 0x00, 48},
      {"NumMove outer.sv, k", 0, 0x38, 40},
      {"NumMove shared9.sv, k", 0, 0x48, 40},
      {"NumMove #5, k", 0, 0x20, 0},
      {"StrAssignOp unit.s, unit.s", 1, 0x00, 40},
      {"StrAssignOp \"t\", unit.s", 1, 0x28, 0},
      {"NumMove [Shared2Cell 16], k", 0, 0x58, 16},
      {"NumMove [0x60 7], k", 0, 0x60, 7},
      {"NumElement arr, #1, r", 2, 0x08, 40},
      {"NumElement ra, #1, r", 2, 0x18, 56},
  };
  for (const auto& c : cases) {
    Bytes image = assembleOk(frame + c.operand + "\n");
    ImageView v = readImage(image);
    const auto& table = v.blocks[0].tables[c.table];
    // Numeric entry 0 is already taken by the frame text ahead of the operand, so the operand
    // under test is entry 1 there and entry 0 in the other tables. Asserting the size first keeps
    // a missing entry from being indexed.
    ASSERT_GT(table.size(), c.table == 0 ? 1u : 0u) << c.operand;
    const DescriptorView& d = table[c.table == 0 ? 1 : 0];
    EXPECT_EQ(d.mode, c.mode) << c.operand;
    EXPECT_EQ(d.offset, c.offset) << c.operand;
  }
}

// A back offset equal to the table's 8 bytes would put entry 0 at offset 0; with 12 the base lies
// 4 bytes before the table, and the offsets stored for the constants grow by 4.
TEST(KbcAsmOperands, Region3BaseFollowsItsBackOffset) {
  Bytes image = assembleOk(
      ".region3 12\n.block b\n.entry main\n.str s\n.finish unit\n"
      "StrAssignOp \"a\", s\nStrAssignOp \"b\", s\n");
  ImageView v = readImage(image);
  // Two entries (8 bytes); the base lies 12 bytes before the end, so entry k is at 4k + 4.
  EXPECT_EQ(v.region3BackOffset, 12u);
  EXPECT_EQ(v.blocks[0].tables[1][0].offset, 4u);
  EXPECT_EQ(v.blocks[0].tables[1][2].offset, 8u);
}

struct LineCase {
  const char* name;
  std::vector<PlacedLineEvent> events;
  uint32_t codeEnd;
  const char* bytes;
};

PlacedLineEvent line(uint32_t number, uint32_t at) { return {{0, number, ""}, at, 1}; }
PlacedLineEvent mark(uint8_t code, uint32_t at) { return {{code, 0, ""}, at, 1}; }

TEST(KbcLineTable, EncodesLinesMarkersAndGaps) {
  const LineCase cases[] = {
      {"no lines", {}, 20, "A3"},
      {"code before the first line", {line(10, 18), line(11, 25)}, 30, "D2 0A C7 01 C5 A3"},
      {"a protected block and its handler",
       {line(10, 14), mark(0xA0, 20), line(20, 20), mark(0xA1, 26), line(30, 26), mark(0xA7, 29)},
       29,
       "CE 0A C6 A0 C6 A1 C3 A7 A3"},
      {"a long line and a large step", {line(200, 14), line(300, 60)}, 61, "CE 80 00 C8 E0 00 2E 64 C1 A3"},
      {"names reset the line",
       {{{0xA8, 0, "ab"}, 14, 1}, line(5, 14), {{0xA9, 0, "c"}, 16, 1}, line(5, 16)},
       18,
       "A8 61 62 00 CE 05 C2 A9 63 00 05 C2 A3"},
      // The handler's line written before its marker: the line starts at the handler and the code
      // after the marker, the last in the block, keeps it (delta 0).
      {"code after the last marker keeps the line",
       {line(10, 14), mark(0xA0, 20), line(20, 20), line(30, 26), mark(0xA1, 26)},
       29,
       "CE 0A C6 A0 C6 C0 A1 00 C3 A3"},
      {"markers without lines cover nothing", {mark(0xA0, 14), mark(0xA1, 20)}, 24, "A0 A1 A3"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hexList(encodeLineTable(c.events, c.codeEnd)), c.bytes) << c.name;
    Bytes bytes = encodeLineTable(c.events, c.codeEnd);
    Cursor in(bytes.data(), 0, bytes.size());
    EXPECT_EQ(decodeLineTable(in).back().kind, LineItem::Kind::End) << c.name;
  }
}

TEST(KbcLineTable, DecodingFollowsTheRunningLineAndOffset) {
  Bytes bytes = encodeLineTable({line(10, 18), line(11, 25)}, 30);
  Cursor in(bytes.data(), 0, bytes.size());
  std::vector<LineItem> items = decodeLineTable(in);
  std::vector<std::string> seen;
  for (const LineItem& i : items) {
    if (i.kind == LineItem::Kind::Line) seen.push_back(std::to_string(i.lineNumber) + "@" + std::to_string(i.start));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"0@0", "10@18", "11@25"}));
}

TEST(KbcLineTable, DirectivesInCodeLandInTheBlocksTable) {
  Bytes image = assembleOk(
      ".block b\n.entry main\n.finish unit\n.name \"main\"\n.line 10\nNop\n"
      ".protect\n.line 20\nNop\nNop\n.handler\n.line 30\nEnd\n");
  // Template 14..18, line 10 at 18..19, 20 at 19..21, 30 at 21..22.
  EXPECT_EQ(hexList(lineTableOf(image)), "A8 6D 61 69 6E 00 D2 0A C1 A0 C2 A1 C1 A3");
}

TEST(KbcAsmImage, AreasHeaderAndRoutineTable) {
  Bytes image = assembleOk(
      ".start second\n.builtin 13 second\n"
      ".block one\n.entry first\n.str s\n.finish unit\nStrAssignOp \"hello\", s\n"
      "StrAssignOp \"\", s\n"
      ".block two\n.entry second\n.num x\n.finish unit\nNumMove #2.5, x\nNumMove #-1, x\n");
  ImageView v = readImage(image);
  EXPECT_TRUE(v.magicOk());
  EXPECT_EQ(v.version, kImageVersion);
  EXPECT_EQ(v.strings, (std::vector<std::string>{"hello", ""}));
  EXPECT_EQ(v.sizes[0], 16u + 8u);                           // "hello" padded to 8, "" as a bare record
  // A record is 8 bytes of count and length, then the padded text, so "hello" fills 16 bytes and
  // the empty string's record starts at 16.
  EXPECT_EQ(v.stringTable, (std::vector<uint32_t>{4, 20}));  // v = record offset + 4
  EXPECT_EQ(v.numbers.size(), 2u);
  EXPECT_EQ(v.numbers[1], 0xFFFFFFFFFFFFFFFFull);  // integer form of -1
  EXPECT_EQ(v.blocks.size(), 2u);
  EXPECT_EQ(v.region3BackOffset, 8u);
  // Routines count from 0, so block two is 1, and its first entry follows the 14 bytes of section
  // words.
  EXPECT_EQ(v.startRoutine, 1);
  EXPECT_EQ(v.startOffset, 14);
  EXPECT_EQ(v.builtins[13].routine, 1);
  EXPECT_EQ(v.builtins[13].entryOffset, 14);
  for (const BlockView& b : v.blocks) {
    EXPECT_EQ(b.refCount, kConstantRefCount);
    EXPECT_EQ(b.lengthField % 4, 0u);
  }
  // The records of constants and blocks hold count 2 and their length.
  EXPECT_EQ(readLe32(&image[kStringAreaOffset]), 2u);
  EXPECT_EQ(readLe32(&image[kStringAreaOffset + 4]), 5u);
}

// An override neither moves nor resizes an area: even with a code size of 7 the image keeps its
// length and its bytes from 32 on. Words are little-endian, so 2199, or 0x0897, is stored as 97 08
// 00 00.
TEST(KbcAsmImage, HeaderOverridesWriteOnlyTheWord) {
  const std::string body = ".block b\n.entry main\n.finish unit\nEnd\n";
  Bytes plain = assembleOk(body);
  Bytes changed = assembleOk(
      ".header version 2199\n.header magic 0xD4, 0x42, 0x55, 0x00\n"
      ".header codeSize 7\n.header startOffset 999\n" +
      body);
  ASSERT_EQ(plain.size(), changed.size());
  EXPECT_EQ(hexList(changed, 0, 8), "D4 42 55 00 97 08 00 00");
  EXPECT_EQ(readLe32(&changed[24]), 7u);
  EXPECT_EQ(readLe16(&changed[28]), 999);
  EXPECT_EQ(hexList(plain, 32), hexList(changed, 32));
}

// The messages become one string, joined by newlines after a fixed first line. As text, '-' sorts
// before the digits, so -555 moves ahead of 1002 and 3001.
TEST(KbcAsmImage, MessageTableIsSortedByCodeText) {
  Bytes image = assembleOk(
      ".start {0 0}\n.messages m\n  3001 Division by zero.\n  -555 System error.\n"
      "  1002 Overflow.\n.end\n");
  ImageView v = readImage(image);
  ASSERT_EQ(v.strings.size(), 1u);
  EXPECT_EQ(v.strings[0], "\" \" \n-555 System error.\n1002 Overflow.\n3001 Division by zero.");
}

}  // namespace
}  // namespace korvel::kbc

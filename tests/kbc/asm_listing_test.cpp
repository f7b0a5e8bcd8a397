// The code an assembled snippet produces, byte by byte, for every instruction; jump widths;
// the extended index rule; built-in opcode choice.
#include <gtest/gtest.h>

#include <set>

#include "kbc_support.h"
#include "vm/opcodes.h"
#include "vm/operand_modes.h"

namespace korvel::kbc {
namespace {

using test::assembleOk;
using test::codeOf;
using test::hexList;

// Every snippet runs in this frame; a callee follows it.
const std::string kPrefix =
    ".block b\n.entry main\n"
    "  .num x, y, z\n  .str s, t, u\n"
    "  .numarray a(1 to 10)\n  .strarray sa(1 to 5)\n  .numarray m(1 to 3, 1 to 3)\n"
    "  .reserve e\n  .finish unit\n";
// The callee gives the Call case something to name. It comes after the snippet, so snippetCode has
// to cut its bytes off the end.
const std::string kSuffix = "\n.entry callee\n  .param num p\n  .ref str q\n  .finish unit\n  Return\n";

// Assembles the snippet between prefix and suffix and gives back only the snippet's own bytes as
// hex. Two further assemblies measure what surrounds it: the bytes ahead of main's first
// instruction and the bytes of the callee.
std::string snippetCode(const std::string& snippet) {
  // A bare End is the single byte 96, so one less than this size is what precedes the first
  // instruction.
  size_t templateSize = codeOf(assembleOk(kPrefix + "End\n")).size() - 1;
  Bytes code = codeOf(assembleOk(kPrefix + snippet + kSuffix));
  // With an empty main, what is left after the leading bytes is the callee alone.
  size_t callee = codeOf(assembleOk(kPrefix + kSuffix)).size() - templateSize;
  return hexList(code, templateSize, code.size() - callee);
}

// The expected bytes start with the opcode as two hex digits; the coverage check below reads it
// from there.
struct ListingCase {
  const char* snippet;
  const char* bytes;
};

// A jump operand is 0x40 plus the distance from the operand's end, so a jump to the next
// instruction is 40 and "Jump back" onto itself is 3E, 2 bytes back. In ForStart both #1 operands
// are 02, because an equal constant reuses its table entry.
TEST(KbcAsmListing, EveryInstructionEncodesAsWritten) {
  const ListingCase cases[] = {
      {"JumpIfSet next\nnext:", "80 40"},
      {"JumpIfClear next\nnext:", "82 40"},
      {"back:\nJump back", "84 3E"},
      {"OnGoto x, 1, (l1, l2)\nl1:\nl2:", "86 01 01 02 41 40"},
      {"top:\nForStart x, #1, #10, #1, out\nForNext top\nout:", "88 01 02 03 02 42 8A 38"},
      {"top:\nForNext top", "8A 3E"},
      {"Gosub sub\nsub:", "8C 40"},
      {"GosubReturn", "8E"},
      {"Call callee, x, s", "90 01 01 00"},
      {"Return", "92"},
      {"Builtin 65, x, y", "94 41 01 02"},
      {"End #0", "96 01"},
      {"End", "96"},
      {"Nop", "98"},
      {"CauseException #1002, \"boom\"", "9A 01 00"},
      {"BuiltinHigh 44, x", "9C 2C 01"},
      {"EnterHandlerBlock h\nh:", "9E 40"},
      {"LeaveHandlerBlock", "A0"},
      {"NumMove x, y", "C0 01 02"},
      {"NumElement a, #3, e", "C2 00 01 02"},
      {"NumElementN m, #1, #2, e", "C4 00 01 02 03"},
      {"NumEqualTest x, y", "C6 01 02"},
      {"NumGreaterTest x, y", "C8 01 02"},
      {"NumGreaterEqualTest x, y", "CA 01 02"},
      {"NumAddOp x, y, z", "CC 01 02 03"},
      {"NumSubOp x, y, z", "CE 01 02 03"},
      {"NumMulOp x, y, z", "D0 01 02 03"},
      {"NumDivOp x, y, z", "D2 01 02 03"},
      {"StrAssignOp s, t", "E0 00 01"},
      {"StrElement sa, #2, e", "E2 00 01 00"},
      {"StrElementN sa, #1, e", "E4 00 01 00"},
      {"StrEqualTest s, t", "E6 00 01"},
      {"StrGreaterTest s, t", "E8 00 01"},
      {"StrGreaterEqualTest s, t", "EA 00 01"},
      {"StrConcat s, t, u", "EC 00 01 02"},
      {"StrSubstring s, #1, #3, t", "EE 00 01 02 01"},
      {"StrReplaceRange s, t, #2, #3", "F0 00 01 01 02"},
      {"Nop2", "FE"},
  };
  std::set<uint8_t> covered;
  for (const auto& c : cases) {
    EXPECT_EQ(snippetCode(c.snippet), c.bytes) << c.snippet;
    covered.insert(static_cast<uint8_t>(std::stoi(std::string(c.bytes).substr(0, 2), nullptr, 16)));
  }
  // An opcode added to kOpcodeInfo without a row above fails here by name.
  for (const OpcodeInfo& op : kOpcodeInfo) EXPECT_TRUE(covered.count(op.code)) << op.name << " has no case";
}

// The distance runs from the end of the operand. Forward, 70 is 0x46 and is written as 0xA000 +
// 70; 9000 is 0x2328 and needs three bytes, 0xE00000 + 9000.
TEST(KbcAsmListing, JumpsTakeTheShortestFormThatReaches) {
  std::string nops70, nops9000;
  for (int i = 0; i < 70; ++i) nops70 += "Nop\n";
  for (int i = 0; i < 9000; ++i) nops9000 += "Nop\n";
  EXPECT_EQ(snippetCode("Jump far\n" + nops70 + "far:").substr(0, 8), "84 A0 46");
  EXPECT_EQ(snippetCode("Jump far\n" + nops9000 + "far:").substr(0, 11), "84 E0 23 28");
  // Backward: -64 still fits one byte; one more Nop and the two-byte form reaches -66.
  std::string nops62, nops63;
  // 62 Nops and the two bytes of the jump make -64, the lowest one-byte distance. With 63 the jump
  // grows to three bytes, which itself adds to the distance: -(63 + 3) = -66, or 0xA000 - 66 =
  // 9FBE.
  for (int i = 0; i < 62; ++i) nops62 += "Nop\n";
  nops63 = nops62 + "Nop\n";
  std::string a = snippetCode("back:\n" + nops62 + "Jump back");
  std::string b = snippetCode("back:\n" + nops63 + "Jump back");
  EXPECT_EQ(a.substr(a.size() - 5), "84 00");
  EXPECT_EQ(b.substr(b.size() - 8), "84 9F BE");
  EXPECT_EQ(snippetCode("Jump +5"), "84 45");
}

// On its own the distance to near would fit one byte, but far's 70 does not, and one width serves
// the whole table.
TEST(KbcAsmListing, ComputedGotoTableWidensAllEntriesTogether) {
  std::string nops;
  for (int i = 0; i < 70; ++i) nops += "Nop\n";
  std::string code = snippetCode("OnGoto x, 0, (near, far)\nnear:\n" + nops + "far:");
  // Two-byte entries carry bit 7: near is 2 bytes on from entry 0's end, far 70 past entry 1's.
  EXPECT_EQ(code.substr(0, 23), "86 01 00 02 A0 02 A0 46");
}

// Numbers up to 255 go with opcode 94 as they are; from 256 the opcode is 9C and the byte holds
// the number less 256, so 511 becomes FF.
TEST(KbcAsmListing, BuiltinPicksItsOpcodeByNumber) {
  EXPECT_EQ(snippetCode("Builtin 255"), "94 FF");
  EXPECT_EQ(snippetCode("Builtin 256"), "9C 00");
  EXPECT_EQ(snippetCode("Builtin 511, x"), "9C FF 01");
}

// 300 distinct string constants: entries 128..191 of the string table are ExtendedIndex and
// operand 250 is the two bytes 0x80 0xBA (186 + 64).
TEST(KbcAsmListing, ExtendedIndexBeyond128Entries) {
  std::string src = ".block b\n.entry main\n.str s\n.finish unit\n";
  for (int i = 0; i < 300; ++i) src += "StrAssignOp \"c" + std::to_string(i) + "\", s\n";
  Bytes image = assembleOk(src);
  ImageView v = readImage(image);
  const auto& table = v.blocks[0].tables[1];
  ASSERT_EQ(table.size(), 300u + 64 + 1);  // the constants, the extended entries and s
  for (size_t i = 128; i < 192; ++i) EXPECT_EQ(table[i].mode, static_cast<uint16_t>(OperandMode::ExtendedIndex)) << i;
  // Entries 127 and 192 are ordinary constants on either side of the extended run.
  EXPECT_EQ(table[127].mode, static_cast<uint16_t>(OperandMode::Region3Cell));
  EXPECT_EQ(table[192].mode, static_cast<uint16_t>(OperandMode::Region3Cell));
  Bytes code = codeOf(image);
  // Template 4 bytes; StrAssignOp "cK" is E0 + operand + s's operand (index 1, one byte).
  size_t at = 4;
  // The offset moves on by the size of each instruction, so a wrong opcode byte stops the test:
  // after it the later offsets would mean nothing.
  for (int k = 0; k < 300; ++k) {
    // "c0" is entry 0 and s takes entry 1, so a later constant k is entry k + 1, moved up by 64
    // once that reaches 128. For k = 126 the index is 127; for k = 127 it is 192.
    uint32_t index = k == 0 ? 0 : k + 1 + (k + 1 >= 128 ? 64 : 0);
    ASSERT_EQ(code[at], 0xE0) << k;
    if (index < 128) {
      EXPECT_EQ(code[at + 1], index) << k;
      at += 3;
    } else {
      // The operand leaves out the 64 extended entries: index 192 is written as 128, bytes 80 80,
      // and the last one, 364, as 300, bytes 81 2C.
      uint32_t v16 = index - 64;
      EXPECT_EQ(code[at + 1], 0x80 | (v16 >> 8)) << k;
      EXPECT_EQ(code[at + 2], v16 & 0xFF) << k;
      if (index == 250) {
        EXPECT_EQ(hexList(code, at, at + 3), "E0 80 BA");
      }
      at += 4;
    }
  }
}

}  // namespace
}  // namespace korvel::kbc

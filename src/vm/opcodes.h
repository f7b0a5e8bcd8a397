// The instruction set, declared once. The interpreter's handler table, the disassembler's names and
// the assembler's names are all generated from KORVEL_OPCODES, so they cannot drift apart.
//
// Each row is X(opcode byte, name, operand shape). The shape lists the operands in the order they
// follow the opcode in the code stream, one letter each:
//   N  numeric operand (descriptor table 1)       I  numeric operand read as an integer (table 1)
//   S  string operand (table 2)                    A  numeric array operand (table 3)
//   T  string array operand (table 4)              s  signed short number (a jump displacement)
//   u  unsigned short number                       b  one raw byte (a built-in number)
//   X  one integer operand (table 1) per dimension of the array operand before it
//   G  the computed-GOTO table: an unsigned short count, then that many signed short numbers
//   P  the callee's parameter operands, decoded by the callee's frame template
//   E  an integer operand (table 1) that the instruction reads only when it ends the program
#pragma once

#include <cstdint>

#define KORVEL_OPCODES(X)            \
  X(0x80, JumpIfSet, "s")            \
  X(0x82, JumpIfClear, "s")          \
  X(0x84, Jump, "s")                 \
  X(0x86, OnGoto, "NuG")             \
  X(0x88, ForStart, "NNNNs")         \
  X(0x8A, ForNext, "s")              \
  X(0x8C, Gosub, "s")                \
  X(0x8E, GosubReturn, "")           \
  X(0x90, Call, "uP")                \
  X(0x92, Return, "")                \
  X(0x94, Builtin, "bP")             \
  X(0x96, End, "E")                  \
  X(0x98, Nop, "")                   \
  X(0x9A, CauseException, "IS")      \
  X(0x9C, BuiltinHigh, "bP")         \
  X(0x9E, EnterHandlerBlock, "s")    \
  X(0xA0, LeaveHandlerBlock, "")     \
  X(0xC0, NumMove, "NN")             \
  X(0xC2, NumElement, "AIN")         \
  X(0xC4, NumElementN, "AXN")        \
  X(0xC6, NumEqualTest, "NN")        \
  X(0xC8, NumGreaterTest, "NN")      \
  X(0xCA, NumGreaterEqualTest, "NN") \
  X(0xCC, NumAddOp, "NNN")           \
  X(0xCE, NumSubOp, "NNN")           \
  X(0xD0, NumMulOp, "NNN")           \
  X(0xD2, NumDivOp, "NNN")           \
  X(0xE0, StrAssignOp, "SS")         \
  X(0xE2, StrElement, "TIS")         \
  X(0xE4, StrElementN, "TXS")        \
  X(0xE6, StrEqualTest, "SS")        \
  X(0xE8, StrGreaterTest, "SS")      \
  X(0xEA, StrGreaterEqualTest, "SS") \
  X(0xEC, StrConcat, "SSS")          \
  X(0xEE, StrSubstring, "SIIS")      \
  X(0xF0, StrReplaceRange, "SSII")   \
  X(0xFE, Nop2, "")

namespace korvel {

enum class Opcode : uint8_t {
#define KORVEL_OPCODE_ENUM(code, name, shape) name = code,
  KORVEL_OPCODES(KORVEL_OPCODE_ENUM)
#undef KORVEL_OPCODE_ENUM
};

struct OpcodeInfo {
  uint8_t code;
  const char* name;
  const char* shape;
};

inline constexpr OpcodeInfo kOpcodeInfo[] = {
#define KORVEL_OPCODE_INFO(code, name, shape) {code, #name, shape},
    KORVEL_OPCODES(KORVEL_OPCODE_INFO)
#undef KORVEL_OPCODE_INFO
};
inline constexpr int kOpcodeCount = sizeof(kOpcodeInfo) / sizeof(kOpcodeInfo[0]);
static_assert(kOpcodeCount == 37);

// Bytes below this are never opcodes; in the assigned range only even bytes are opcodes.
inline constexpr uint8_t kFirstOpcode = 0x80;

// The row of an opcode byte, or nullptr for a byte that is not an instruction ("illegal op").
constexpr const OpcodeInfo* findOpcode(uint8_t code) {
  for (const OpcodeInfo& info : kOpcodeInfo) {
    if (info.code == code) return &info;
  }
  return nullptr;
}

}  // namespace korvel

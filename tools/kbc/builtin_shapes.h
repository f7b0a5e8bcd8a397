// Operand shapes of the native built-ins kbc knows, so that the assembler can check a call and the
// disassembler can decode one. Letters as in the opcode list (N, I, S, A, T, u); a trailing '*'
// means the rest is the callee's parameters (built-in 94). Built-ins not listed here are assembled
// from the operands' own types and shown as raw operand bytes by the disassembler.
#pragma once

#include <cstdint>

namespace korvel::kbc {

const char* builtinShape(uint32_t number);  // nullptr when kbc does not know the built-in

}  // namespace korvel::kbc

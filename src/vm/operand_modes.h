// Operand descriptors and the twelve addressing modes. An operand byte selects a 4-byte descriptor
// {16-bit mode code, 16-bit offset} in one of a routine's four descriptor tables; the mode code says
// from which base the offset is taken. The codes are byte offsets into an 8-byte-per-entry table of
// mode routines, which is why they step by 8.
#pragma once

#include <cstdint>

#define KORVEL_OPERAND_MODES(X) \
  X(0x00, UnitCell)             \
  X(0x08, FrameCell)            \
  X(0x10, UnitIndirect)         \
  X(0x18, FrameIndirect)        \
  X(0x20, Region1Cell)          \
  X(0x28, Region3Cell)          \
  X(0x30, Region2Cell)          \
  X(0x38, OutermostCell)        \
  X(0x40, ExtendedIndex)        \
  X(0x48, Shared0Cell)          \
  X(0x50, Shared1Cell)          \
  X(0x58, Shared2Cell)

namespace korvel {

enum class OperandMode : uint16_t {
#define KORVEL_OPERAND_MODE_ENUM(code, name) name = code,
  KORVEL_OPERAND_MODES(KORVEL_OPERAND_MODE_ENUM)
#undef KORVEL_OPERAND_MODE_ENUM
};

struct OperandModeInfo {
  uint16_t code;
  const char* name;
};

inline constexpr OperandModeInfo kOperandModeInfo[] = {
#define KORVEL_OPERAND_MODE_INFO(code, name) {code, #name},
    KORVEL_OPERAND_MODES(KORVEL_OPERAND_MODE_INFO)
#undef KORVEL_OPERAND_MODE_INFO
};
inline constexpr int kOperandModeCount = sizeof(kOperandModeInfo) / sizeof(kOperandModeInfo[0]);
static_assert(kOperandModeCount == 12);

inline constexpr uint32_t kOperandDescriptorSize = 4;

// A table of more than 128 entries holds ExtendedIndex in entries 128..191, one for each first
// byte 0x80..0xBF of a two-byte operand; such an operand is an unsigned short number v naming
// entry v + 64, so real entries continue at 192.
inline constexpr uint32_t kExtendedIndexFirst = 128;
inline constexpr uint32_t kExtendedIndexEnd = 192;
inline constexpr uint32_t kExtendedIndexBias = 64;

// The name of a mode code, or nullptr for a code that is not a mode (a corrupt descriptor).
constexpr const char* operandModeName(uint16_t code) {
  for (const OperandModeInfo& info : kOperandModeInfo) {
    if (info.code == code) return info.name;
  }
  return nullptr;
}

}  // namespace korvel

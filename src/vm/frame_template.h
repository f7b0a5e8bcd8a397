// The frame template language. A template sits at every routine entry: c (half the frame size in
// bytes), n (numeric locals), m (string locals without declared length), all unsigned short
// numbers, then one binding code per byte until a finishing code. The codes and the frame layout
// that fixes every local's offset are declared here once for the interpreter and for kbc.
#pragma once

#include <cstdint>

// X(code, name, storage, caller operand, further template bytes)
//   storage:  what the code adds to the frame (see BindingStorage)
//   operand:  which operand the caller supplies after the call (see BindingOperand)
//   further:  what follows the code in the template (see BindingExtra)
#define KORVEL_BINDING_CODES(X)                                       \
  X(0x00, NoBinding, None, None, None)                                \
  X(0x02, StringLocalWithLength, ManagedSlot, None, MaxLength)        \
  X(0x04, NumericArrayLocal, ManagedSlot, None, ArrayShape)           \
  X(0x06, StringArrayLocal, ManagedSlot, None, ArrayShape)            \
  X(0x08, NumericByValue, Cell, Numeric, None)                        \
  X(0x0A, StringByValue, ManagedSlot, String, None)                   \
  X(0x0C, NumericArrayByValue, ManagedSlot, NumericArray, None)       \
  X(0x0E, StringArrayByValue, ManagedSlot, StringArray, None)         \
  X(0x10, NumericByReference, ReferenceSlot, Numeric, None)           \
  X(0x12, StringByReference, ReferenceSlot, String, None)             \
  X(0x14, NumericArrayByReference, ReferenceSlot, NumericArray, None) \
  X(0x16, StringArrayByReference, ReferenceSlot, StringArray, None)   \
  X(0x18, NumericOutput, ReferenceSlot, Numeric, None)                \
  X(0x1A, StringOutput, ReferenceSlot, String, None)                  \
  X(0x1C, ChannelParameter, Cell, Integer, ChannelNumber)             \
  X(0x1E, ReserveReferenceSlots, ReferenceSlots, None, SlotCount)     \
  X(0x20, FinishUnit, Finish, None, None)                             \
  X(0x22, FinishInternal, Finish, None, None)                         \
  X(0x24, FinishSharedArea, Finish, None, SharedKind)                 \
  X(0x26, ExternalRoutine, Finish, None, ExternalNames)

namespace korvel {

enum class BindingCode : uint8_t {
#define KORVEL_BINDING_ENUM(code, name, storage, operand, extra) name = code,
  KORVEL_BINDING_CODES(KORVEL_BINDING_ENUM)
#undef KORVEL_BINDING_ENUM
};

enum class BindingStorage : uint8_t {
  None,
  ManagedSlot,     // an 8-byte slot the frame owns and releases (string slot or array cell)
  ReferenceSlot,   // an 8-byte slot holding the address of the caller's cell, slot or array cell
  ReferenceSlots,  // k reference slots left unset (k follows the code)
  Cell,            // an 8-byte cell in the cell area at the frame's bottom
  Finish,          // ends the template
};

enum class BindingOperand : uint8_t { None, Numeric, String, NumericArray, StringArray, Integer };

enum class BindingExtra : uint8_t {
  None,
  MaxLength,      // 3 bytes: the declared maximum length, 24-bit big-endian
  ArrayShape,     // signed byte d, d pairs of big-endian 32-bit {lower bound, extent}, 32-bit max length
  ChannelNumber,  // unsigned short number: the callee's channel number
  SlotCount,      // unsigned short number: how many reference slots
  SharedKind,     // 1 byte: 9, 10 or 11
  ExternalNames,  // the procedure name and the library name, each NUL-terminated
};

struct BindingInfo {
  uint8_t code;
  const char* name;
  BindingStorage storage;
  BindingOperand operand;
  BindingExtra extra;
};

inline constexpr BindingInfo kBindingInfo[] = {
#define KORVEL_BINDING_INFO(code, name, storage, operand, extra) \
  {code, #name, BindingStorage::storage, BindingOperand::operand, BindingExtra::extra},
    KORVEL_BINDING_CODES(KORVEL_BINDING_INFO)
#undef KORVEL_BINDING_INFO
};

// The row of a binding code, or nullptr for a byte that is not one ("stack frame error").
constexpr const BindingInfo* findBinding(uint8_t code) {
  for (const BindingInfo& info : kBindingInfo) {
    if (info.code == code) return &info;
  }
  return nullptr;
}

// Frame layout. A frame with pointer F occupies the 2c bytes from F - 2c + 4 to F + 3. The fixed
// part takes the top 36 bytes; slots are allocated downward from F - 40, cells upward from the
// bottom; a complete frame has no gap, so 2c = 36 + 8 * (slots + cells). Locals are addressed as
// F - offset.
inline constexpr uint32_t kFrameFixedSize = 36;
inline constexpr uint32_t kFrameEntrySize = 8;
inline constexpr uint32_t kFirstSlotOffset = 40;

constexpr uint32_t slotOffset(uint32_t j) { return kFirstSlotOffset + kFrameEntrySize * j; }
constexpr uint32_t cellOffset(uint32_t c, uint32_t i) { return 2 * c - 4 - kFrameEntrySize * i; }
constexpr uint32_t frameSizeNumber(uint32_t slots, uint32_t cells) {
  return (kFrameFixedSize + kFrameEntrySize * (slots + cells)) / 2;
}

inline constexpr int kMaxArrayDimensions = 30;  // more raises "Array too large."
inline constexpr uint8_t kFirstSharedKind = 9;  // shared areas are of kinds 9, 10 and 11
inline constexpr uint8_t kLastSharedKind = 11;

// An external routine record once resolved: this byte, then the 4-byte procedure address.
inline constexpr uint8_t kExternalResolvedMark = 0xFF;

}  // namespace korvel

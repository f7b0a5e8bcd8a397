// The byte layout of a B-code image and of the executable trailer that locates it. Shared by the
// loader and by kbc, which writes and reads the same bytes. All integers are little-endian.
#pragma once

#include <cstdint>
#include <cstring>

namespace korvel {

// Executable trailer: the last 14 bytes of a bound program.
inline constexpr uint32_t kTrailerSize = 14;
inline constexpr char kTrailerMagic[] = "OS2Magic";  // 8 characters and a NUL: the last 9 bytes

// Text that every build of the run-time carries, so that kbc can tell the run-time from any other
// executable before it binds an image to it.
inline constexpr char kRuntimeSignature[] = "Korvel BASIC run-time: bound B-code images of version 2200";

inline constexpr uint8_t kImageMagic[4] = {0xD4, 0x42, 0x55, 0x58};
inline constexpr uint32_t kImageVersion = 2200;

inline constexpr uint32_t kHeaderSize = 40;
inline constexpr uint32_t kBuiltinCount = 512;
inline constexpr uint32_t kBuiltinDefinitionOffset = kHeaderSize;
inline constexpr uint32_t kStringAreaOffset = kBuiltinDefinitionOffset + 4 * kBuiltinCount;  // 2088

// A constant and a code block both start with {reference count, length}; constants carry count 2
// so that no release can ever free them.
inline constexpr uint32_t kConstantRefCount = 2;

// Body offsets of the section words at the start of every code block.
inline constexpr uint32_t kCodeSectionWords = 7;
inline constexpr uint32_t kCodeStart = 2 * kCodeSectionWords;  // 14: first byte of code
enum CodeSection : uint32_t {
  kNumericDescriptors = 0,
  kStringDescriptors = 1,
  kNumericArrayDescriptors = 2,
  kStringArrayDescriptors = 3,
  kCallTableSection = 4,
  kLineTableSection = 5,
  kSharedChannelSection = 6,
};

struct BcodeHeader {
  uint8_t magic[4];
  uint32_t version;
  uint32_t stringAreaSize;
  uint32_t numericAreaSize;
  uint32_t stringTableSize;
  uint32_t routineTableSize;
  uint32_t codeSize;
  uint16_t startOffset;
  uint16_t startRoutine;
  uint32_t region2Offset;
  uint32_t region3BackOffset;
};
static_assert(sizeof(BcodeHeader) == kHeaderSize);

struct BuiltinDefinition {
  uint16_t entryOffset;  // 0: the image does not supply this built-in
  uint16_t routineIndex;
};
static_assert(sizeof(BuiltinDefinition) == 4);

inline uint16_t readLe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t readLe32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
inline void writeLe16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }
inline void writeLe32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

}  // namespace korvel

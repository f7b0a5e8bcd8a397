// The byte codes of a routine's LineTable: a stream that maps code offsets to source lines, names
// the routine, and brackets protected blocks and constructs. Shared by the line scan of the
// interpreter and by kbc.
#pragma once

#include <cstdint>

namespace korvel::linecode {

// 0x00..0x7F: set the line delta to the byte. 0x80..0x9F: set it to the 21-bit number
// ((byte & 0x1F) << 16) + (next << 8) + following.
inline constexpr uint8_t kShortDeltaLimit = 0x80;
inline constexpr uint8_t kLongDelta = 0x80;
inline constexpr uint8_t kLongDeltaLast = 0x9F;

inline constexpr uint8_t kHandlerBlockBegin = 0xA0;  // handler block depth + 1
inline constexpr uint8_t kHandlerBlockEnd = 0xA1;    // depth - 1; below 0 stops a scan
inline constexpr uint8_t kNoEffect = 0xA2;
inline constexpr uint8_t kEndOfTable = 0xA3;          // a scan stops and stays here
inline constexpr uint8_t kConstructBegin = 0xA4;      // construct depth + 1
inline constexpr uint8_t kConstructCheck = 0xA5;      // a scan stops here when construct depth is 0
inline constexpr uint8_t kConstructEnd = 0xA6;        // construct depth - 1; below 0 stops a scan
inline constexpr uint8_t kHandlerBlockEndAlt = 0xA7;  // as kHandlerBlockEnd
inline constexpr uint8_t kRoutineName = 0xA8;         // NUL-terminated name follows; line := 0
inline constexpr uint8_t kInnerName = 0xA9;           // NUL-terminated name follows; line := 0
inline constexpr uint8_t kFirstInvalid = 0xAA;        // 0xAA..0xBF: "read_ln_tab bug"
inline constexpr uint8_t kLastInvalid = 0xBF;

// 0xC0..0xDF: one source line, line += delta, code offset += (byte & 0x1F).
// 0xE0..0xFF: the same with the 21-bit length ((byte & 0x1F) << 16) + (next << 8) + following.
inline constexpr uint8_t kShortLine = 0xC0;
inline constexpr uint8_t kLongLine = 0xE0;
inline constexpr uint32_t kShortLineLimit = 0x20;
inline constexpr uint32_t kLongLimit = 0x200000;  // 21-bit numbers of the long delta and long line

}  // namespace korvel::linecode

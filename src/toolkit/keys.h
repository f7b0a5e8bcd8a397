// Key codes of the character event: characters arrive as their codes, the navigation keys and the
// function keys F2 to F9, F11 and F12 as the toolkit's own codes.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace korvel {

inline constexpr int32_t kKeyUp = 301;
inline constexpr int32_t kKeyDown = 302;
inline constexpr int32_t kKeyRight = 303;
inline constexpr int32_t kKeyLeft = 304;
inline constexpr int32_t kKeyPageUp = 305;
inline constexpr int32_t kKeyPageDown = 306;
inline constexpr int32_t kKeyHome = 307;
inline constexpr int32_t kKeyEnd = 308;
inline constexpr int32_t kKeyInsert = 312;
inline constexpr int32_t kKeyDelete = 127;
inline constexpr int32_t kKeyF1 = 331;
inline constexpr int32_t kKeyF10 = 340;

// The code of a key press: `nativeKey` is the host's key number, `text` the character it typed,
// `control` whether the control key was held. A character arrives as its byte in the programs'
// code page, as "?" when the code page has no byte for it. Nothing for keys that type nothing or
// more than one character, F1 (the help key) and F10 (the menu key) included.
std::optional<int32_t> toolkitKeyCode(int nativeKey, const QString& text, bool control);

// The code a key-translation hook is shown: the same, with F1 and F10 as 331 and 340.
std::optional<int32_t> keyDownCode(int nativeKey, const QString& text, bool control);

}  // namespace korvel

// Key codes of the character event: characters arrive as their codes, the navigation keys and the
// function keys F2 to F9, F11 and F12 as the toolkit's own codes.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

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

// The code of a key press: `nativeKey` is the host's key number, `text` the character it typed
// (UTF-8), `control` whether the control key was held. Nothing for keys that type nothing,
// F1 (the help key) and F10 (the menu key) included.
std::optional<int32_t> toolkitKeyCode(int nativeKey, std::string_view text, bool control);

// The code a key-translation hook is shown: the same, with F1 and F10 as 331 and 340.
std::optional<int32_t> keyDownCode(int nativeKey, std::string_view text, bool control);

}  // namespace korvel

// The value conventions every object family shares: flags, sign flags, pen and brush patterns,
// font sizes and font styles.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace korvel {

// A flag is on for any number but 0; GET gives 1 or 0.
inline bool flagValue(int32_t v) { return v != 0; }
// "immune", "state" and "default" keep the sign: 1, 0 or -1.
inline int32_t signFlagValue(int32_t v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

// Pen patterns 1, 2 and 9, brush patterns 1 to 8; others raise -11266 and -11265.
int32_t checkedPenPattern(int32_t pattern);
int32_t checkedBrushPattern(int32_t pattern);
// Above 0, else -11228.
int32_t checkedFontSize(int32_t size);

// Font style bits.
inline constexpr uint32_t kFontBold = 1;
inline constexpr uint32_t kFontItalic = 2;
inline constexpr uint32_t kFontUnderline = 4;
inline constexpr uint32_t kFontStrikeout = 128;

// The style the text names, searched for "italic", "bold", "underline" and "strikeout" in any
// case; "plain" alone is 0. A text with none of the five words raises -11227.
uint32_t fontStyleNamed(std::string_view text);
// "italic bold" and so on in that order, or "plain".
std::string fontStyleName(uint32_t style);

}  // namespace korvel

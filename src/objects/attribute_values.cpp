/*
 * Checks attribute values and converts font styles between bits and words. The checks return a
 * valid value unchanged and raise an error otherwise. Both style conversions go through
 * kStyleWords, so a word added there works in each direction.
 */
#include "objects/attribute_values.h"

#include <algorithm>
#include <cctype>

#include "objects/object_errors.h"

namespace korvel {

namespace {

struct StyleWord {
  const char* word;
  uint32_t bit;
};

// The order of the words in a style's name.
constexpr StyleWord kStyleWords[] = {
    {"italic", kFontItalic}, {"bold", kFontBold}, {"underline", kFontUnderline}, {"strikeout", kFontStrikeout}};

}  // namespace

int32_t checkedPenPattern(int32_t pattern) {
  if (pattern != 1 && pattern != 2 && pattern != 9) RaiseError(err::kUnknownPenPattern);
  return pattern;
}

int32_t checkedBrushPattern(int32_t pattern) {
  if (pattern < 1 || pattern > 8) RaiseError(err::kUnknownBrushPattern);
  return pattern;
}

int32_t checkedFontSize(int32_t size) {
  if (size <= 0) RaiseError(err::kFontSizeNotPositive);
  return size;
}

uint32_t fontStyleNamed(std::string_view text) {
  std::string folded(text);
  std::transform(folded.begin(), folded.end(), folded.begin(), [](unsigned char c) { return std::tolower(c); });
  uint32_t style = 0;
  // "plain" adds no bit and only counts as a known word, so "Plain Bold" gives just bold, while an
  // empty text raises.
  bool named = folded.find("plain") != std::string::npos;
  for (const StyleWord& w : kStyleWords) {
    if (folded.find(w.word) == std::string::npos) continue;
    style |= w.bit;
    named = true;
  }
  if (!named) RaiseError(err::kUnknownFontStyle);
  return style;
}

std::string fontStyleName(uint32_t style) {
  std::string name;
  for (const StyleWord& w : kStyleWords) {
    if (style & w.bit) name += std::string(w.word) + " ";
  }
  // Bits outside the table add no word, so a style made only of those also reads "plain".
  if (name.empty()) return "plain";
  name.pop_back();
  return name;
}

}  // namespace korvel

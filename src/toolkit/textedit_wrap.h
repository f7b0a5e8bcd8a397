// Measuring and wrapping the lines of a text edit. Widths come from a measuring function, so the
// rules can be checked with made-up widths as well as with the editor's font.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "toolkit/textedit_text.h"

namespace korvel {

struct TextMeasure {
  std::function<int32_t(std::string_view)> width;  // of text without tabs, in pixels
  int32_t tabInterval = 1;                         // pixels between tab stops, from the line's start
};

// The width of a line's text with its tabs expanded to the next tab stop.
int32_t expandedWidth(std::string_view text, const TextMeasure& measure);

// The greatest number of leading characters whose expanded width does not exceed `limit`.
int32_t fittingCharacters(std::string_view text, int32_t limit, const TextMeasure& measure);

// Where a line wider than `limit` breaks: after the last space or tab among the characters that
// fit, else after the characters that fit, and after at least one character so that every line
// holds something. The line's length when it fits.
int32_t breakPoint(std::string_view text, int32_t limit, const TextMeasure& measure);

// A paragraph's text broken into lines no wider than `limit` (where breaking can do it).
ParagraphLines wrapLines(std::string_view text, int32_t limit, const TextMeasure& measure);

// The character boundary of the line nearest to `x` pixels from the line's start.
int32_t characterAt(std::string_view text, int32_t x, const TextMeasure& measure);

}  // namespace korvel

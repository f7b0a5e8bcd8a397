#include "toolkit/textedit_wrap.h"

#include <algorithm>

namespace korvel {

namespace {

int32_t lengthOf(std::string_view text) { return static_cast<int32_t>(text.size()); }

bool fits(std::string_view text, int32_t count, int32_t limit, const TextMeasure& measure) {
  return expandedWidth(text.substr(0, static_cast<size_t>(count)), measure) <= limit;
}

bool isBreakCharacter(char c) { return c == ' ' || c == '\t'; }

}  // namespace

int32_t expandedWidth(std::string_view text, const TextMeasure& measure) {
  const int64_t interval = std::max(measure.tabInterval, 1);
  int64_t x = 0;
  for (;;) {
    const size_t tab = text.find('\t');
    x += std::max(measure.width(text.substr(0, tab)), 0);
    if (tab == std::string_view::npos) break;
    x = (x / interval + 1) * interval;
    text.remove_prefix(tab + 1);
  }
  return static_cast<int32_t>(std::min<int64_t>(x, INT32_MAX));
}

// Doubling first and halving afterwards measures only about as much text as fits, so that a long
// paragraph costs time in proportion to its length rather than to its square.
int32_t fittingCharacters(std::string_view text, int32_t limit, const TextMeasure& measure) {
  const int32_t length = lengthOf(text);
  if (limit < 0) return 0;
  int32_t good = 0;  // a count known to fit
  int32_t bad = 0;   // a count known not to fit
  for (int64_t probe = 1;; probe *= 2) {
    const auto count = static_cast<int32_t>(std::min<int64_t>(probe, length));
    if (!fits(text, count, limit, measure)) {
      bad = count;
      break;
    }
    good = count;
    if (count == length) return length;
  }
  while (bad - good > 1) {
    const int32_t middle = good + (bad - good) / 2;
    if (fits(text, middle, limit, measure)) {
      good = middle;
    } else {
      bad = middle;
    }
  }
  return good;
}

int32_t breakPoint(std::string_view text, int32_t limit, const TextMeasure& measure) {
  const int32_t fitting = fittingCharacters(text, limit, measure);
  if (fitting >= lengthOf(text)) return lengthOf(text);
  for (int32_t i = fitting - 1; i >= 0; i--) {
    if (isBreakCharacter(text[static_cast<size_t>(i)])) return i + 1;
  }
  return std::max(fitting, 1);
}

ParagraphLines wrapLines(std::string_view text, int32_t limit, const TextMeasure& measure) {
  ParagraphLines lines;
  for (;;) {
    const int32_t at = breakPoint(text, limit, measure);
    if (at >= lengthOf(text)) break;
    lines.emplace_back(text.substr(0, static_cast<size_t>(at)));
    text.remove_prefix(static_cast<size_t>(at));
  }
  lines.emplace_back(text);
  return lines;
}

int32_t characterAt(std::string_view text, int32_t x, const TextMeasure& measure) {
  if (x <= 0) return 0;
  // The first boundary at or right of x, then whichever of it and the one before is nearer.
  int32_t low = 0;
  int32_t high = lengthOf(text);
  if (expandedWidth(text, measure) <= x) return high;
  while (low < high) {
    const int32_t middle = low + (high - low) / 2;
    if (expandedWidth(text.substr(0, static_cast<size_t>(middle)), measure) < x) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  if (low == 0) return 0;
  const int32_t right = expandedWidth(text.substr(0, static_cast<size_t>(low)), measure);
  const int32_t left = expandedWidth(text.substr(0, static_cast<size_t>(low - 1)), measure);
  return x - left < right - x ? low - 1 : low;
}

}  // namespace korvel

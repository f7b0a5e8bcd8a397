#include "objects/text_edit_text.h"

#include <algorithm>

#include "toolkit/draw.h"
#include "toolkit/textedit.h"

namespace korvel {

// A break at the end opens no further paragraph: "a\r\n" gives just "a", while "\r\nb" gives an
// empty one and "b". Empty text gives none.
std::vector<std::string> splitParagraphs(std::string_view text) {
  std::vector<std::string> paragraphs;
  size_t from = 0;
  while (from < text.size()) {
    const size_t at = text.find(kParagraphBreak, from);
    if (at == std::string_view::npos) {
      paragraphs.emplace_back(text.substr(from));
      break;
    }
    paragraphs.emplace_back(text.substr(from, at - from));
    from = at + kParagraphBreak.size();
  }
  return paragraphs;
}

std::string joinParagraphs(const std::vector<std::string>& paragraphs) {
  std::string text;
  for (size_t i = 0; i < paragraphs.size(); ++i) {
    if (i > 0) text += kParagraphBreak;
    text += paragraphs[i];
  }
  return text;
}

int32_t paragraphBreakCount(std::string_view text) {
  int32_t count = 0;
  // The step of 2 is the length of the break.
  for (size_t at = text.find(kParagraphBreak); at != std::string_view::npos; at = text.find(kParagraphBreak, at + 2)) {
    ++count;
  }
  return count;
}

namespace {

std::vector<std::string> paragraphsOf(const std::optional<std::string>& stored) {
  return stored ? splitParagraphs(*stored) : std::vector<std::string>{};
}

size_t clampedIndex(int32_t index, size_t count) { return index < 0 ? 0 : std::min(static_cast<size_t>(index), count); }

}  // namespace

std::string insertStoredParagraph(const std::optional<std::string>& stored, int32_t index, std::string_view text) {
  std::vector<std::string> paragraphs = paragraphsOf(stored);
  const size_t at = clampedIndex(index, paragraphs.size());
  // With "a\r\nb", index 1 puts the new text between the two, and 9 puts it at the end.
  paragraphs.insert(paragraphs.begin() + static_cast<std::ptrdiff_t>(at), std::string(text));
  return joinParagraphs(paragraphs);
}

std::string appendToStoredParagraph(const std::optional<std::string>& stored, int32_t index, std::string_view text) {
  std::vector<std::string> paragraphs = paragraphsOf(stored);
  if (paragraphs.empty()) return std::string(text);
  // clampedIndex may return the count itself, so the second min brings it back to the last
  // paragraph: "a\r\nb" with index 5 and "x" becomes "a\r\nbx".
  paragraphs[std::min(clampedIndex(index, paragraphs.size()), paragraphs.size() - 1)] += text;
  return joinParagraphs(paragraphs);
}

std::optional<std::string> storedParagraph(const std::optional<std::string>& stored, int32_t index) {
  std::vector<std::string> paragraphs = paragraphsOf(stored);
  // Reading does not clamp; an index outside the paragraphs gives no value.
  if (index < 0 || static_cast<size_t>(index) >= paragraphs.size()) return std::nullopt;
  return paragraphs[static_cast<size_t>(index)];
}

std::string toolkitText(ToolkitObject* editor) {
  std::string text;
  std::string line;
  const int32_t paragraphs = xp_tx_get_num_pars(editor);
  for (int32_t p = 0; p < paragraphs; ++p) {
    if (p > 0) text += kParagraphBreak;
    const int32_t lines = xp_tx_get_num_par_lines(editor, p);
    for (int32_t l = 0; l < lines; ++l) {
      // Lines of one paragraph are joined with nothing between them; only paragraphs are set apart
      // by a break.
      if (xp_tx_get_line(editor, p, l, &line)) text += line;
    }
  }
  return text;
}

int32_t widestLine(ToolkitObject* editor, ToolkitObject* window) {
  int32_t widest = 0;
  std::string line;
  const int32_t paragraphs = xp_tx_get_num_pars(editor);
  for (int32_t p = 0; p < paragraphs; ++p) {
    const int32_t lines = xp_tx_get_num_par_lines(editor, p);
    for (int32_t l = 0; l < lines; ++l) {
      // Skipping a failed read keeps an earlier line's text from being measured again.
      if (!xp_tx_get_line(editor, p, l, &line)) continue;
      widest = std::max(widest, xp_dwin_get_text_width(window, line.c_str(), static_cast<int32_t>(line.size())));
    }
  }
  return widest;
}

}  // namespace korvel

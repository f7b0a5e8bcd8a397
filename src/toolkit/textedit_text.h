// The text of a text edit: an ordered list of paragraphs, each an ordered list of lines. Wrapping
// decides where a paragraph's lines break (toolkit/textedit_wrap.h); the text only stores them,
// converts between positions and offsets within a paragraph, and makes the edits.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/textedit.h"

namespace korvel {

// A place in a paragraph's text regardless of where its lines break.
struct ParagraphOffset {
  int32_t paragraph = 0;
  int32_t offset = 0;
  bool operator==(const ParagraphOffset&) const = default;
};

using ParagraphLines = std::vector<std::string>;  // never empty: an empty paragraph has one empty line

class TextModel {
 public:
  bool empty() const { return paragraphs_.empty(); }
  int32_t paragraphCount() const { return static_cast<int32_t>(paragraphs_.size()); }
  int32_t lineCount(int32_t paragraph) const;
  int32_t totalLines() const;
  int64_t characterCount() const;
  const std::string& line(int32_t paragraph, int32_t line) const;
  const ParagraphLines& lines(int32_t paragraph) const { return paragraphs_[paragraph]; }
  int32_t paragraphLength(int32_t paragraph) const;

  // The nearest position inside the text: a part past the end of its paragraph or line becomes
  // the end of the last one, a negative part 0. An empty text has only (0, 0, 0).
  TextPosition clamp(const TextPosition& position) const;
  TextPosition endOfText() const;

  // Positions of the text, assumed clamped. An offset at a line break belongs to the next line.
  ParagraphOffset toOffset(const TextPosition& position) const;
  TextPosition fromOffset(const ParagraphOffset& offset) const;

  // Lines counted over the whole text.
  int32_t globalLine(int32_t paragraph, int32_t line) const;
  // The paragraph and line of a global line, clamped to the text; (0, 0, 0) for an empty text.
  TextPosition lineAt(int32_t globalLine) const;

  // Paragraph edits; the caller keeps the indexes in range and wraps afterwards.
  void insertParagraph(int32_t index, std::string text);
  void removeParagraph(int32_t index);
  void clear() { paragraphs_.clear(); }
  void setLines(int32_t paragraph, int32_t fromLine, ParagraphLines lines);
  // Joins lines `fromLine` to the last into line `fromLine`.
  void joinLines(int32_t paragraph, int32_t fromLine);

  // Replaces the text from `from` to `to` (`to` not before `from`, possibly in a later paragraph,
  // whose paragraphs are joined) by `text`. The changed paragraph is `from.paragraph`, with its
  // lines before `keptLines` untouched and the rest joined into one. Returns the offset after
  // the new text.
  ParagraphOffset replace(const ParagraphOffset& from, const ParagraphOffset& to, std::string_view text,
                          int32_t keptLines);
  // Splits the paragraph at the offset; returns the start of the new paragraph.
  ParagraphOffset split(const ParagraphOffset& at);

 private:
  std::string tailText(int32_t paragraph, int32_t fromLine) const;

  std::vector<ParagraphLines> paragraphs_;
};

}  // namespace korvel

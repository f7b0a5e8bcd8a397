/*
 * Stores paragraphs as lists of lines and edits them without knowing where lines should break.
 * Edits work on paragraph offsets, which stay valid when the wrapping changes, and conversions
 * lead to and from line positions. replace, split and joinLines leave unwrapped lines behind,
 * which the caller must wrap again. The edits prepare their new strings before they change stored
 * text, so running out of memory midway loses nothing. Apart from the clamping lookups, indexes
 * are used unchecked.
 */
#include "toolkit/textedit_text.h"

#include <algorithm>

namespace korvel {

namespace {

int32_t lengthOf(const std::string& text) { return static_cast<int32_t>(text.size()); }

}  // namespace

int32_t TextModel::lineCount(int32_t paragraph) const { return static_cast<int32_t>(paragraphs_[paragraph].size()); }

// Summed in 64 bits and limited to the largest int32_t, so a huge text cannot wrap round to a
// negative count.
int32_t TextModel::totalLines() const {
  int64_t total = 0;
  for (const ParagraphLines& p : paragraphs_) total += static_cast<int64_t>(p.size());
  return static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX));
}

int64_t TextModel::characterCount() const {
  int64_t total = 0;
  for (const ParagraphLines& p : paragraphs_) {
    for (const std::string& l : p) total += static_cast<int64_t>(l.size());
  }
  return total;
}

const std::string& TextModel::line(int32_t paragraph, int32_t line) const { return paragraphs_[paragraph][line]; }

int32_t TextModel::paragraphLength(int32_t paragraph) const {
  int32_t length = 0;
  for (const std::string& l : paragraphs_[paragraph]) length += lengthOf(l);
  return length;
}

TextPosition TextModel::endOfText() const {
  if (empty()) return TextPosition{};
  const int32_t p = paragraphCount() - 1;
  const int32_t l = lineCount(p) - 1;
  return TextPosition{p, l, lengthOf(line(p, l))};
}

// The outermost part that is too large decides. With lines of 5 and 3 characters in the only
// paragraph, {0, 7, 1} becomes {0, 1, 3}, and {2, 0, 0} becomes the end of the text.
TextPosition TextModel::clamp(const TextPosition& position) const {
  if (empty()) return TextPosition{};
  if (position.paragraph >= paragraphCount()) return endOfText();
  const int32_t p = std::max(position.paragraph, 0);
  if (position.line >= lineCount(p)) {
    const int32_t last = lineCount(p) - 1;
    return TextPosition{p, last, lengthOf(line(p, last))};
  }
  const int32_t l = std::max(position.line, 0);
  return TextPosition{p, l, std::clamp(position.character, 0, lengthOf(line(p, l)))};
}

// With lines of 5 and 3 characters, {0, 1, 2} gives offset 7. The end of the first line and the
// start of the second both give 5.
ParagraphOffset TextModel::toOffset(const TextPosition& position) const {
  if (empty()) return ParagraphOffset{};
  int32_t offset = 0;
  for (int32_t l = 0; l < position.line; l++) offset += lengthOf(line(position.paragraph, l));
  return ParagraphOffset{position.paragraph, offset + position.character};
}

TextPosition TextModel::fromOffset(const ParagraphOffset& at) const {
  if (empty()) return TextPosition{};
  const ParagraphLines& lines = paragraphs_[at.paragraph];
  int32_t start = 0;
  const int32_t last = static_cast<int32_t>(lines.size()) - 1;
  for (int32_t l = 0; l < last; l++) {
    const int32_t length = lengthOf(lines[l]);
    // The comparison is strict, so with lines of 5 and 3 characters offset 5 gives {0, 1, 0}. A
    // position at the end of a wrapped line therefore comes back from its offset as the start of
    // the next line.
    if (at.offset < start + length) return TextPosition{at.paragraph, l, std::max(at.offset - start, 0)};
    start += length;
  }
  // The last line has no successor, so it also takes the offset equal to the paragraph's length,
  // and anything beyond is clamped to its end.
  return TextPosition{at.paragraph, last, std::clamp(at.offset - start, 0, lengthOf(lines[last]))};
}

int32_t TextModel::globalLine(int32_t paragraph, int32_t line) const {
  int64_t global = line;
  for (int32_t p = 0; p < paragraph && p < paragraphCount(); p++) global += lineCount(p);
  return static_cast<int32_t>(std::min<int64_t>(global, INT32_MAX));
}

TextPosition TextModel::lineAt(int32_t globalLine) const {
  if (empty()) return TextPosition{};
  int32_t remaining = std::max(globalLine, 0);
  for (int32_t p = 0; p < paragraphCount(); p++) {
    if (remaining < lineCount(p)) return TextPosition{p, remaining, 0};
    remaining -= lineCount(p);
  }
  const TextPosition end = endOfText();
  return TextPosition{end.paragraph, end.line, 0};
}

void TextModel::insertParagraph(int32_t index, std::string text) {
  // An index equal to the paragraph count appends.
  paragraphs_.insert(paragraphs_.begin() + index, ParagraphLines{std::move(text)});
}

void TextModel::removeParagraph(int32_t index) { paragraphs_.erase(paragraphs_.begin() + index); }

// Builds the new lines before it touches the old ones, so that running out of memory leaves the
// paragraph as it was.
void TextModel::setLines(int32_t paragraph, int32_t fromLine, ParagraphLines lines) {
  ParagraphLines& target = paragraphs_[paragraph];
  const size_t kept = std::min(static_cast<size_t>(fromLine), target.size());
  ParagraphLines result;
  // This is the step that can run out of memory. With the room reserved, the lines below are moved
  // without allocating, so the old paragraph is never left half emptied.
  result.reserve(std::max<size_t>(kept + lines.size(), 1));
  for (size_t l = 0; l < kept; l++) result.push_back(std::move(target[l]));
  for (std::string& l : lines) result.push_back(std::move(l));
  // Keeps the rule that a paragraph has at least one line; line lookups such as endOfText rely on
  // it.
  if (result.empty()) result.emplace_back();
  target.swap(result);
}

std::string TextModel::tailText(int32_t paragraph, int32_t fromLine) const {
  std::string text;
  const ParagraphLines& lines = paragraphs_[paragraph];
  for (size_t l = static_cast<size_t>(fromLine); l < lines.size(); l++) text += lines[l];
  return text;
}

void TextModel::joinLines(int32_t paragraph, int32_t fromLine) {
  // The last line has nothing after it to join.
  if (fromLine >= lineCount(paragraph) - 1) return;
  setLines(paragraph, fromLine, ParagraphLines{tailText(paragraph, fromLine)});
}

ParagraphOffset TextModel::replace(const ParagraphOffset& from, const ParagraphOffset& to, std::string_view text,
                                   int32_t keptLines) {
  // No more lines are kept than lie before the line of `from`, so the change always falls inside
  // the joined tail.
  const int32_t kept = std::clamp(keptLines, 0, fromOffset(from).line);
  const int32_t keptLength = toOffset(TextPosition{from.paragraph, kept, 0}).offset;
  // For lines "hello " and "world", replacing offsets 8 to 10 by "X" with one line kept gives the
  // tail "world" and a kept length of 6. The new line is "wo", "X" and "d", and the returned
  // offset is 9.
  const std::string tail = tailText(from.paragraph, kept);
  std::string joined = tail.substr(0, static_cast<size_t>(from.offset - keptLength));
  joined += text;
  if (to.paragraph == from.paragraph) {
    // substr throws when its start is past the end, and withinMemory does not catch that
    // exception, so the start is limited to the size.
    joined += tail.substr(std::min(static_cast<size_t>(to.offset - keptLength), tail.size()));
  } else {
    const std::string last = tailText(to.paragraph, 0);
    joined += last.substr(std::min(static_cast<size_t>(to.offset), last.size()));
  }
  // Comes before the erase because it can still run out of memory, and then the later paragraphs
  // must all be there.
  setLines(from.paragraph, kept, ParagraphLines{std::move(joined)});
  if (to.paragraph != from.paragraph) {
    // The end is exclusive: joining paragraph 2 with 4 removes 3 and 4, whose remaining text is
    // already in 2.
    paragraphs_.erase(paragraphs_.begin() + from.paragraph + 1, paragraphs_.begin() + to.paragraph + 1);
  }
  return ParagraphOffset{from.paragraph, from.offset + static_cast<int32_t>(text.size())};
}

ParagraphOffset TextModel::split(const ParagraphOffset& at) {
  const TextPosition position = fromOffset(at);
  const ParagraphLines& lines = paragraphs_[at.paragraph];
  // The text is copied, not moved, so the paragraph is still whole if the insertion fails.
  std::string rest = lines[position.line].substr(static_cast<size_t>(position.character));
  for (size_t l = static_cast<size_t>(position.line) + 1; l < lines.size(); l++) rest += lines[l];
  // The insertion may move all paragraphs in memory, so `lines` must not be used after it and the
  // paragraph is looked up again below.
  insertParagraph(at.paragraph + 1, std::move(rest));
  // Only now, when nothing can fail any more, the moved text leaves the first paragraph.
  ParagraphLines& first = paragraphs_[at.paragraph];
  // Both resizes only shrink and need no memory; the lines dropped here are already in the new
  // paragraph.
  first[position.line].resize(static_cast<size_t>(position.character));
  first.resize(static_cast<size_t>(position.line) + 1);
  return ParagraphOffset{at.paragraph + 1, 0};
}

}  // namespace korvel

/*
 * Works out where the caret goes for a movement key, and sets or reads the selection. The movement
 * functions return a new position and leave the state alone; placeCaret, selectWordAt and
 * xp_tx_set_sel write the anchor and caret. Steps by character and word searches use paragraph
 * offsets, so a line break made by wrapping does not count as a character.
 */
#include "toolkit/textedit_selection.h"

#include <algorithm>

#include "toolkit/keys.h"
#include "toolkit/qt_text.h"
#include "toolkit/textedit_layout.h"
#include "toolkit/textedit_scroll.h"
#include "toolkit/textedit_wrap.h"

namespace korvel {

namespace {

int32_t lengthOf(const std::string& text) { return static_cast<int32_t>(text.size()); }

TextPosition endOfParagraph(const TextModel& text, int32_t paragraph) {
  const int32_t last = text.lineCount(paragraph) - 1;
  return TextPosition{paragraph, last, lengthOf(text.line(paragraph, last))};
}

// With a paragraph wrapped as "abcd" and "ef", a step from offset 3 gives offset 4, which is the
// start of the second line.
TextPosition oneRight(const TextModel& text, const TextPosition& from) {
  const ParagraphOffset at = text.toOffset(from);
  if (at.offset < text.paragraphLength(at.paragraph)) return text.fromOffset({at.paragraph, at.offset + 1});
  // The break between paragraphs counts as one step; at the end of the text the caret stays.
  if (at.paragraph + 1 < text.paragraphCount()) return TextPosition{at.paragraph + 1, 0, 0};
  return from;
}

TextPosition oneLeft(const TextModel& text, const TextPosition& from) {
  const ParagraphOffset at = text.toOffset(from);
  if (at.offset > 0) return text.fromOffset({at.paragraph, at.offset - 1});
  if (at.paragraph > 0) return endOfParagraph(text, at.paragraph - 1);
  return from;
}

// The text must not be empty, or the upper bound of the clamp would be -1; movedCaret checks this
// first.
TextPosition linesAway(ToolkitObject* editor, const TextEditState& state, int32_t lines) {
  const TextModel& text = state.text;
  // Measured from the present caret on each key, with no column remembered, so passing over a
  // short line loses the earlier column.
  const int32_t x = xOfPosition(editor, state, state.caret);
  const int64_t target = std::clamp<int64_t>(int64_t{caretLine(state)} + lines, 0, text.totalLines() - 1);
  TextPosition to = text.lineAt(static_cast<int32_t>(target));
  to.character = characterAt(text.line(to.paragraph, to.line), x, measureOf(editor));
  return to;
}

// 20 visible lines give 19; one or two give 1, so that a page key still moves.
int32_t pageLines(const TextEditState& state) { return std::max(visibleLines(state) - 1, 1); }

bool extendsOverDollar(unsigned char c) { return c == '$'; }

}  // namespace

// Relies on the movement keys having consecutive codes from kKeyUp to kKeyTextEnd.
bool isMovementKey(int32_t key) { return key >= kKeyUp && key <= kKeyTextEnd; }

bool isWordCharacter(unsigned char c) {
  // ASCII is decided without a conversion; a higher byte counts only if it converts to exactly one
  // character that is a letter or digit.
  if (c < 0x80) return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  const QString character = toQt(std::string_view(reinterpret_cast<const char*>(&c), 1));
  return character.size() == 1 && character.at(0).isLetterOrNumber();
}

TextPosition movedCaret(ToolkitObject* editor, const TextEditState& state, int32_t key) {
  const TextModel& text = state.text;
  const TextPosition& caret = state.caret;
  // The cases below read paragraphs and lines, which an empty text does not have.
  if (text.empty()) return TextPosition{};
  switch (key) {
    case kKeyUp: return linesAway(editor, state, -1);
    case kKeyDown: return linesAway(editor, state, 1);
    case kKeyRight: return oneRight(text, caret);
    case kKeyLeft: return oneLeft(text, caret);
    case kKeyPageUp: return linesAway(editor, state, -pageLines(state));
    case kKeyPageDown: return linesAway(editor, state, pageLines(state));
    // Home and End stop at the ends of the wrapped line, not of the paragraph.
    case kKeyHome: return TextPosition{caret.paragraph, caret.line, 0};
    case kKeyEnd: return TextPosition{caret.paragraph, caret.line, lengthOf(text.line(caret.paragraph, caret.line))};
    case kKeyTextStart: return TextPosition{};
    case kKeyTextEnd: return text.endOfText();
    default: return caret;
  }
}

void placeCaret(TextEditState& state, const TextPosition& position, bool extend) {
  state.caret = position;
  // When extending, the anchor stays and the caret may end up before it; selectionStart and
  // selectionEnd put the two in order.
  if (!extend) state.anchor = position;
}

void selectWordAt(TextEditState& state, const TextPosition& position) {
  // Done first, so that the early returns below leave an empty selection at the position.
  placeCaret(state, position, false);
  if (state.text.empty()) return;
  const ParagraphOffset at = state.text.toOffset(position);
  std::string paragraph;
  // The lines are joined so that a word broken by wrapping is found whole.
  for (const std::string& line : state.text.lines(at.paragraph)) paragraph += line;
  // False outside the paragraph, which also ends the two loops that widen the word.
  const auto wordAt = [&](int32_t i) {
    return i >= 0 && i < lengthOf(paragraph) &&
           isWordCharacter(static_cast<unsigned char>(paragraph[static_cast<size_t>(i)]));
  };
  // A boundary just after a word belongs to that word.
  int32_t start = wordAt(at.offset) ? at.offset : wordAt(at.offset - 1) ? at.offset - 1 : -1;
  if (start < 0) return;
  int32_t end = start;
  while (wordAt(start - 1)) start--;
  while (wordAt(end)) end++;
  // In "cost$$ x", offset 2 first gives 0 to 4, and the dollar signs then extend the end to 6.
  // Offset 5, between the dollar signs, finds no word.
  while (end < lengthOf(paragraph) &&
         extendsOverDollar(static_cast<unsigned char>(paragraph[static_cast<size_t>(end)])))
    end++;
  state.anchor = state.text.fromOffset({at.paragraph, start});
  state.caret = state.text.fromOffset({at.paragraph, end});
}

// The ends are given in text order, so the caller does not learn which one is the caret.
bool xp_tx_get_sel(ToolkitObject* editor, TextPosition* start, TextPosition* end) {
  TextEditState* state = textEditFor(editor, "xp_tx_get_sel");
  if (state == nullptr) return false;
  if (start == nullptr || end == nullptr) {
    reportTextEditError("xp_tx_get_sel", ToolkitErrorCode::invalidParameter);
    return false;
  }
  *start = selectionStart(*state);
  *end = selectionEnd(*state);
  return true;
}

void xp_tx_set_sel(ToolkitObject* editor, const TextPosition& start, const TextPosition& end) {
  TextEditState* state = textEditFor(editor, "xp_tx_set_sel");
  if (state == nullptr) return;
  // Both ends are clamped before they are compared, so the order is that of the real positions.
  const TextPosition first = state->text.clamp(start);
  const TextPosition second = state->text.clamp(end);
  state->anchor = std::min(first, second);
  // The caret takes the later end even when the arguments come reversed.
  state->caret = std::max(first, second);
  // The view is moved to the start of the selection, not to the caret.
  showColumnMinimally(editor, *state, state->anchor);
  showLineAtTop(*state, state->text.globalLine(state->anchor.paragraph, state->anchor.line));
  showChanges(editor, *state);
}

}  // namespace korvel

// The caller's view of a text edit's text: paragraphs added, appended to and removed, and the
// counts and lines read back. The selection keeps to the characters it was at.
#include <algorithm>
#include <cstring>

#include "toolkit/textedit.h"
#include "toolkit/textedit_layout.h"
#include "toolkit/textedit_scroll.h"
#include "toolkit/textedit_state.h"

namespace korvel {

namespace {

// Positions are 32-bit: a paragraph may not grow past what they can count.
constexpr size_t kLongestParagraph = INT32_MAX / 2;

// `existing` is the number of characters the paragraph already holds, so the bound applies to the
// paragraph as it would become, not to the new text alone.
bool checkText(const char* text, std::string_view operation, size_t existing = 0) {
  if (text == nullptr) {
    reportTextEditError(operation, ToolkitErrorCode::invalidParameter);
    return false;
  }
  // The scan stops one byte past the bound, which is enough to know the text is too long. With
  // 1073741820 characters present, 3 more just reach the limit of 1073741823 and a fourth is
  // refused.
  if (strnlen(text, kLongestParagraph + 1) + existing > kLongestParagraph) {
    reportTextEditError(operation, ToolkitErrorCode::insufficientMemory);
    return false;
  }
  return true;
}

// kTextEditAppend has no special meaning here: 65535 is checked like any other index.
bool checkParagraph(const TextEditState& state, int32_t paragraph, std::string_view operation) {
  if (paragraph >= 0 && paragraph < state.text.paragraphCount()) return true;
  reportTextEditError(operation, ToolkitErrorCode::invalidParameter);
  return false;
}

// A paragraph inserted or removed before a position moves it by one paragraph.
void shiftParagraphs(TextPosition& position, int32_t from, int32_t delta) {
  if (position.paragraph >= from) position.paragraph += delta;
}

// A position in a removed paragraph goes to the start of the paragraph that takes its place.
void forgetParagraph(TextPosition& position, int32_t removed) {
  // The reset comes first and the shift starts one paragraph later, so a reset position is not
  // moved again. Removing paragraph 2 sends a position in 2 to its start, moves one in 5 to 4 and
  // leaves one in 1. When the last paragraph goes, the index is past the end until
  // finishTextChange clamps it.
  if (position.paragraph == removed) position = TextPosition{removed, 0, 0};
  shiftParagraphs(position, removed + 1, -1);
}

// Clamping comes before showing, so that the display is not updated from a position outside the
// text. Adding and appending call this even when their change failed part-way.
void finishTextChange(ToolkitObject* editor, TextEditState& state) {
  clampSelection(state);
  showChanges(editor, state);
}

}  // namespace

bool xp_tx_add_par(ToolkitObject* editor, int32_t index, const char* text) {
  constexpr const char* kOperation = "xp_tx_add_par";
  TextEditState* state = textEditFor(editor, kOperation);
  if (state == nullptr || !checkText(text, kOperation)) return false;
  if (index < 0) {
    reportTextEditError(kOperation, ToolkitErrorCode::invalidParameter);
    return false;
  }
  // The append value is tested by itself because a text of 70000 paragraphs would otherwise get
  // the new one at 65535. Any other index is capped: 7 in a text of 3 paragraphs becomes 3.
  const int32_t at =
      index == kTextEditAppend ? state->text.paragraphCount() : std::min(index, state->text.paragraphCount());
  // Must be read before the insertion changes the answer. In a text that was empty the selection
  // stays put instead of moving along behind the new paragraph.
  const bool wasEmpty = state->text.empty();
  const bool added = withinMemory(kOperation, [&] {
    state->text.insertParagraph(at, text);
    if (!wasEmpty) {
      shiftParagraphs(state->anchor, at, 1);
      shiftParagraphs(state->caret, at, 1);
    }
    layOutParagraph(editor, *state, at, 0);
  });
  finishTextChange(editor, *state);
  return added;
}

// With wrap on the text starts a further line, wrapped from there; an empty last line takes it.
bool xp_tx_append(ToolkitObject* editor, int32_t paragraph, const char* text) {
  constexpr const char* kOperation = "xp_tx_append";
  TextEditState* state = textEditFor(editor, kOperation);
  if (state == nullptr || !checkParagraph(*state, paragraph, kOperation)) return false;
  if (!checkText(text, kOperation, static_cast<size_t>(state->text.paragraphLength(paragraph)))) return false;
  const bool appended = withinMemory(kOperation, [&] {
    TextModel& model = state->text;
    // Wrapping can move a character to another line, so the selection is taken as offsets before
    // the lines change and turned back into positions after the layout.
    const SelectionOffsets kept = SelectionOffsets::of(*state);
    const int32_t last = model.lineCount(paragraph) - 1;
    if (isWrapping(*state) && !model.line(paragraph, last).empty()) {
      model.setLines(paragraph, last + 1, ParagraphLines{text});
      layOutParagraph(editor, *state, paragraph, last + 1);
    } else {
      // Both ends of the replaced range are the paragraph's end, so nothing is removed and the
      // text is purely inserted.
      const ParagraphOffset end{paragraph, model.paragraphLength(paragraph)};
      model.replace(end, end, text, last);
      layOutParagraph(editor, *state, paragraph, last);
    }
    kept.restore(*state);
  });
  finishTextChange(editor, *state);
  return appended;
}

bool xp_tx_rem_par(ToolkitObject* editor, int32_t index) {
  constexpr const char* kOperation = "xp_tx_rem_par";
  TextEditState* state = textEditFor(editor, kOperation);
  if (state == nullptr || !checkParagraph(*state, index, kOperation)) return false;
  state->text.removeParagraph(index);
  forgetParagraph(state->anchor, index);
  forgetParagraph(state->caret, index);
  finishTextChange(editor, *state);
  return true;
}

bool xp_tx_clear(ToolkitObject* editor) {
  TextEditState* state = textEditFor(editor, "xp_tx_clear");
  if (state == nullptr) return false;
  state->text.clear();
  // Everything is set to 0 here, so the clamping step is not needed and the changes are shown
  // directly.
  state->anchor = state->caret = TextPosition{};
  state->firstLine = state->horizontalOffset = 0;
  showChanges(editor, *state);
  return true;
}

int32_t xp_tx_get_num_pars(ToolkitObject* editor) {
  TextEditState* state = textEditFor(editor, "xp_tx_get_num_pars");
  return state ? state->text.paragraphCount() : 0;
}

int32_t xp_tx_get_num_par_lines(ToolkitObject* editor, int32_t paragraph) {
  TextEditState* state = textEditFor(editor, "xp_tx_get_num_par_lines");
  if (state == nullptr || !checkParagraph(*state, paragraph, "xp_tx_get_num_par_lines")) return 0;
  return state->text.lineCount(paragraph);
}

int32_t xp_tx_get_num_lines(ToolkitObject* editor) {
  TextEditState* state = textEditFor(editor, "xp_tx_get_num_lines");
  return state ? state->text.totalLines() : 0;
}

int32_t xp_tx_get_num_chars(ToolkitObject* editor) {
  TextEditState* state = textEditFor(editor, "xp_tx_get_num_chars");
  // The total is counted in 64 bits, since three paragraphs of the greatest length already exceed
  // INT32_MAX; a larger total is reported as INT32_MAX.
  return state ? static_cast<int32_t>(std::min<int64_t>(state->text.characterCount(), INT32_MAX)) : 0;
}

bool xp_tx_get_line(ToolkitObject* editor, int32_t paragraph, int32_t line, std::string* buffer) {
  constexpr const char* kOperation = "xp_tx_get_line";
  TextEditState* state = textEditFor(editor, kOperation);
  if (state == nullptr || !checkParagraph(*state, paragraph, kOperation)) return false;
  if (buffer == nullptr || line < 0 || line >= state->text.lineCount(paragraph)) {
    reportTextEditError(kOperation, ToolkitErrorCode::invalidParameter);
    return false;
  }
  // Copying the line may need memory, so it runs under the same guard as the edits, whose result
  // tells the caller whether `buffer` was filled.
  return withinMemory(kOperation, [&] { *buffer = state->text.line(paragraph, line); });
}

}  // namespace korvel

// The editing keys: Backspace, Delete, Enter and typed characters change the text; the movement
// keys move the caret or, with Shift, extend the selection. After every key the view follows the
// caret, the editor repaints and the scroll notification hears what changed.
#include "toolkit/textedit_editing.h"

#include <algorithm>

#include "toolkit/keys.h"
#include "toolkit/textedit_layout.h"
#include "toolkit/textedit_paint.h"
#include "toolkit/textedit_scroll.h"
#include "toolkit/textedit_selection.h"

namespace korvel {

namespace {

constexpr int32_t kKeyBackspace = 8;
constexpr int32_t kKeyEnter = 13;
constexpr int32_t kKeyEscape = 27;
constexpr const char* kOperation = "xp_tx_process_event";

// Replaces the text between two offsets and wraps the changed paragraph again from the line
// before the change, so that a deletion can pull a word back up; the caret follows the new text.
void replaceRange(ToolkitObject* editor, TextEditState& state, const ParagraphOffset& from, const ParagraphOffset& to,
                  std::string_view text) {
  TextModel& model = state.text;
  const int32_t first = std::max(model.fromOffset(from).line - 1, 0);
  const ParagraphOffset after = model.replace(from, to, text, first);
  layOutParagraph(editor, state, from.paragraph, first);
  placeCaret(state, model.fromOffset(after), false);
}

void deleteSelection(ToolkitObject* editor, TextEditState& state) {
  const TextModel& model = state.text;
  replaceRange(editor, state, model.toOffset(selectionStart(state)), model.toOffset(selectionEnd(state)), {});
}

void deleteBefore(ToolkitObject* editor, TextEditState& state) {
  const TextModel& model = state.text;
  const ParagraphOffset at = model.toOffset(state.caret);
  if (at.offset > 0) return replaceRange(editor, state, {at.paragraph, at.offset - 1}, at, {});
  if (at.paragraph == 0) return;
  const int32_t previous = at.paragraph - 1;
  replaceRange(editor, state, {previous, model.paragraphLength(previous)}, at, {});
}

void deleteAfter(ToolkitObject* editor, TextEditState& state) {
  const TextModel& model = state.text;
  const ParagraphOffset at = model.toOffset(state.caret);
  if (at.offset < model.paragraphLength(at.paragraph)) {
    return replaceRange(editor, state, at, {at.paragraph, at.offset + 1}, {});
  }
  if (at.paragraph + 1 < model.paragraphCount()) replaceRange(editor, state, at, {at.paragraph + 1, 0}, {});
}

void ensureParagraph(TextEditState& state) {
  if (!state.text.empty()) return;
  state.text.insertParagraph(0, std::string());
  placeCaret(state, TextPosition{}, false);
}

void splitAtCaret(ToolkitObject* editor, TextEditState& state) {
  if (hasSelection(state)) deleteSelection(editor, state);
  ensureParagraph(state);
  TextModel& model = state.text;
  const ParagraphOffset at = model.toOffset(state.caret);
  const int32_t first = std::max(state.caret.line - 1, 0);
  const ParagraphOffset next = model.split(at);
  layOutParagraph(editor, state, at.paragraph, first);
  layOutParagraph(editor, state, next.paragraph, 0);
  placeCaret(state, model.fromOffset(next), false);
}

bool replacesNextCharacter(const TextEditState& state) {
  if ((state.flags & kTextEditOverwrite) == 0 || hasSelection(state) || state.text.empty()) return false;
  const ParagraphOffset at = state.text.toOffset(state.caret);
  return at.offset < state.text.paragraphLength(at.paragraph);
}

int64_t charactersBetween(const TextModel& model, const ParagraphOffset& from, const ParagraphOffset& to) {
  if (from.paragraph == to.paragraph) return to.offset - from.offset;
  int64_t count = model.paragraphLength(from.paragraph) - from.offset;
  for (int32_t p = from.paragraph + 1; p < to.paragraph; p++) count += model.paragraphLength(p);
  return count + to.offset;
}

// How many characters the text would hold once the selection (or, in overwrite mode, the next
// character) is replaced by one typed character.
int64_t charactersAfterTyping(const TextEditState& state) {
  const TextModel& model = state.text;
  const int64_t now = model.characterCount();
  if (model.empty()) return now + 1;
  const int64_t replaced =
      charactersBetween(model, model.toOffset(selectionStart(state)), model.toOffset(selectionEnd(state)));
  return now - replaced - (replacesNextCharacter(state) ? 1 : 0) + 1;
}

// A selection is replaced by the character, in overwrite mode as well.
void typeCharacter(ToolkitObject* editor, TextEditState& state, char c) {
  if (state.limit > 0 && charactersAfterTyping(state) > state.limit) return;
  ensureParagraph(state);
  const TextModel& model = state.text;
  ParagraphOffset from = model.toOffset(selectionStart(state));
  ParagraphOffset to = model.toOffset(selectionEnd(state));
  if (replacesNextCharacter(state)) to.offset++;
  replaceRange(editor, state, from, to, std::string_view(&c, 1));
}

// Only what a zero-terminated byte string can hold is typed; other codes change nothing.
bool isTypable(int32_t key) { return key >= 1 && key <= 255; }

void edit(ToolkitObject* editor, TextEditState& state, int32_t key) {
  switch (key) {
    case kKeyBackspace: return hasSelection(state) ? deleteSelection(editor, state) : deleteBefore(editor, state);
    case kKeyDelete: return hasSelection(state) ? deleteSelection(editor, state) : deleteAfter(editor, state);
    case kKeyEnter: return splitAtCaret(editor, state);
    default:
      if (isTypable(key)) typeCharacter(editor, state, static_cast<char>(static_cast<unsigned char>(key)));
  }
}

void processKey(ToolkitObject* editor, TextEditState& state, int32_t key, bool shift) {
  if (key == kKeyEscape || key == kKeyInsert) return;
  if (isMovementKey(key)) {
    placeCaret(state, movedCaret(editor, state, key), shift);
  } else {
    if (isReadOnly(state)) return;
    withinMemory(kOperation, [&] { edit(editor, state, key); });
    clampSelection(state);
  }
  followCaretAfterKey(editor, state);
  state.caretShown = !isReadOnly(state);
  showChanges(editor, state);
}

}  // namespace

void textEditFocusChanged(ToolkitObject* editor, TextEditState& state, bool gained) {
  state.active = gained;
  state.caretShown = gained;
  repaintTextEdit(editor, state);
}

void xp_tx_process_event(ToolkitObject* editor, const ToolkitEvent& event) {
  TextEditState* state = textEditFor(editor, kOperation);
  if (state == nullptr) return;
  if (event.type == ToolkitEventKind::character) return processKey(editor, *state, event.key, event.shift != 0);
  if (event.type == ToolkitEventKind::focus) textEditFocusChanged(editor, *state, event.active != 0);
}

}  // namespace korvel

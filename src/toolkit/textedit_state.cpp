/*
 * Gets from an editor object to its state, reports errors for the text edit's operations and
 * brings the selection back inside the text.
 */
#include "toolkit/textedit_state.h"

namespace korvel {

TextEditState* textEditStateOf(ToolkitObject* editor) {
  // The live test must come first, because the type may be read only from a live object.
  if (!isLiveObject(editor) || editor->type != ObjectKind::textEdit) return nullptr;
  return editor->textEditState.get();
}

TextEditState* textEditFor(ToolkitObject* editor, std::string_view operation) {
  TextEditState* state = textEditStateOf(editor);
  if (state == nullptr) reportTextEditError(operation, ToolkitErrorCode::illegalWindow);
  return state;
}

void reportTextEditError(std::string_view operation, ToolkitErrorCode code) {
  reportToolkitError(operation, "tx", code);
}

void clampSelection(TextEditState& state) {
  state.anchor = state.text.clamp(state.anchor);
  state.caret = state.text.clamp(state.caret);
}

}  // namespace korvel

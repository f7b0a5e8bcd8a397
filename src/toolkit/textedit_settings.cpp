// A text edit's settings: font, colours, margin, limit, attributes, data word and scroll
// notification.
#include "toolkit/textedit.h"
#include "toolkit/textedit_layout.h"
#include "toolkit/textedit_paint.h"
#include "toolkit/textedit_scroll.h"
#include "toolkit/textedit_state.h"

namespace korvel {

namespace {

// A new font or wrap width moves the line breaks; the selection keeps its characters.
void relayOut(ToolkitObject* editor, TextEditState& state, std::string_view operation) {
  // The result is not checked: even when memory runs out, the origin must be clamped and the view
  // repainted for the setting that has already changed.
  withinMemory(operation, [&] { layOutText(editor, state); });
  showChanges(editor, state);
}

}  // namespace

void xp_tx_set_font(ToolkitObject* editor, const ToolkitFont* font) {
  TextEditState* state = textEditFor(editor, "xp_tx_set_font");
  if (state == nullptr) return;
  if (font == nullptr) return reportTextEditError("xp_tx_set_font", ToolkitErrorCode::invalidParameter);
  // The copy may run out of memory. In that case the function leaves before applyFont and the new
  // layout, and withinMemory has already reported the error.
  const bool copied = withinMemory("xp_tx_set_font", [&] { copyTextEditFont(state->font, font); });
  if (!copied) return;
  applyFont(editor, *state);
  relayOut(editor, *state, "xp_tx_set_font");
}

void xp_tx_set_colors(ToolkitObject* editor, Colour text, Colour background, Colour border) {
  TextEditState* state = textEditFor(editor, "xp_tx_set_colors");
  if (state == nullptr) return;
  // Only the low 24 bits are kept: 0xFF123456 is stored as 0x123456.
  state->textColour = text & 0xFFFFFF;
  state->backColour = background & 0xFFFFFF;
  state->borderColour = border & 0xFFFFFF;
  // Colours move neither lines nor the origin, so no layout or scroll notification is needed.
  repaintTextEdit(editor, *state);
}

void xp_tx_set_margin(ToolkitObject* editor, int32_t margin) {
  TextEditState* state = textEditFor(editor, "xp_tx_set_margin");
  if (state == nullptr) return;
  state->margin = margin;
  relayOut(editor, *state, "xp_tx_set_margin");
}

void xp_tx_set_limit(ToolkitObject* editor, int32_t limit) {
  // Only stores the number; text already in the editor is not shortened here.
  if (TextEditState* state = textEditFor(editor, "xp_tx_set_limit")) state->limit = limit;
}

int32_t xp_tx_get_limit(ToolkitObject* editor) {
  TextEditState* state = textEditFor(editor, "xp_tx_get_limit");
  return state ? state->limit : 0;
}

void xp_tx_set_attr(ToolkitObject* editor, uint32_t flags) {
  TextEditState* state = textEditFor(editor, "xp_tx_set_attr");
  if (state == nullptr) return;
  // The exclusive or leaves the bits that differ, so a new layout is made only when the wrap bit
  // itself changes, not when another attribute does.
  const bool wrapChanged = ((state->flags ^ flags) & kTextEditWrap) != 0;
  state->flags = flags;
  if (wrapChanged) return relayOut(editor, *state, "xp_tx_set_attr");
  // The other attributes leave the line breaks alone, so clamping, repainting and notifying are
  // enough.
  showChanges(editor, *state);
}

uint32_t xp_tx_get_attr(ToolkitObject* editor) {
  TextEditState* state = textEditFor(editor, "xp_tx_get_attr");
  // A result of 0 can mean no attributes or, with an error reported, that this is no live text
  // edit.
  return state ? state->flags : 0;
}

void xp_tx_set_data(ToolkitObject* editor, intptr_t data) {
  // The data word lives in the toolkit object, not in TextEditState; the lookup serves only to
  // check the object and report the error.
  if (textEditFor(editor, "xp_tx_set_data")) editor->data = data;
}

intptr_t xp_tx_get_data(ToolkitObject* editor) { return textEditFor(editor, "xp_tx_get_data") ? editor->data : 0; }

// The notification hears of changes from now on, not of the state it was installed in.
void xp_tx_set_scroll_callback(ToolkitObject* editor, TextEditScrollCallback callback) {
  TextEditState* state = textEditFor(editor, "xp_tx_set_scroll_callback");
  if (state == nullptr) return;
  // A null callback turns the notification off, as notifyScroll then returns before the call.
  state->scrollCallback = callback;
  state->reported = ScrollReport{state->firstLine, state->text.totalLines(), state->horizontalOffset};
}

}  // namespace korvel

/*
 * Creates and destroys the toolkit editor behind a text edit and carries text and selection
 * between it and the record. While no editor is live the record holds both; realiseTextEdit moves
 * the text into the new editor, and unrealiseTextEdit reads text and selection back before
 * destroying it. The functions in between reach the editor through liveEditor, so a destroyed one
 * counts as absent. A busy mark shared by the whole process is set during creation and resuming,
 * and silences the scroll callback meanwhile.
 */
#include "objects/text_edit_realise.h"

#include <climits>

#include "base/errors.h"
#include "graphics/colour_table.h"
#include "objects/event_delivery.h"
#include "objects/object_errors.h"
#include "objects/text_edit_text.h"
#include "toolkit/draw.h"
#include "toolkit/font.h"
#include "toolkit/textedit.h"
#include "toolkit/toolkit_object.h"
#include "toolkit/window_operations.h"

namespace korvel {

namespace {

bool busy = false;

constexpr uint32_t kAttributeBase = 0x30000;

TextPosition positionAt(const StoredSelection& s, size_t from) {
  return TextPosition{s[from], s[from + 1], s[from + 2]};
}

int16_t word(int32_t v) { return static_cast<int16_t>(v); }

// The engine tells the new first line and offset, with 0xFFFF for what stayed; the program is
// told of each direction that moved.
void scrolled(ToolkitObject* editor, int32_t firstLine, int32_t, int32_t horizontalOffset) {
  if (busy) return;
  ObjectSlot* slot = textEditOfEditor(editor);
  if (slot == nullptr) return;
  ToolkitObject* window = slot->control->hostWindow;
  const auto queue = [&](int32_t type, int32_t amount) {
    ToolkitEvent event;
    event.type = syntheticType(type);
    event.shift = amount;
    appendEventNode(window, event, slot->id, 0);
  };
  if (firstLine != kTextEditUnchanged) queue(synthetic::kTextEditVerticalScroll, firstLine);
  if (horizontalOffset != kTextEditUnchanged) queue(synthetic::kTextEditHorizontalScroll, horizontalOffset);
}

void addStoredText(TextEditRecord& r) {
  if (!r.text) return;
  for (const std::string& paragraph : splitParagraphs(*r.text)) {
    if (!xp_tx_add_par(r.editor, kTextEditAppend, paragraph.c_str())) RaiseError(err::kErrorAddingParagraph);
  }
  // From here on the editor holds the text. The copy is dropped only after the last paragraph went
  // in, so an error on the way leaves it whole.
  r.text.reset();
}

bool anySelectionWord(const StoredSelection& s) {
  for (int16_t w : s) {
    if (w != 0) return true;
  }
  return false;
}

}  // namespace

bool textEditBusy() { return busy; }
// Remembers the earlier value so that marks can nest: when an inner one ends, the outer one is
// still in force.
TextEditBusyMark::TextEditBusyMark() : was_(busy) { busy = true; }
TextEditBusyMark::~TextEditBusyMark() { busy = was_; }

ToolkitObject* liveEditor(const TextEditRecord& r) { return isLiveObject(r.editor) ? r.editor : nullptr; }

ObjectSlot* textEditOfEditor(ToolkitObject* editor) {
  // The object may be any window or control (the one holding the focus, say); only a text edit
  // has a data word to ask for, and asking another reports a toolkit error.
  if (!isLiveObject(editor)) return nullptr;
  if (xp_vobj_get_type(editor) != static_cast<int32_t>(ObjectKind::textEdit)) return nullptr;
  ObjectSlot* slot = liveObject(static_cast<int32_t>(xp_tx_get_data(editor)) + kFirstObjectId);
  // The data word only leads to a slot; the slot must also name this very editor, or it belongs to
  // some other object.
  if (slot == nullptr || !slot->control || slot->control->textEdit.editor != editor) return nullptr;
  return slot;
}

uint32_t textEditAttributeWord(const TextEditRecord& r) {
  uint32_t flags = kAttributeBase;
  if (r.flags & kTextEditBorderFlag) flags |= kTextEditBorder;
  if (r.flags & kTextEditReadOnlyFlag) flags |= kTextEditReadOnly;
  if (r.flags & kTextEditWrapFlag) flags |= kTextEditWrap;
  if (r.flags & kTextEditOvertypeFlag) flags |= kTextEditOverwrite;
  return flags;
}

ToolkitFont* textEditFont(TextEditRecord& r) {
  // The defaults are written into the record, so a later GET of the font answers "helvetica" or
  // 10. The font object is created once and then reused; nullptr comes back if that fails.
  if (r.font.family.empty()) r.font.family = "helvetica";
  if (r.font.size < 1) r.font.size = 10;
  if (r.font.font == nullptr) r.font.font = xp_font_create();
  if (r.font.font == nullptr) return nullptr;
  xp_font_set_family(r.font.font, r.font.family.c_str());
  xp_font_set_style(r.font.font, r.font.style);
  xp_font_set_size(r.font.font, r.font.size);
  return r.font.font;
}

void applyTextEditColours(TextEditRecord& r) {
  ToolkitObject* editor = liveEditor(r);
  if (editor == nullptr) return;
  xp_tx_set_colors(editor, colourOfNumber(r.colours[kForeColour]), colourOfNumber(r.colours[kBackColour]),
                   colourOfNumber(r.colours[kBorderColour]));
}

StoredSelection textEditSelection(const TextEditRecord& r) {
  ToolkitObject* editor = liveEditor(r);
  if (editor == nullptr) return r.selection;
  TextPosition start, end;
  // If the editor reports no selection, the answer is six zeros and not the record's older
  // selection.
  if (!xp_tx_get_sel(editor, &start, &end)) return StoredSelection{};
  return {word(start.paragraph), word(start.line), word(start.character),
          word(end.paragraph),   word(end.line),   word(end.character)};
}

void setTextEditSelection(TextEditRecord& r, const StoredSelection& s) {
  r.selection = s;
  if (ToolkitObject* editor = liveEditor(r)) xp_tx_set_sel(editor, positionAt(s, 0), positionAt(s, 3));
}

void suspendTextEdit(TextEditRecord& r) {
  if (ToolkitObject* editor = liveEditor(r)) xp_tx_suspend(editor);
  r.suspended = 1;
}

void resumeTextEdit(TextEditRecord& r) {
  // Scrolling set off by the resume is not reported to the program.
  TextEditBusyMark mark;
  if (ToolkitObject* editor = liveEditor(r)) xp_tx_resume(editor);
  r.suspended = 0;
}

TextEditSuspension::TextEditSuspension(TextEditRecord& r) : editor_(r.suspended ? nullptr : liveEditor(r)) {
  if (editor_) xp_tx_suspend(editor_);
}

TextEditSuspension::~TextEditSuspension() {
  if (!isLiveObject(editor_)) return;
  TextEditBusyMark mark;
  xp_tx_resume(editor_);
}

// The margin goes in after creation: the engine's creation takes the data word where a margin
// might be expected.
void realiseTextEdit(ObjectSlot& slot, WindowRecord& owner) {
  ControlRecord& c = *slot.control;
  TextEditRecord& r = c.textEdit;
  TextEditBusyMark mark;
  const Rect rect = slot.rect;
  const int32_t limit = r.charLimit > 0 ? r.charLimit : INT32_MAX;
  // textEditOfEditor adds kFirstObjectId again to get from the editor back to its object.
  const intptr_t data = slot.id - kFirstObjectId;
  r.editor = xp_tx_create(owner.toolkitWindow, rect, textEditAttributeWord(r), textEditFont(r), data, limit);
  if (r.editor == nullptr) FatalError("Error creating Text Edit object.");
  if (r.margin > 0) xp_tx_set_margin(r.editor, r.margin);
  addStoredText(r);
  // Comes after the text, since the positions refer to paragraphs that must exist by then.
  if (anySelectionWord(r.selection)) setTextEditSelection(r, r.selection);
  applyTextEditColours(r);
  xp_tx_set_scroll_callback(r.editor, scrolled);
  // One unit wider on each side: 10, 10, 110, 60 becomes 9, 9, 111, 61.
  const Rect grown{rect.left - 1, rect.top - 1, rect.right + 1, rect.bottom + 1};
  xp_dwin_invalidate_rect(owner.toolkitWindow, &grown);
  owner.repaintSkip += 2;
  xp_tx_resume(r.editor);
  r.suspended = 0;
}

void unrealiseTextEdit(ObjectSlot& slot) {
  TextEditRecord& r = slot.control->textEdit;
  ToolkitObject* editor = liveEditor(r);
  if (editor == nullptr) return;
  r.text = toolkitText(editor);
  // Must run before r.editor is cleared; after that textEditSelection would only return the stored
  // selection.
  r.selection = textEditSelection(r);
  r.editor = nullptr;
  xp_tx_destroy(editor);
}

// Saves nothing, unlike unrealiseTextEdit, and also gives up the font, which the record owns. The
// editor goes first because it uses that font.
void releaseTextEdit(TextEditRecord& r) {
  if (ToolkitObject* editor = liveEditor(r)) xp_tx_destroy(editor);
  r.editor = nullptr;
  if (r.font.font) xp_font_destroy(r.font.font);
  r.font.font = nullptr;
  r.text.reset();
}

}  // namespace korvel

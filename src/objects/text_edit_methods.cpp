/*
 * Carries out the text edit methods of object call: the method number picks a handler, which
 * checks the object, takes its arguments from the call and then acts. Adding and appending work on
 * the toolkit text edit while it is live and otherwise on the text stored in the record, which
 * becomes paragraphs at SHOW. Deleting needs a live text edit, and suspending, resuming and
 * scrolling do nothing on a hidden object.
 */
#include "objects/text_edit_methods.h"

#include <algorithm>

#include "objects/object_errors.h"
#include "objects/text_edit_realise.h"
#include "objects/text_edit_text.h"
#include "toolkit/textedit.h"
#include "toolkit/toolkit_object.h"

namespace korvel {

namespace {

bool isVisible(const ObjectSlot& s) { return (s.flags & kObjectVisible) != 0; }

// Handlers call this before taking arguments, so a wrong object raises first.
TextEditRecord& textEditOf(ObjectSlot& s) {
  if (!s.control || s.control->controlType != ControlType::textEdit) RaiseError(err::kNotATextEdit);
  return s.control->textEdit;
}

int32_t number(ObjectCall& c) { return takeInteger(c.numbers); }
const std::string& text(ObjectCall& c) {
  c.texts.need(1);
  return c.texts.take();
}

// The upper bound is count itself, the place after the last paragraph: with 3 paragraphs, -2 gives
// 0 and 9 gives 3. The inner max keeps the clamp's bounds in order.
int32_t limitedIndex(int32_t index, int32_t count) { return std::clamp(index, 0, std::max(count, 0)); }

void addPar(ObjectSlot& s, ObjectCall& c) {
  TextEditRecord& r = textEditOf(s);
  const int32_t index = number(c);
  const std::string& value = text(c);
  ToolkitObject* editor = liveEditor(r);
  if (editor == nullptr) {
    r.text = insertStoredParagraph(r.text, index, value);
    return;
  }
  TextEditSuspension suspension(r);
  addParagraph(editor, index, value);
}

// Deleting from the stored text of a text edit never shown is not offered.
void delPar(ObjectSlot& s, ObjectCall& c) {
  TextEditRecord& r = textEditOf(s);
  const int32_t index = number(c);
  ToolkitObject* editor = liveEditor(r);
  if (editor == nullptr) FatalError("Internal error: Not Implemented -- DEL_PAR to TextEdit object when not visible.");
  const int32_t count = xp_tx_get_num_pars(editor);
  if (index >= count) RaiseError(err::kParagraphTooLarge);
  // Only a negative index can meet a count of 0 here, and then nothing happens. With paragraphs
  // present, -1 fails in removeParagraph and raises.
  if (count > 0 && !removeParagraph(editor, index)) RaiseError(err::kErrorDeletingParagraph);
}

void appendPar(ObjectSlot& s, ObjectCall& c) {
  TextEditRecord& r = textEditOf(s);
  const int32_t index = number(c);
  const std::string& value = text(c);
  ToolkitObject* editor = liveEditor(r);
  if (editor == nullptr) {
    r.text = appendToStoredParagraph(r.text, index, value);
    return;
  }
  TextEditSuspension suspension(r);
  const int32_t count = xp_tx_get_num_pars(editor);
  // With no paragraph to append to, the text becomes the first one.
  if (count == 0) {
    if (!xp_tx_add_par(editor, kTextEditAppend, value.c_str())) RaiseError(err::kErrorAddingParagraph);
    return;
  }
  // The engine appends to a paragraph that exists; the last one stands for any past the end.
  if (!xp_tx_append(editor, std::min(limitedIndex(index, count), count - 1), value.c_str())) {
    RaiseError(err::kErrorAppendingParagraph);
  }
}

// A suspended text edit is resumed for the scroll and suspended again.
template <void (*kScroll)(ToolkitObject*, int32_t)>
void scroll(ObjectSlot& s, ObjectCall& c) {
  TextEditRecord& r = textEditOf(s);
  const int32_t amount = number(c);
  ToolkitObject* editor = liveEditor(r);
  if (!isVisible(s) || editor == nullptr || amount == 0) return;
  // The mark covers the resume as well as the scroll, so neither is reported to the program as a
  // scroll of the user's.
  TextEditBusyMark mark;
  const bool suspended = r.suspended != 0;
  // The toolkit is called directly and r.suspended stays as it is, because for the program the
  // text edit remains suspended throughout.
  if (suspended) xp_tx_resume(editor);
  kScroll(editor, amount);
  if (suspended && isLiveObject(editor)) xp_tx_suspend(editor);
}

void suspend(ObjectSlot& s, ObjectCall&) {
  TextEditRecord& r = textEditOf(s);
  // A second SUSPEND is ignored, so one RESUME is enough to undo both.
  if (isVisible(s) && !r.suspended) suspendTextEdit(r);
}

void resume(ObjectSlot& s, ObjectCall&) {
  TextEditRecord& r = textEditOf(s);
  if (isVisible(s) && r.suspended) resumeTextEdit(r);
}

}  // namespace

// Negative indices are refused here and never reach the toolkit.
bool removeParagraph(ToolkitObject* editor, int32_t index) { return index >= 0 && xp_tx_rem_par(editor, index); }

void addParagraph(ToolkitObject* editor, int32_t index, const std::string& text) {
  const int32_t at = limitedIndex(index, xp_tx_get_num_pars(editor));
  if (!xp_tx_add_par(editor, at, text.c_str())) RaiseError(err::kErrorAddingParagraph);
}

void runTextEditMethod(ObjectSlot& slot, ObjectCall& call) {
  switch (call.method) {
    case kMethodSuspend: return suspend(slot, call);
    case kMethodResume: return resume(slot, call);
    case kMethodAddPar: return addPar(slot, call);
    case kMethodDelPar: return delPar(slot, call);
    case kMethodAppendPar: return appendPar(slot, call);
    case kMethodScrollVert: return scroll<xp_tx_scroll_vert>(slot, call);
    case kMethodScrollHorz: return scroll<xp_tx_scroll_hor>(slot, call);
    default: RaiseError(err::kUnknownObjectMethod);
  }
}

void activateTextEdit(TextEditRecord& r) {
  // The flag is set even without a live toolkit text edit; only the toolkit call depends on one.
  r.flags |= kTextEditActiveFlag;
  if (ToolkitObject* editor = liveEditor(r)) xp_tx_set_active(editor, true);
}

}  // namespace korvel

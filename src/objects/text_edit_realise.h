// The toolkit side of text edit objects: creating the toolkit text edit at SHOW from what the
// program stored, taking it down at HIDE and FREE, the settings that go to it, and the busy mark.
#pragma once

#include <cstdint>

#include "graphics/window_table.h"
#include "objects/object_table.h"

namespace korvel {

// Set while the system itself creates, resumes or scrolls a text edit: the toolkit's scroll
// notifications queue nothing and repaints are left to the toolkit.
bool textEditBusy();
class TextEditBusyMark {
 public:
  TextEditBusyMark();
  ~TextEditBusyMark();
  TextEditBusyMark(const TextEditBusyMark&) = delete;
  TextEditBusyMark& operator=(const TextEditBusyMark&) = delete;

 private:
  bool was_;
};

// The toolkit text edit while it is live; nullptr before SHOW, after HIDE or once its window went.
ToolkitObject* liveEditor(const TextEditRecord& record);

// The text edit that the toolkit event names through its data word, when it is still a live
// text edit object's; nullptr for any other object, without a toolkit error.
ObjectSlot* textEditOfEditor(ToolkitObject* editor);

// Creates the toolkit text edit in the owner's window from the record (fatal when the toolkit
// refuses), adds the stored text, which is released, and gives it the keyboard focus.
void realiseTextEdit(ObjectSlot& slot, WindowRecord& owner);
// Keeps the text and selection in the record and destroys the toolkit text edit: a later SHOW
// builds it again from the record.
void unrealiseTextEdit(ObjectSlot& slot);
// Destroys the toolkit text edit and the font, and drops the stored text.
void releaseTextEdit(TextEditRecord& record);

// Suspends a live text edit for a change of several steps, unless it is suspended already, and
// resumes it afterwards with the busy mark set.
class TextEditSuspension {
 public:
  explicit TextEditSuspension(TextEditRecord& record);
  ~TextEditSuspension();
  TextEditSuspension(const TextEditSuspension&) = delete;
  TextEditSuspension& operator=(const TextEditSuspension&) = delete;

 private:
  ToolkitObject* editor_;
};

void suspendTextEdit(TextEditRecord& record);
void resumeTextEdit(TextEditRecord& record);

// Settings that go to a live text edit.
void applyTextEditColours(TextEditRecord& record);
// Makes or updates the record's toolkit font from family, size and style.
ToolkitFont* textEditFont(TextEditRecord& record);
uint32_t textEditAttributeWord(const TextEditRecord& record);

// The selection of a live text edit, or the stored one.
StoredSelection textEditSelection(const TextEditRecord& record);
void setTextEditSelection(TextEditRecord& record, const StoredSelection& selection);

}  // namespace korvel

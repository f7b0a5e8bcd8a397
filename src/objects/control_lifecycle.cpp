/*
 * Copies a control's settings by type and gives up what a control holds when it is freed. Both
 * work on the record: a copy takes settings but no toolkit object, and a release destroys the
 * toolkit object before the record forgets it.
 */
#include "objects/control_lifecycle.h"

#include <algorithm>

#include "objects/control_events.h"
#include "objects/control_realise.h"
#include "objects/text_edit_realise.h"
#include "objects/text_edit_text.h"
#include "toolkit/window_operations.h"

namespace korvel {

namespace {

// The copy has the settings and the text, its own font and no toolkit text edit yet.
void copyTextEditRecord(const TextEditRecord& from, TextEditRecord& to) {
  to = from;
  // The assignment copied the original's pointers too; clearing them keeps two records from
  // sharing one editor or font.
  to.editor = nullptr;
  to.font.font = nullptr;
  to.suspended = 0;
  if (ToolkitObject* editor = liveEditor(from)) {
    // While an editor is live, the current text and selection are in it, not in the record.
    to.text = toolkitText(editor);
    to.selection = textEditSelection(from);
  }
}

}  // namespace

void copyControlRecord(const ControlRecord& from, ControlRecord& to) {
  to.controlType = from.controlType;
  switch (from.controlType) {
    case ControlType::horizontalScrollBar:
    case ControlType::verticalScrollBar: to.scroll = from.scroll; return;
    case ControlType::editField:
      to.text = from.text;
      to.format = from.format;
      return;
    case ControlType::listBox:
    case ControlType::listButton:
      to.selectionMode = from.selectionMode;
      to.selectedIndex = from.selectedIndex;
      to.items = from.items;
      return;
    case ControlType::listEdit:
      to.text = from.text;
      to.format = from.format;
      to.items = from.items;
      return;
    case ControlType::groupBox: to.title = from.title; return;
    case ControlType::pushButton:
    case ControlType::radioButton:
    case ControlType::checkBox:
    case ControlType::staticText:
      to.state = from.state;
      to.defaultFlag = from.defaultFlag;
      to.text = from.text;
      to.textJustify = from.textJustify;
      return;
    case ControlType::textEdit: copyTextEditRecord(from.textEdit, to.textEdit); return;
    case ControlType::none: return;
  }
}

void releaseControl(ObjectSlot& slot) {
  ControlRecord& c = *slot.control;
  std::erase(windowRecord(slot.ownerWindow).controls, c.id);
  if (ToolkitObject* control = toolkitControlOf(c)) xp_vobj_destroy(control);
  c.toolkitControl = nullptr;
  releaseTextEdit(c.textEdit);
  // Without this the mark would name a freed control's id.
  if (exitMarkHolder() == c.id) clearExitMark();
}

}  // namespace korvel

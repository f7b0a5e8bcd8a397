/*
 * Turns a control's record into a live toolkit control and keeps that control in step with the
 * record. realiseControl is the way in: it sends text edits down their own path, shows a control
 * again if it has a host window, and otherwise has definitionFor start a definition that
 * createByType completes and creates. The record's hostWindow doubles as the mark that a control
 * was realised, so it is set once the owner's toolkit window is known and before creation, which
 * reads it. Moving, refilling and selecting go through toolkitControlOf and do nothing without a
 * live control.
 */
#include "objects/control_realise.h"

#include <memory>

#include "objects/object_placement.h"
#include "objects/text_edit_realise.h"
#include "toolkit/controls.h"
#include "toolkit/list_controls.h"
#include "toolkit/scroll_bars.h"
#include "toolkit/string_lists.h"
#include "toolkit/window_operations.h"

namespace korvel {

namespace {

struct StringListFree {
  void operator()(ToolkitStringList* list) const { xp_llist_free(list); }
};
using OwnedStringList = std::unique_ptr<ToolkitStringList, StringListFree>;

// Text justify 0 left, 1 centre, 2 right; 3 centres push buttons and puts the rest left.
uint32_t justificationFlags(ControlType type, int32_t justify) {
  // The mask keeps the two lowest bits, so any stored number lands on one of the four cases: 5
  // counts as 1, and -1 as 3.
  switch (justify & 3) {
    case 1: return kControlCentred;
    case 2: return kControlRight;
    case 3: return type == ControlType::pushButton ? kControlCentred : kControlLeft;
    default: return kControlLeft;
  }
}

// The toolkit's "items cannot be selected" flag would make an extended-selection list useless;
// its multiple-selection list already extends the selection with shift and control.
uint32_t selectionModeFlags(int32_t mode) { return mode == 1 || mode == 2 ? kListMultiple : 0; }

// Fills in what the control types share. The title and the flags of a single type are left to
// createByType, which changes the same definition by reference.
WindowDef definitionFor(const ObjectSlot& slot, const WindowRecord& owner) {
  const ControlRecord& c = *slot.control;
  WindowDef def;
  def.type = objectKindOf(c.controlType);
  def.rect = placedRect(slot, owner);
  if (c.controlType != ControlType::textEdit && !(slot.flags & kObjectSensitive)) def.flags |= kControlDisabled;
  def.controlId = c.id;
  return def;
}

void addItems(ToolkitObject* list, const std::vector<std::string>& items) {
  if (items.empty()) return;
  // The toolkit list is owned here and freed on return, after xp_list_add has been given it.
  OwnedStringList texts(xp_llist_create());
  for (const std::string& item : items) xp_llist_add(texts.get(), item.c_str());
  xp_list_add(list, -1, texts.get());
}

ToolkitObject* create(ControlRecord& c, WindowDef& def) { return xp_ctl_create_def(def, c.hostWindow, c.id); }

// The title and flags must be in def before create runs, because create passes def on as it
// stands; settings that need the control itself follow after it.
ToolkitObject* createByType(ControlRecord& c, WindowDef& def) {
  const std::string text = c.text.value_or("");
  switch (c.controlType) {
    case ControlType::horizontalScrollBar:
    case ControlType::verticalScrollBar: {
      ToolkitObject* bar = create(c, def);
      if (bar) applyScrollSettings(c.scroll, bar, kScrollBarControl);
      return bar;
    }
    case ControlType::editField: def.title = text; return create(c, def);
    case ControlType::groupBox: def.title = c.title.value_or(""); return create(c, def);
    case ControlType::staticText:
      def.title = text;
      def.flags |= justificationFlags(c.controlType, c.textJustify);
      return create(c, def);
    case ControlType::listBox: def.flags |= selectionModeFlags(c.selectionMode); [[fallthrough]];
    case ControlType::listButton: {
      ToolkitObject* list = create(c, def);
      // Stored before the caller does so, because selectStoredIndex finds the list through the
      // record. The items also go in before the selection.
      c.toolkitControl = list;
      addItems(list, c.items);
      selectStoredIndex(c);
      return list;
    }
    case ControlType::listEdit: {
      def.title = text;
      ToolkitObject* list = create(c, def);
      if (c.text) xp_vobj_set_title(list, text);
      addItems(list, c.items);
      return list;
    }
    case ControlType::pushButton:
    case ControlType::radioButton:
    case ControlType::checkBox:
      def.title = text;
      def.flags |= justificationFlags(c.controlType, c.textJustify);
      if (c.defaultFlag == 1) def.flags |= kDefaultButton;
      return create(c, def);
    case ControlType::textEdit:
    case ControlType::none: return nullptr;
  }
  return nullptr;
}

}  // namespace

ToolkitObject* toolkitControlOf(const ControlRecord& c) {
  return isLiveObject(c.toolkitControl) ? c.toolkitControl : nullptr;
}

namespace {

// A text edit is built again from its record at every SHOW that finds none.
void realiseTextEditControl(ObjectSlot& slot) {
  ControlRecord& c = *slot.control;
  WindowRecord& owner = windowRecord(slot.ownerWindow);
  // A live editor is left alone, so a repeated SHOW does not build a second one.
  if (owner.toolkitWindow == nullptr || liveEditor(c.textEdit)) return;
  // The id joins the window's controls the first time only; a rebuild finds hostWindow set and
  // must not list the id twice.
  if (c.hostWindow == nullptr) owner.controls.push_back(c.id);
  c.hostWindow = owner.toolkitWindow;
  c.placement = slot.rect;
  realiseTextEdit(slot, owner);
}

}  // namespace

void realiseControl(ObjectSlot& slot) {
  ControlRecord& c = *slot.control;
  if (c.controlType == ControlType::textEdit) return realiseTextEditControl(slot);
  // A control realised before is never created again here; if its toolkit control is no longer
  // live, nothing happens.
  if (c.hostWindow) {
    if (ToolkitObject* control = toolkitControlOf(c)) xp_vobj_set_visible(control, true);
    return;
  }
  WindowRecord& owner = windowRecord(slot.ownerWindow);
  if (owner.toolkitWindow == nullptr) return;
  c.hostWindow = owner.toolkitWindow;
  WindowDef def = definitionFor(slot, owner);
  c.placement = def.rect;
  c.toolkitControl = createByType(c, def);
  // Kept after creation, so the stored definition includes the title and flags that createByType
  // added.
  c.definition = def;
  owner.controls.push_back(c.id);
}

void placeControlAgain(WindowRecord& window, ObjectSlot& slot) {
  ControlRecord& c = *slot.control;
  ToolkitObject* control = toolkitControlOf(c);
  if (control == nullptr || slot.relative == 0) return;
  const Rect placed = placedRect(slot, window);
  // placement holds the rectangle last given to the toolkit, so a resize that leaves the control
  // where it is causes no move.
  if (placed == c.placement) return;
  c.placement = placed;
  xp_vobj_move(control, placed);
}

// The stored selection is not applied again here; a caller that wants it calls selectStoredIndex
// afterwards.
void refillToolkitList(ControlRecord& c) {
  ToolkitObject* list = toolkitControlOf(c);
  if (list == nullptr) return;
  xp_list_clear(list);
  addItems(list, c.items);
}

void selectStoredIndex(ControlRecord& c) {
  ToolkitObject* list = toolkitControlOf(c);
  // The index counts from 0: with three items, 0 to 2 are selected, while -1 or 3 leaves the list
  // as it is.
  if (list == nullptr || c.selectedIndex < 0 || static_cast<size_t>(c.selectedIndex) >= c.items.size()) return;
  xp_list_set_sel(list, c.selectedIndex, true);
}

}  // namespace korvel

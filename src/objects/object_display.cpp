#include "objects/object_display.h"

#include "graphics/drawing.h"
#include "graphics/output_window.h"
#include "objects/control_events.h"
#include "objects/control_realise.h"
#include "objects/graphic_drawing.h"
#include "objects/group_methods.h"
#include "objects/object_errors.h"
#include "objects/object_methods.h"
#include "objects/object_placement.h"
#include "objects/text_edit_attributes.h"
#include "objects/text_edit_methods.h"
#include "objects/text_edit_realise.h"
#include "toolkit/controls.h"
#include "toolkit/draw.h"
#include "toolkit/events.h"
#include "toolkit/window_operations.h"
#include "vm/dispatch.h"
#include "vm/machine.h"
#include "vm/reentry.h"

namespace korvel {

namespace {

// A caret or selection end past any text: the field's end.
constexpr int32_t kTextEnd = 32767;

bool isVisible(const ObjectSlot& s) { return (s.flags & kObjectVisible) != 0; }
bool isRealised(const ObjectSlot& s) { return (s.flags & kObjectRealised) != 0; }
bool insideCallBack() { return insideSlice() || eventDeliveryDepth() > 0; }

void deliverEvents() { ProcessMessages(true); }

// Only while visible: a graphic object is drawn, a control realised.
void drawOrRealise(ObjectSlot& slot) {
  if (!isVisible(slot)) return;
  WindowRecord& owner = windowRecord(slot.ownerWindow);
  if (slot.graphic) {
    drawGraphicObject(owner, slot);
  } else {
    realiseControl(slot);
  }
  if (!owner.objects.busy && !insideSlice()) deliverEvents();
}

// Called only on the first show, guarded by the realised flag, so an object that is hidden and
// shown again doesn't get a second entry.
void appendObjectEntry(const ObjectSlot& slot) {
  const int32_t kind = slot.graphic ? kGraphicObjectEntry : kControlEntry;
  windowRecord(slot.ownerWindow).objects.entries.push_back(ObjectListEntry{kind, slot.id});
}

// The entries of the refresh; freed objects' entries name -1.
ObjectSlot* entryObject(const ObjectListEntry& entry) { return entry.object < 0 ? nullptr : liveObject(entry.object); }

}  // namespace

void drawGraphicEntry(WindowRecord& window, const ObjectListEntry& entry) {
  ObjectSlot* slot = entryObject(entry);
  if (slot && slot->graphic && isVisible(*slot)) drawGraphicObject(window, *slot);
}

void placeControlEntry(WindowRecord& window, const ObjectListEntry& entry) {
  ObjectSlot* slot = entryObject(entry);
  // Visibility isn't tested here, unlike for graphic objects, so a hidden control is placed again
  // too.
  if (slot && slot->control) placeControlAgain(window, *slot);
}

// A fill of the whole window paints over its graphic objects, which stop being shown.
void hideCoveredGraphics(WindowRecord& window) {
  // The index comes from the record's address, so the window must be an element of the window
  // table itself; a copy would give a meaningless index.
  const int32_t index = static_cast<int32_t>(&window - windowTable().data());
  for (int32_t id = kFirstObjectId; id <= idCounters().objects; ++id) {
    ObjectSlot* slot = liveObject(id);
    // The realised flag stays, so a later show draws the object again without adding another list
    // entry.
    if (slot && slot->graphic && slot->ownerWindow == index) slot->flags &= ~kObjectVisible;
  }
}

void runDisplayMethod(ObjectCall& call) {
  ObjectSlot& slot = validObject(call.id);
  switch (call.method) {
    case kMethodShow: showObject(slot); return;
    case kMethodHide: hideObject(slot); return;
    case kMethodSelect: selectObject(slot); return;
    default:
      if (isTextEditMethod(call.method)) return runTextEditMethod(slot, call);
      RaiseError(err::kUnknownObjectMethod);
  }
}

namespace {

// Where the object was drawn or placed with `rect`.
Rect objectArea(const ObjectSlot& slot, const Rect& rect, const WindowRecord& owner) {
  const Rect placed = placedRect(rect, slot.relative, owner);
  return slot.graphic ? graphicArea(*slot.graphic, placed) : placed;
}

// Takes the rectangle separately because after a move the area to repaint is the old one, which
// the slot no longer holds.
void invalidateArea(const ObjectSlot& slot, const Rect& rect) {
  WindowRecord& owner = windowRecord(slot.ownerWindow);
  if (owner.toolkitWindow == nullptr || owner.kind == kPrintWindowKind) return;
  const Rect area = objectArea(slot, rect, owner);
  xp_dwin_invalidate_rect(owner.toolkitWindow, &area);
}

}  // namespace

void showObject(ObjectSlot& slot) {
  if (slot.control && slot.control->controlType == ControlType::none) RaiseError(err::kUnknownControlType);
  if (isRealised(slot)) {
    if (isVisible(slot)) return;
    slot.flags |= kObjectVisible;
    drawOrRealise(slot);
    return;
  }
  slot.flags |= kObjectVisible | kObjectRealised;
  appendObjectEntry(slot);
  drawOrRealise(slot);
  if (!insideSlice()) deliverEvents();
}

void hideObject(ObjectSlot& slot) {
  if (slot.control && slot.control->controlType == ControlType::textEdit) {
    // A text edit is taken down on hiding, while other controls are only made invisible and keep
    // their toolkit control for the next show.
    unrealiseTextEdit(slot);
  } else if (slot.control && isRealised(slot)) {
    if (ToolkitObject* control = toolkitControlOf(*slot.control)) xp_vobj_set_visible(control, false);
  }
  // Cleared before events are delivered, so a refresh that runs during the delivery skips a
  // graphic object instead of drawing it again.
  slot.flags &= ~kObjectVisible;
  invalidateObjectArea(slot);
  deliverEvents();
}

void selectObject(ObjectSlot& slot) {
  // Graphic objects and hidden controls are passed over without an error.
  if (!slot.control || !isVisible(slot)) return;
  ControlRecord& c = *slot.control;
  if (c.controlType == ControlType::textEdit) return activateTextEdit(c.textEdit);
  if (c.controlType == ControlType::none) RaiseError(err::kUnknownControlType);
  ToolkitObject* control = toolkitControlOf(c);
  if (control == nullptr) return;
  xp_scr_set_focus_vobj(control);
  if (c.controlType != ControlType::editField) return;
  setExitMarkHolder(c.id);
  // Both ends of the selection lie at the end of the text, so the caret goes there and nothing is
  // selected.
  xp_ctl_set_edit_sel(control, kTextEnd, kTextEnd);
  if (!insideCallBack()) deliverEvents();
}

void invalidateObjectArea(const ObjectSlot& slot) { invalidateArea(slot, slot.rect); }

// A shown graphic object's old place is repainted; a control moves at once.
void rectangleChanged(ObjectSlot& slot, const Rect& old) {
  if (slot.graphic) {
    if (isVisible(slot)) invalidateArea(slot, old);
    return;
  }
  ToolkitObject* control = slot.control ? toolkitControlOf(*slot.control) : nullptr;
  if (control == nullptr) return;
  slot.control->placement = placedRect(slot, windowRecord(slot.ownerWindow));
  xp_vobj_move(control, slot.control->placement);
}

void sensitivityChanged(ObjectSlot& slot) {
  if (!slot.control) return;
  if (slot.control->controlType == ControlType::textEdit) return textEditSensitivityChanged(slot);
  if (ToolkitObject* control = toolkitControlOf(*slot.control)) {
    // Reads the new state from the flag, so the flag must be changed before this is called.
    xp_vobj_set_enabled(control, (slot.flags & kObjectSensitive) != 0);
  }
}

void redrawMovedGraphic(ObjectSlot& slot) {
  if (slot.graphic && isVisible(slot)) drawGraphicObject(windowRecord(slot.ownerWindow), slot);
}

}  // namespace korvel

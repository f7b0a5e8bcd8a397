#include "objects/control_events.h"

#include "objects/control_realise.h"
#include "objects/event_delivery.h"
#include "objects/object_table.h"
#include "objects/text_edit_events.h"
#include "toolkit/controls.h"
#include "toolkit/window_operations.h"
#include "vm/dispatch.h"
#include "vm/interpreter.h"
#include "vm/reentry.h"

namespace korvel {

namespace {

constexpr uint16_t kNoExitKey = 0xFFFF;
constexpr size_t kLiveTextLimit = 1024;
constexpr int32_t kTextEnd = 32767;

int32_t holder = 0;
// The field whose edit a key ended: the loss of focus that follows is the same ending, told
// once already.
int32_t endedByKey = 0;

// The control the event names, when it is still the toolkit control of a live control.
ObjectSlot* controlOfEvent(const ToolkitEvent& event) {
  ObjectSlot* slot = liveObject(event.controlId);
  if (slot == nullptr || !slot->control) return nullptr;
  // The id alone is not enough: an event from an earlier toolkit control of the same id must not
  // act on the present one.
  if (toolkitControlOf(*slot->control) != event.controlObject) return nullptr;
  return slot;
}

// Copies the toolkit event and replaces only its type and control id, so the other fields reach
// the program unchanged.
void queue(ToolkitObject* window, const ToolkitEvent& event, int32_t type, int32_t id, int32_t detail = 0) {
  ToolkitEvent queued = event;
  queued.type = syntheticType(type);
  queued.controlId = id;
  appendEventNode(window, queued, detail, idCounters().exitKey);
}

void readLiveText(ControlRecord& c) {
  if (ToolkitObject* field = toolkitControlOf(c)) c.text = xp_vobj_get_title(field, kLiveTextLimit);
}

// A scroll-bar control tells its action and thumb position; the program follows a drag in a
// slice of its own run. The slice runs inside this handler, so polling is suspended during it as
// for the window's own bars: a poll from inside the slice (built-in 452 turning polling back on)
// would deliver events into the handler that is running it.
void scrollBarEvent(ToolkitObject* window, ControlRecord& c, const ToolkitEvent& event) {
  c.scroll.position = event.position;
  int32_t type = synthetic::kVerticalThumb;
  if (event.action >= 1 && event.action <= 4) type = synthetic::kScrollUp + 2 * (event.action - 1);
  if (c.controlType == ControlType::horizontalScrollBar) type += 1;
  queue(window, event, type, c.id, c.id);
  runEventSlice();
}

// Gaining the focus starts an edit with the whole text selected; losing it ends the edit.
void editFieldEvent(ToolkitObject* window, ControlRecord& c, const ToolkitEvent& event) {
  if (!event.focusChange) return;
  if (event.detail != 0) {
    holder = c.id;
    // Left standing, the note would make this new edit's own loss of focus pass as already told.
    endedByKey = 0;
    queue(window, event, synthetic::kControlSelect, c.id);
    ToolkitObject* field = toolkitControlOf(c);
    // One character is enough to learn whether the field holds text; an empty field gets no
    // selection.
    if (field && !xp_vobj_get_title(field, 1).empty()) xp_ctl_set_edit_sel(field, 0, kTextEnd);
    return;
  }
  // Read before the event is queued, so the program finds the typed text in the record when it
  // handles the event.
  readLiveText(c);
  if (endedByKey == c.id) {
    endedByKey = 0;
  } else {
    queue(window, event, synthetic::kControlDeselected, c.id);
  }
  clearExitMark();
}

void listEditEvent(ToolkitObject* window, ControlRecord& c, const ToolkitEvent& event) {
  if (event.detail != 0) {
    queue(window, event, synthetic::kControlSelect, c.id);
    return;
  }
  readLiveText(c);
  queue(window, event, synthetic::kControlDeselected, c.id);
}

void eventByType(ToolkitObject* window, ControlRecord& c, const ToolkitEvent& event) {
  switch (c.controlType) {
    case ControlType::pushButton:
    case ControlType::radioButton:
    case ControlType::checkBox:
      // A button has no lasting edit, so one press tells the program both the start and the end.
      queue(window, event, synthetic::kControlSelect, c.id);
      queue(window, event, synthetic::kControlDeselected, c.id);
      return;
    case ControlType::horizontalScrollBar:
    case ControlType::verticalScrollBar: scrollBarEvent(window, c, event); return;
    case ControlType::editField: editFieldEvent(window, c, event); return;
    // A list's change of focus is no choice of an item.
    case ControlType::listBox:
      if (event.focusChange) return;
      queue(window, event, event.detail != 0 ? synthetic::kControlDouble : synthetic::kControlSingle, c.id);
      return;
    case ControlType::listButton:
      if (!event.focusChange) queue(window, event, synthetic::kControlSingle, c.id);
      return;
    case ControlType::listEdit: listEditEvent(window, c, event); return;
    case ControlType::staticText:
    case ControlType::groupBox:
    case ControlType::textEdit:
    case ControlType::none: return;
  }
}

}  // namespace

int32_t exitMarkHolder() { return holder; }
void setExitMarkHolder(int32_t id) { holder = id; }

void clearExitMark() {
  holder = 0;
  idCounters().exitKey = kNoExitKey;
}

void controlEvent(ToolkitObject* window, const ToolkitEvent& event) {
  ObjectSlot* slot = controlOfEvent(event);
  if (slot == nullptr) return;
  ControlRecord& c = *slot->control;
  textEditLosesToControl(window, event);
  // An edit field's mark is left to editFieldEvent, which sets it on gaining the focus and clears
  // it on losing it.
  if (c.controlType != ControlType::editField) clearExitMark();
  eventByType(window, c, event);
}

bool endEditWithKey(ToolkitObject* window, const ToolkitEvent& key) {
  ObjectSlot* slot = liveObject(holder);
  // The holder may have been freed or given another type since, so a stale mark is dropped here
  // and the key is left to the caller.
  if (slot == nullptr || !slot->control || slot->control->controlType != ControlType::editField) {
    holder = 0;
    return false;
  }
  ControlRecord& c = *slot->control;
  readLiveText(c);
  idCounters().exitKey = static_cast<uint16_t>(key.key);
  queue(window, key, synthetic::kControlDeselected, c.id);
  clearExitMark();
  // Noted before the focus moves, because the move makes the field report a loss of focus that
  // must not queue a second CONTROL DESELECTED.
  endedByKey = c.id;
  xp_scr_set_focus_vobj(window);
  return true;
}

bool isLiveControl(int32_t id) {
  const ObjectSlot* slot = liveObject(id);
  return slot != nullptr && slot->control;
}

void storeControlPosition(int32_t id, int32_t position) {
  ObjectSlot* bar = liveObject(id);
  if (bar && bar->control) bar->control->scroll.position = position;
}

}  // namespace korvel

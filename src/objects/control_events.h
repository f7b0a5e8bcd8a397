// What the controls' events become in the event queue, and the exit mark: the edit field that is
// being edited, which a Tab, Enter or Escape reaching its window ends with CONTROL DESELECTED.
#pragma once

#include <cstdint>

namespace korvel {

struct ToolkitObject;
struct ToolkitEvent;

// The id of the edit field holding the exit mark, 0 for none.
int32_t exitMarkHolder();
void setExitMarkHolder(int32_t id);
// Clears the mark and the exit key that CONTROL DESELECTED reports (65535 for none).
void clearExitMark();

// The control event rule: a toolkit control event (15) of a control in `window` queues what the
// program is told of it. Events of controls that are no live control's are dropped.
void controlEvent(ToolkitObject* window, const ToolkitEvent& event);

// A key that reaches the window while an edit field holds the exit mark ends the edit: the field
// keeps its text, CONTROL DESELECTED carries the key, and the window takes the focus. False, and
// nothing done, when no field holds the mark.
bool endEditWithKey(ToolkitObject* window, const ToolkitEvent& key);

// For the event queue's delivery (graphics/event_queue.h): whether `id` is a live control, and
// the position a scroll-bar control keeps from its last scroll event.
bool isLiveControl(int32_t id);
void storeControlPosition(int32_t id, int32_t position);

}  // namespace korvel

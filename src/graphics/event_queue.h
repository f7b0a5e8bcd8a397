// The queue of user-interface events: the window event handler turns toolkit events into
// EventNodes appended at the tail; `get event` takes them out by name, and keyboard input takes
// keys from the same queue.
#pragma once

#include <cstdint>

namespace korvel {

struct ToolkitObject;
struct ToolkitEvent;

// Outside event mode at most this many nodes are queued; later events are dropped.
inline constexpr int32_t kQueueBoundOutsideEventMode = 65536;

// Builds a node for the event the window received, as the window event handler does.
void appendEvent(ToolkitObject* window, const ToolkitEvent& event);

// Queued KEYPRESS and TXE KEYPRESS nodes.
int32_t pendingKeyCount();

// The key code of the first key node, which is unlinked; fatal when the queue holds none.
uint16_t takeKey();

// Unlinks every node (at program start).
void clearEventQueue();

}  // namespace korvel

// The queue of user-interface events: the window event handler (objects) turns toolkit events
// into EventNodes appended at the tail; `get event` takes them out by name, and keyboard input
// takes keys from the same queue. Event mode, the synthetic event types and the timer slots that
// the handler and `get event` share are here too.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "toolkit/events.h"

namespace korvel {

struct ToolkitObject;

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

// Event mode: off at start; `get event` with a wait of -1 toggles it.
bool eventMode();
void setEventMode(bool on);

// The event types the system queues itself, beyond the toolkit's own.
namespace synthetic {
inline constexpr int32_t kControlSelect = 19;
inline constexpr int32_t kControlDeselected = 20;
inline constexpr int32_t kScrollUp = 21;  // 21 .. 28: line and page actions, odd vertical
inline constexpr int32_t kVerticalThumb = 29;
inline constexpr int32_t kHorizontalThumb = 30;
inline constexpr int32_t kControlSingle = 31;
inline constexpr int32_t kControlDouble = 32;
inline constexpr int32_t kTextEditVerticalScroll = 35;
inline constexpr int32_t kTextEditHorizontalScroll = 36;
inline constexpr int32_t kTextEditMouse = 37;
inline constexpr int32_t kSelection = 40;
}  // namespace synthetic

inline ToolkitEventKind syntheticType(int32_t type) { return static_cast<ToolkitEventKind>(type); }

// Scroll-event details of the window's own bars; other details are scroll-bar control ids.
inline constexpr int32_t kHorizontalBarDetail = -1;
inline constexpr int32_t kVerticalBarDetail = -2;

// Appends a node with the detail and exit key the plain append leaves 0.
void appendEventNode(ToolkitObject* window, const ToolkitEvent& event, int32_t detail, int32_t exitKey);

// Queues a character as TXE KEYPRESS of the text edit `id`, with its selection flag.
void appendTextEditKey(ToolkitObject* window, const ToolkitEvent& key, int32_t id, bool selection);

bool eventQueueEmpty();

// The timer slots; -1 is none. A firing timer that matches one is killed and its slot cleared.
enum class TimerSlot : size_t { inputTimeout, inputWait, getEventWait, spare, dialog };
int32_t& timerSlot(TimerSlot slot);
// Kills and clears the slot's timer when it is `identifier`; true when one matched.
bool timerFired(int32_t identifier);
// Set when the input-timeout timer fires; keyboard input clears it.
bool& inputTimedOut();

// What `get event` hands to the program.
struct DeliveredEvent {
  std::string name;
  int32_t window = 0, x = 0, y = 0;
};

// Delivery of the head node, without the waiting: an empty queue gives the empty event. While a
// scroll-tracking burst runs and `burstFiltered` is set, only REFRESH and scroll events leave the
// queue; anything else stays at the head and the empty event is returned.
DeliveredEvent takeNextEvent(bool burstFiltered);

// The stored positions of a window's own scroll bars: horizontal, then vertical.
inline constexpr size_t kHorizontalBarWord = 0;
inline constexpr size_t kVerticalBarWord = 1;

// What delivery asks of the object layer about scroll-bar controls, installed by the runtime:
// whether control `id` still exists, and the position a control's scroll event tells it to keep.
// Until they are installed every control counts as gone.
using ControlExists = bool (*)(int32_t id);
using ControlPositionStore = void (*)(int32_t id, int32_t position);
void setEventControlHooks(ControlExists exists, ControlPositionStore storePosition);

}  // namespace korvel

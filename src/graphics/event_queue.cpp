// The event queue: a doubly linked list of EventNodes, appended at the tail and taken from the
// head, so that the window event handler may append while a built-in is delivering.
#include "graphics/event_queue.h"

#include <memory>

#include "base/errors.h"
#include "graphics/window_table.h"
#include "toolkit/timers.h"
#include "vm/watch.h"

namespace korvel {

namespace {

// Event kinds: what a node delivers.
namespace kind {
// takeNextEvent gives a node this kind when its window has gone, so that it is delivered as the
// empty event and still leaves the queue.
constexpr int32_t kFreed = 0;
constexpr int32_t kKeyPress = 1;
constexpr int32_t kSingle = 2;
constexpr int32_t kDouble = 3;
constexpr int32_t kExtend = 4;
constexpr int32_t kSize = 5;
constexpr int32_t kRefresh = 6;
constexpr int32_t kSelect = 7;
constexpr int32_t kHide = 8;
constexpr int32_t kControlSelect = 9;
constexpr int32_t kControlDeselected = 11;
// Kinds 12 to 19 are the line and page actions and 20 and 21 the two thumbs. They must stay
// contiguous: takeNextEvent and burstKind test the range, and deliverScroll indexes its name table
// by the distance from 12.
constexpr int32_t kFirstScroll = 12;
constexpr int32_t kVerticalThumb = 20;
constexpr int32_t kHorizontalThumb = 21;
constexpr int32_t kMenu = 22;
constexpr int32_t kControlSingle = 23;
constexpr int32_t kControlDouble = 24;
constexpr int32_t kQuit = 25;
constexpr int32_t kTextEditVerticalScroll = 35;
constexpr int32_t kTextEditHorizontalScroll = 36;
constexpr int32_t kTextEditMouse = 37;
constexpr int32_t kTextEditKeyPress = 38;
constexpr int32_t kSelection = 40;
constexpr int32_t kMouseMove = 41;
constexpr int32_t kMouseUp = 42;
constexpr int32_t kNotQueued = -1;
}  // namespace kind

// Both hooks are null until setEventControlHooks runs, so each use tests for null first.
ControlExists controlExists = nullptr;
ControlPositionStore controlPositionStore = nullptr;

// Menu commands with a tag above this are menu items. A tag of 10000 or less is a key code, so
// 10000 itself still counts as a key; kindOf and copyOf must use the same comparison.
constexpr int32_t kMenuItemTagBase = 10000;
constexpr int32_t kThumbDragged = 6;
// Scroll details from 0 to this value name neither a window's own bar (-1 or -2) nor a control,
// and deliverScroll treats them as fatal.
constexpr int32_t kHighestWindowSlot = 100;

// Each node owns its successor through `next`, while `previous` is a plain back pointer. The
// meaning of `detail` depends on the kind: a bar code or control id for scroll events, the text
// edit's id for TXE events.
struct EventNode {
  ToolkitObject* toolkitWindow = nullptr;  // compared only: the window may be gone by delivery
  int32_t windowId = -1;
  int32_t kind = kind::kFreed;
  int32_t detail = 0;
  int32_t exitKey = 0;
  ToolkitEvent eventCopy;
  int32_t selectionFlag = 0;
  EventNode* previous = nullptr;
  std::unique_ptr<EventNode> next;
};

// The head owns the whole chain; `tail` only points into it and must be reset whenever the last
// node goes. `length` is what the append functions compare with the bound outside event mode.
struct EventQueue {
  std::unique_ptr<EventNode> head;
  EventNode* tail = nullptr;
  int32_t pendingKeys = 0;
  int32_t length = 0;
};

EventQueue queue;
bool eventModeOn = false;
std::array<int32_t, 5> timerSlots{-1, -1, -1, -1, -1};
bool inputTimeoutFlag = false;

bool isKeyKind(int32_t k) { return k == kind::kKeyPress || k == kind::kTextEditKeyPress; }

// The synthetic line and page actions 21 .. 28 in kind order: up, down, left, right, page up,
// page down, page left, page right.
int32_t scrollKindOf(int32_t type) {
  // Types alternate between vertical and horizontal, while kinds put up and down first, then left
  // and right. Type 22 gives 14, delivered as LEFT, and type 23 gives 13, delivered as DOWN.
  constexpr int32_t kKinds[] = {12, 14, 13, 15, 16, 18, 17, 19};
  return kKinds[type - synthetic::kScrollUp];
}

int32_t syntheticKindOf(int32_t type) {
  // The scroll types 21 to 28 go through the table, and this range test must stop before 29, the
  // vertical thumb, because the table has just eight entries.
  if (type >= synthetic::kScrollUp && type < synthetic::kVerticalThumb) return scrollKindOf(type);
  switch (type) {
    case synthetic::kControlSelect: return kind::kControlSelect;
    case synthetic::kControlDeselected: return kind::kControlDeselected;
    case synthetic::kVerticalThumb: return kind::kVerticalThumb;
    case synthetic::kHorizontalThumb: return kind::kHorizontalThumb;
    case synthetic::kControlSingle: return kind::kControlSingle;
    case synthetic::kControlDouble: return kind::kControlDouble;
    case synthetic::kTextEditVerticalScroll: return kind::kTextEditVerticalScroll;
    case synthetic::kTextEditHorizontalScroll: return kind::kTextEditHorizontalScroll;
    case synthetic::kTextEditMouse: return kind::kTextEditMouse;
    case synthetic::kSelection: return kind::kSelection;
    default: return kind::kNotQueued;
  }
}

// A character a text edit is involved in is queued by appendTextEditKey.
int32_t kindOf(const ToolkitEvent& event) {
  switch (event.type) {
    case ToolkitEventKind::character: return kind::kKeyPress;
    case ToolkitEventKind::mouseDown: return event.shift ? kind::kExtend : kind::kSingle;
    case ToolkitEventKind::doubleClick: return kind::kDouble;
    case ToolkitEventKind::size: return kind::kSize;
    case ToolkitEventKind::update: return kind::kRefresh;
    case ToolkitEventKind::focus: return kind::kSelect;
    case ToolkitEventKind::close: return kind::kHide;
    case ToolkitEventKind::menuCommand: return event.tag > kMenuItemTagBase ? kind::kMenu : kind::kKeyPress;
    case ToolkitEventKind::quit: return kind::kQuit;
    case ToolkitEventKind::mouseMove: return kind::kMouseMove;
    case ToolkitEventKind::mouseUp: return kind::kMouseUp;
    // Synthetic types share the toolkit's enum as plain numbers, so what the cases above do not
    // name is looked up by value; an unknown one becomes kNotQueued and is dropped by
    // appendEventNode.
    default: return syntheticKindOf(static_cast<int32_t>(event.type));
  }
}

// A menu command with a key's tag arrives as that key.
ToolkitEvent copyOf(const ToolkitEvent& event) {
  if (event.type != ToolkitEventKind::menuCommand || event.tag > kMenuItemTagBase) return event;
  ToolkitEvent key;
  key.type = ToolkitEventKind::character;
  key.key = event.tag;
  key.shift = event.shift;
  key.control = event.control;
  return key;
}

// The raw pointer is taken first because the move empties `node`. With an empty queue the tail is
// null, so the new node becomes both head and tail.
void link(std::unique_ptr<EventNode> node) {
  EventNode* added = node.get();
  added->previous = queue.tail;
  if (queue.tail) {
    queue.tail->next = std::move(node);
  } else {
    queue.head = std::move(node);
  }
  queue.tail = added;
  queue.length += 1;
}

// Unlinks the node; returns it so that the caller decides when it goes.
std::unique_ptr<EventNode> unlink(EventNode* node) {
  // The owner of a node is its predecessor's `next`, or the queue's head for the first node.
  // Moving it out cuts the list here until the successor is attached again below. With A, B, C and
  // B unlinked, C's back pointer becomes A and A then owns C.
  std::unique_ptr<EventNode> owned = node->previous ? std::move(node->previous->next) : std::move(queue.head);
  // This must come before the successor is moved away: afterwards `owned->next` is null and the
  // node would be mistaken for the tail.
  if (owned->next) {
    owned->next->previous = owned->previous;
  } else {
    queue.tail = owned->previous;
  }
  if (owned->previous) {
    // The move also leaves the unlinked node without a successor, so destroying it frees that one
    // node and not the rest of the queue.
    owned->previous->next = std::move(owned->next);
  } else {
    queue.head = std::move(owned->next);
  }
  owned->previous = nullptr;
  queue.length -= 1;
  if (isKeyKind(owned->kind)) queue.pendingKeys -= 1;
  return owned;
}

// The suffix is joined to the event name, as in "SINGLE RIGHT"; a button other than right or
// middle adds nothing.
const char* buttonSuffix(MouseButton button) {
  switch (button) {
    case MouseButton::right: return " RIGHT";
    case MouseButton::middle: return " MIDDLE";
    default: return "";
  }
}

std::string mouseName(int32_t k, MouseButton button) {
  const char* base = k == kind::kSingle   ? "SINGLE"
                     : k == kind::kDouble ? "DOUBLE"
                     : k == kind::kExtend ? "EXTEND"
                                          : "MOUSE UP";
  return std::string(base) + buttonSuffix(button);
}

// The node's window is gone when its slot is free or holds another window now.
bool windowGone(const EventNode& node) {
  // An event whose index lies outside the window table has no slot to compare, so it is not
  // treated as gone and is delivered with that index.
  if (node.windowId < 0 || node.windowId >= kWindowTableSize) return false;
  const WindowRecord& record = windowRecord(node.windowId);
  // The index was taken when the event was appended, and the slot may have been reused since.
  // Comparing the toolkit pointer detects that without dereferencing a window that may no longer
  // exist.
  return record.isFree() || record.toolkitWindow != node.toolkitWindow;
}

void deliverScroll(const EventNode& node, DeliveredEvent& out) {
  constexpr const char* kLineAndPage[] = {"UP", "DOWN", "LEFT", "RIGHT", "PAGEUP", "PAGEDOWN", "PAGELEFT", "PAGERIGHT"};
  const ToolkitEvent& e = node.eventCopy;
  if (node.detail == kHorizontalBarDetail || node.detail == kVerticalBarDetail) {
    size_t word = node.detail == kHorizontalBarDetail ? kHorizontalBarWord : kVerticalBarWord;
    // For a window's own bar the program gets the position stored in the window record at
    // delivery, not the one in the event. A control's bar, below, reports the event's own
    // position.
    out.x = node.windowId >= 0 ? windowRecord(node.windowId).scrollWords[word] : 0;
    out.y = 0;
  } else if (node.detail >= 0 && node.detail <= kHighestWindowSlot) {
    FatalError("Internal error: unable to get scrollbar position from event.");
  } else {
    // The control keeps the position it is told of last.
    if (controlPositionStore) controlPositionStore(node.detail, e.position);
    out.x = e.position;
    out.y = node.detail;
  }
  bool dragging = e.action == kThumbDragged;
  if (node.kind == kind::kVerticalThumb) {
    out.name = dragging ? "VSCROLL" : "END VSCROLL";
  } else if (node.kind == kind::kHorizontalThumb) {
    out.name = dragging ? "HSCROLL" : "END HSCROLL";
  } else {
    // The name table follows kind order: kind 17 is entry 5, "PAGEDOWN".
    out.name = kLineAndPage[node.kind - kind::kFirstScroll];
  }
}

// CONTROL SELECT and CONTROL DESELECTED events of a control that is gone are delivered as the
// empty event.
bool controlGone(int32_t id) { return controlExists == nullptr || !controlExists(id); }

// takeNextEvent has already put the window's index in `out.window`; each case reads it while
// building the new value, before the assignment replaces `out`.
void deliverPlain(const EventNode& node, DeliveredEvent& out) {
  const ToolkitEvent& e = node.eventCopy;
  switch (node.kind) {
    // The last value holds the modifiers: 1 for shift, 2 for control, 3 for both.
    case kind::kKeyPress: out = {"KEYPRESS", out.window, e.key, (e.shift ? 1 : 0) + (e.control ? 2 : 0)}; break;
    case kind::kSingle:
    case kind::kDouble:
    case kind::kExtend:
    case kind::kMouseUp: out = {mouseName(node.kind, e.button), out.window, e.horizontal, e.vertical}; break;
    case kind::kMouseMove: out = {"MOUSE MOVE", out.window, e.horizontal, e.vertical}; break;
    case kind::kSize: out = {"SIZE", out.window, 0, 0}; break;
    case kind::kRefresh: out = {"REFRESH", out.window, 0, 0}; break;
    case kind::kSelect: out = {"SELECT", out.window, e.active ? 1 : 0, 0}; break;
    case kind::kHide: out = {"HIDE", out.window, 0, 0}; break;
    case kind::kQuit: out = {"QUIT", out.window, 0, 0}; break;
    case kind::kMenu: out = {"MENU", out.window, 0, e.tag}; break;
    case kind::kControlSelect:
      out = controlGone(e.controlId) ? DeliveredEvent{} : DeliveredEvent{"CONTROL SELECT", out.window, 0, e.controlId};
      break;
    case kind::kControlDeselected:
      out = controlGone(e.controlId)
                ? DeliveredEvent{}
                : DeliveredEvent{"CONTROL DESELECTED", out.window, node.exitKey & 0xFFFF, e.controlId};
      break;
    case kind::kControlSingle: out = {"CONTROL SINGLE", out.window, 0, e.controlId}; break;
    case kind::kControlDouble: out = {"CONTROL DOUBLE", out.window, 0, e.controlId}; break;
    case kind::kTextEditVerticalScroll: out = {"TXE VSCROLL", out.window, e.shift, node.detail}; break;
    case kind::kTextEditHorizontalScroll: out = {"TXE HSCROLL", out.window, e.shift, node.detail}; break;
    // Both coordinates share one number because `y` carries the text edit's id: vertical 2 and
    // horizontal 10 give 131082.
    case kind::kTextEditMouse: out = {"TXE MOUSE", out.window, e.vertical * 65536 + e.horizontal, node.detail}; break;
    case kind::kTextEditKeyPress: {
      // The modifiers are added above the key code: key 65 with shift and control gives 65 + 256 +
      // 512 = 833. A set selection flag is reported by negating the text edit's id.
      int32_t x = e.key + (e.shift ? 256 : 0) + (e.control ? 512 : 0);
      out = {"TXE KEYPRESS", out.window, x, node.selectionFlag ? -node.detail : node.detail};
      break;
    }
    case kind::kSelection: out = {"SELECTION", out.window, e.vertical, e.horizontal}; break;
    // Freed windows; kinds no table names.
    default: out = DeliveredEvent{}; break;
  }
}

// The kinds that takeNextEvent still lets out while it is called with `burstFiltered`: REFRESH and
// the scroll range 12 to 21.
bool burstKind(int32_t k) { return k == kind::kRefresh || (k >= kind::kFirstScroll && k <= kind::kHorizontalThumb); }

}  // namespace

bool eventMode() { return eventModeOn; }
void setEventMode(bool on) { eventModeOn = on; }

void appendEventNode(ToolkitObject* window, const ToolkitEvent& event, int32_t detail, int32_t exitKey) {
  int32_t k = kindOf(event);
  // Tested before the bound and before a node is built, so types without a kind never take up room
  // in the queue.
  if (k == kind::kNotQueued) return;
  // A program that collects no events and reads no keys would let typing or a flood of synthetic
  // input grow the queue for ever; past the bound, new events are dropped, as a keyboard buffer
  // that is full drops keys.
  if (!eventModeOn && queue.length >= kQueueBoundOutsideEventMode) return;
  auto node = std::make_unique<EventNode>();
  node->toolkitWindow = window;
  node->windowId = windowIndexOf(window);
  node->kind = k;
  node->detail = detail;
  node->exitKey = exitKey;
  // The copy must agree with the kind from kindOf: a menu command with tag 13 is queued as
  // KEYPRESS, and copyOf moves the 13 into `key`, where takeKey and deliverPlain read it.
  node->eventCopy = copyOf(event);
  link(std::move(node));
  if (isKeyKind(k)) queue.pendingKeys += 1;
}

void appendEvent(ToolkitObject* window, const ToolkitEvent& event) { appendEventNode(window, event, 0, 0); }

// The kind is set directly because kindOf would make a plain KEYPRESS of a character. The bound
// and the key count therefore have to be handled here as in appendEventNode.
void appendTextEditKey(ToolkitObject* window, const ToolkitEvent& key, int32_t id, bool selection) {
  if (!eventModeOn && queue.length >= kQueueBoundOutsideEventMode) return;
  auto node = std::make_unique<EventNode>();
  node->toolkitWindow = window;
  node->windowId = windowIndexOf(window);
  node->kind = kind::kTextEditKeyPress;
  node->detail = id;
  node->eventCopy = key;
  node->selectionFlag = selection ? 1 : 0;
  link(std::move(node));
  queue.pendingKeys += 1;
}

void setEventControlHooks(ControlExists exists, ControlPositionStore storePosition) {
  controlExists = exists;
  controlPositionStore = storePosition;
}

int32_t pendingKeyCount() { return queue.pendingKeys; }

bool eventQueueEmpty() { return queue.head == nullptr; }

// Takes the first key even when other events stand before it; those stay queued in their order.
uint16_t takeKey() {
  if (!queue.head) FatalError("Internal error: End of event queue reached while retrieving key.");
  EventNode* node = queue.head.get();
  while (node && !isKeyKind(node->kind)) node = node->next.get();
  if (node == nullptr) FatalError("Internal error: End of event queue reached in while retrieving key.");
  // The local owner keeps the node alive until its key has been read for the watch and the return
  // value.
  std::unique_ptr<EventNode> taken = unlink(node);
  if (watchActive) watchKeyTaken(static_cast<uint16_t>(taken->eventCopy.key));
  return static_cast<uint16_t>(taken->eventCopy.key);
}

void clearEventQueue() {
  // One node at a time: dropping the head alone would free the list recursively.
  while (queue.head) queue.head = std::move(queue.head->next);
  // The tail does not own its node, so it would be left pointing at freed memory, and the next
  // append would write through it.
  queue.tail = nullptr;
  queue.pendingKeys = 0;
  queue.length = 0;
}

// Looks at the head node alone: it checks the window, applies the burst filter, builds the result
// and then unlinks the node. An empty result can therefore mean an empty queue, a held-back event
// or one whose window or control has gone.
DeliveredEvent takeNextEvent(bool burstFiltered) {
  DeliveredEvent out;
  EventNode* node = queue.head.get();
  if (node == nullptr) return out;
  if (windowGone(*node)) {
    node->kind = kind::kFreed;
  } else {
    out.window = node->windowId;
  }
  // Returning before the unlink leaves the node at the head, so a later unfiltered call can
  // deliver it.
  if (burstFiltered && !burstKind(node->kind)) return DeliveredEvent{};
  if (node->kind >= kind::kFirstScroll && node->kind <= kind::kHorizontalThumb) {
    deliverScroll(*node, out);
  } else {
    deliverPlain(*node, out);
  }
  if (node->kind == kind::kFreed) out = DeliveredEvent{};
  // This destroys the node, so it must follow the delivery functions, which read from it.
  unlink(node);
  return out;
}

// Returns a reference, so callers both read the slot and store a new timer's identifier through
// it.
int32_t& timerSlot(TimerSlot slot) { return timerSlots[static_cast<size_t>(slot)]; }

bool timerFired(int32_t identifier) {
  for (size_t i = 0; i < timerSlots.size(); ++i) {
    // An empty slot holds -1, so without the first test an identifier of -1 would match it.
    if (timerSlots[i] == -1 || timerSlots[i] != identifier) continue;
    xp_timer_kill(identifier);
    timerSlots[i] = -1;
    // Of the five slots, only the input timeout leaves a flag behind; for the others the caller
    // learns of the match from the return value and the cleared slot.
    if (i == static_cast<size_t>(TimerSlot::inputTimeout)) inputTimeoutFlag = true;
    return true;
  }
  return false;
}

bool& inputTimedOut() { return inputTimeoutFlag; }

}  // namespace korvel

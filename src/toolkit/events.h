// The toolkit's event record: what the native window system reports about an object, delivered by
// calling the object's event handler.
#pragma once

#include <cstdint>

#include "toolkit/drawable.h"

namespace korvel {

enum class ToolkitEventKind : int32_t {
  create = 0,
  destroy = 1,
  focus = 2,
  size = 3,
  update = 4,
  close = 5,
  mouseDown = 6,
  mouseUp = 7,
  mouseMove = 8,
  doubleClick = 9,
  character = 10,
  verticalScroll = 11,
  horizontalScroll = 12,
  menuCommand = 13,
  help = 14,
  control = 15,
  timer = 16,
  quit = 17,
};

enum class MouseButton : int32_t { left = 0, right = 1, middle = 2 };

// Scroll actions of events 11, 12 and of scroll-bar controls.
enum class ScrollAction : int32_t {
  lineUp = 1,
  lineDown = 2,
  pageUp = 3,
  pageDown = 4,
  thumbReleased = 5,
  thumbDragged = 6,
};

struct ToolkitObject;

// One record for every kind; each kind uses the fields its comment names and leaves the rest 0.
struct ToolkitEvent {
  ToolkitEventKind type = ToolkitEventKind::create;
  int16_t vertical = 0, horizontal = 0;  // mouse events: the position in the client area
  int32_t shift = 0, control = 0;        // mouse, character and menu events: 1 while held
  MouseButton button = MouseButton::left;
  int32_t key = 0;                   // character
  int32_t active = 0;                // focus: 1 gained, 0 lost
  int32_t height = 0, width = 0;     // size: the new client size
  Rect area;                         // update
  int32_t action = 0, position = 0;  // scrolls, and scroll-bar controls
  int32_t tag = 0;                   // menu command
  int32_t controlId = 0;             // control
  int32_t controlType = 0;
  ToolkitObject* controlObject = nullptr;
  int32_t detail = 0;       // control: a double-click or focus-gain flag
  int32_t focusChange = 0;  // control: 1 when the detail tells a change of focus
  int32_t timerId = 0;      // timer
  int32_t query = 0;        // quit: 1 asks, 0 ends
};

// Calls the object's handler when it has one. An exception leaving the handler must not reach the
// native window system: it ends the process through the fatal path. A handler left pushed on the
// error-handler stack is reported and dropped. Returns the handler's result, 0 without one.
int32_t deliverEvent(ToolkitObject* object, const ToolkitEvent& event);

// How many deliveries are running (handlers that are on the stack).
int eventDeliveryDepth();

// The key-translation hook sees every key press first, with the code of keyDownCode. When it
// returns true it has replaced the key code, shift and control, and the press becomes a character
// event with them; when it returns false the toolkit handles the key as it would without a hook.
using KeyTranslationHook = bool (*)(int32_t* key, int32_t* shift, int32_t* control);

}  // namespace korvel

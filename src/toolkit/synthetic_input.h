// Input made in a person's place (by an event script, by keys from standard input) and handed to
// the window system's own input path, where the keyboard's and the mouse's events arrive: the key
// goes to the focus of its window and passes the key-translation hook, the click to the widget
// under the point, which takes the focus as a clicked widget does, and two clicks close together
// in time are a double click. The program sees the same events in the same order as from a
// person.
//
// Each operation returns an empty text when it was done, else what kept it from being done
// ("the window is not shown"). Positions are pixels of the window's client area.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/events.h"
#include "toolkit/key_names.h"
#include "toolkit/toolkit_object.h"

namespace korvel {

// One key press and release, to the window that has the keyboard focus when it is one of the
// application's, else to `window`.
std::string pressKey(ToolkitObject* window, const KeyStroke& stroke);

// A click of `button` at (x, y), or two in quick succession (a double click). The window is
// activated first when it is not, as clicking it activates it.
std::string clickAt(ToolkitObject* window, int32_t x, int32_t y, MouseButton button, bool twice);

// The left button pressed at the first point, the pointer moved in steps to the second and the
// button released there.
std::string dragBetween(ToolkitObject* window, int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// The pointer moved to (x, y) with no button held.
std::string moveTo(ToolkitObject* window, int32_t x, int32_t y);

// A left click on a control, where a click takes it: the middle of a button or field, the box of
// a check box or radio button.
std::string clickControl(ToolkitObject* control);

// The thumb of a scroll-bar control dragged to `position` and released there.
std::string dragScrollBar(ToolkitObject* control, int32_t position);

// Chooses the menu item found by following the titles (UTF-8, without their mnemonic marks) from
// the window's menu bar. hasMenuItem tells whether the window's menu bar has such an item.
std::string pickMenuItem(ToolkitObject* window, const std::vector<std::string>& path);
bool hasMenuItem(ToolkitObject* window, const std::vector<std::string>& path);

// The window's close box clicked.
std::string closeWindow(ToolkitObject* window);

// The window's frame dragged until its client area is `width` by `height`.
std::string resizeWindow(ToolkitObject* window, int32_t width, int32_t height);

// Lets the window system deliver what is pending (repaints, size changes, activation) until
// nothing more comes, within a bound.
void settleWindowEvents();

// True while an operation above is delivering its input: what it causes is not a person's.
bool deliveringSyntheticInput();

}  // namespace korvel

// Creating windows from a WindowDef. A window's client area is its own drawing surface; the
// widget's paint event copies the surface to the screen.
#pragma once

#include <cstdint>
#include <string>

#include "toolkit/toolkit_object.h"

namespace korvel {

// Creation flags.
inline constexpr uint32_t kSizeableFrame = 0x001;
inline constexpr uint32_t kCaption = 0x002;  // with system menu and close box
inline constexpr uint32_t kHorizontalScrollBar = 0x004;
inline constexpr uint32_t kVerticalScrollBar = 0x008;
inline constexpr uint32_t kAllDecorations = 0x010;  // caption, system menu, sizeable, min and max
inline constexpr uint32_t kCreatedDisabled = 0x020;
inline constexpr uint32_t kMinimiseBox = 0x040;
inline constexpr uint32_t kCreatedMinimised = 0x080;
inline constexpr uint32_t kCreatedInvisible = 0x100;
inline constexpr uint32_t kCreatedMaximised = 0x200;

struct MenuTree;  // toolkit/menu*.h

struct WindowDef {
  ObjectKind type = ObjectKind::none;
  Rect rect;  // the client area, in pixels of the parent
  std::string title;
  uint32_t flags = 0;
  int32_t controlId = 0;
  const MenuTree* menu = nullptr;
  const ToolkitFont* font = nullptr;  // dialogs: the font of the dialog and its items; none: the default
};

// Creates the window, delivers its create event and shows it unless kCreatedInvisible is set.
// `menuFlag` gives a window without a menu tree the application's menu bar. Type 0 gives no
// window and no error; controls and dialogs are not made here (error 0x20000002).
ToolkitObject* xp_win_create_def(const WindowDef& def, ToolkitObject* parent, bool menuFlag,
                                 ToolkitEventHandler handler, intptr_t data);

// The task window of the application: never shown, it carries the menu bar of `menuResource` and
// delivers the task events. The caller delivers its create event.
ToolkitObject* createTaskWindow(const std::string& title, ToolkitEventHandler handler, int32_t menuResource);

// The menu bar resource that windows created with the menu flag show.
void setApplicationMenuResource(int32_t resource);

// Delivers the destroy event to the window and to its child windows, then frees them.
void destroyWindowObject(ToolkitObject* window);

}  // namespace korvel

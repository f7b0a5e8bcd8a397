// The toolkit's one object record: every window, control, pixmap, dialog and print job, the task
// window and the screen is a ToolkitObject. The toolkit allocates and frees them; a caller holds
// plain pointers, which every operation checks against the live set before it uses them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/draw_tools.h"
#include "toolkit/drawable.h"
#include "toolkit/events.h"

namespace korvel {

enum class ObjectKind : int32_t {
  none = 0,
  documentWindow = 1,
  plainWindow = 2,  // thin border
  dialogFrameWindow = 3,
  printJob = 4,
  taskWindow = 5,  // the application's frame
  screen = 7,      // the desktop
  pixmap = 8,
  modalDialog = 10,
  modelessDialog = 11,
  pushButton = 12,
  radioButton = 13,
  checkBox = 14,
  horizontalScrollBar = 15,
  verticalScrollBar = 16,
  editField = 17,
  staticText = 18,
  listBox = 19,
  listButton = 20,
  listEdit = 21,
  groupBox = 22,
  textEdit = 23,
  icon = 24,
};

// The control types of the object layer's controls: the toolkit's kinds of control objects, by
// the same numbers, and none for a control whose type was never set.
enum class ControlType : int32_t {
  none = -1,
  pushButton = static_cast<int32_t>(ObjectKind::pushButton),
  radioButton = static_cast<int32_t>(ObjectKind::radioButton),
  checkBox = static_cast<int32_t>(ObjectKind::checkBox),
  horizontalScrollBar = static_cast<int32_t>(ObjectKind::horizontalScrollBar),
  verticalScrollBar = static_cast<int32_t>(ObjectKind::verticalScrollBar),
  editField = static_cast<int32_t>(ObjectKind::editField),
  staticText = static_cast<int32_t>(ObjectKind::staticText),
  listBox = static_cast<int32_t>(ObjectKind::listBox),
  listButton = static_cast<int32_t>(ObjectKind::listButton),
  listEdit = static_cast<int32_t>(ObjectKind::listEdit),
  groupBox = static_cast<int32_t>(ObjectKind::groupBox),
  textEdit = static_cast<int32_t>(ObjectKind::textEdit),
};
inline ObjectKind objectKindOf(ControlType type) { return static_cast<ObjectKind>(type); }

struct ToolkitObject;
struct ToolkitFont;    // toolkit/font*.h
class WindowWidget;    // toolkit/window_widget.h, for the toolkit's implementation files
struct TextEditState;  // toolkit/textedit_state.h
struct ControlHost;    // toolkit/control_host.h: the native control of a control object
struct MenuTable;      // toolkit/menu_table.h: a window's native menu and its items by tag

// Returns 0; what a handler returns is kept for the native side that asked (the quit query).
using ToolkitEventHandler = int32_t (*)(ToolkitObject* object, const ToolkitEvent& event);

// The cursor a window shows, by the system's cursor identifier; the arrow is the default.
inline constexpr int32_t kArrowCursor = 32512;

struct ToolkitObject {
  ObjectKind type = ObjectKind::none;
  WindowWidget* window = nullptr;      // the native window; none for pixmaps and print jobs
  std::unique_ptr<Drawable> drawable;  // the drawing surface of drawable objects
  ToolkitEventHandler handler = nullptr;
  ToolkitFont* font = nullptr;
  std::string title;   // the creation copy
  uint32_t style = 0;  // the creation flags
  intptr_t data = 0;   // the caller's word
  DrawTools tools;
  int32_t cursor = kArrowCursor;
  ToolkitObject* savedFocus = nullptr;
  int32_t pixelWidth = 0, pixelHeight = 0;  // pixmaps and print jobs
  std::vector<ToolkitObject*> children;     // controls and child windows; nullptr once destroyed
  int32_t controlId = 0;                    // -1 once the control is destroyed
  ToolkitObject* parent = nullptr;
  std::unique_ptr<TextEditState> textEditState;  // type 23 only
  std::unique_ptr<ControlHost> control;          // controls (types 12 to 24)
  std::unique_ptr<MenuTable> menu;               // windows with a menu built from a tree

  ~ToolkitObject();
};

// A fresh zero-filled record of that type, in the live set.
ToolkitObject* newToolkitObject(ObjectKind type);

// Takes the record out of the live set and frees it with its timers and native window. Its entry
// in the parent's child list becomes nullptr.
void freeToolkitObject(ToolkitObject* object);

// False for nullptr and for records already freed.
bool isLiveObject(const ToolkitObject* object);

bool isWindowKind(ObjectKind type);  // 1, 2, 3, 5: they take menus and cursors
// 1, 2, 3, 4, 7, 8, and 23: a text edit draws itself with the drawing operations on its own window.
bool isDrawableKind(ObjectKind type);
bool isControlKind(ObjectKind type);  // 12 to 24

// The object's drawing surface and tools; nullptr for objects that are not drawable or are not live.
Drawable* drawableOf(ToolkitObject* object);

// Every live window of type 1, 2 or 3, oldest first, for the exit's tear-down.
std::vector<ToolkitObject*> liveWindows();

}  // namespace korvel

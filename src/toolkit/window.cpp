#include "toolkit/window.h"

#include <QMenuBar>

#include "toolkit/application.h"
#include "toolkit/application_menu.h"
#include "toolkit/control_host.h"
#include "toolkit/menus.h"
#include "toolkit/qt_text.h"
#include "toolkit/toolkit_errors.h"
#include "toolkit/window_widget.h"

namespace korvel {

namespace {

// Read when a window is created, so a change affects only windows made afterwards.
int32_t menuResource = 0;

// These parents give a window of its own on the desktop; with any other parent the new window lies
// inside that parent's client area.
bool isTopLevelParent(const ToolkitObject* parent) {
  return !parent || parent->type == ObjectKind::taskWindow || parent->type == ObjectKind::screen;
}

// The frame the flags and the type ask for; a child window has none of its own.
Qt::WindowFlags frameFlags(ObjectKind type, uint32_t flags) {
  Qt::WindowFlags f = type == ObjectKind::dialogFrameWindow ? Qt::Dialog : Qt::Window;
  if (flags & kAllDecorations)
    return f | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;
  f |= Qt::CustomizeWindowHint;
  bool caption = (flags & kCaption) || type == ObjectKind::documentWindow;
  if (caption) f |= Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (flags & kMinimiseBox) f |= Qt::WindowMinimizeButtonHint;
  if (!caption && type == ObjectKind::plainWindow) f |= Qt::FramelessWindowHint;
  return f;
}

// A child window hangs in the parent's client area, not in its outer widget, so its coordinates
// start below the parent's menu bar.
QWidget* nativeParentOf(ToolkitObject* parent) {
  if (isTopLevelParent(parent) || !parent->window) return nullptr;
  return parent->window->client();
}

// Reads the style and title from the record, so both must be filled in before. It also stores the
// widget in the record, where attachSurface looks for it.
WindowWidget* makeWidget(ToolkitObject& object, ToolkitObject* parent) {
  bool child = !isTopLevelParent(parent);
  Qt::WindowFlags flags = child ? Qt::Widget : frameFlags(object.type, object.style);
  auto* widget = new WindowWidget(object, nativeParentOf(parent), flags);
  widget->setWindowTitle(toQt(object.title));
  object.window = widget;
  return widget;
}

// The surface learns its client area before it is handed over, so that later drawing can schedule
// repaints. The record owns it from then on.
void attachSurface(ToolkitObject& object, int width, int height) {
  auto surface = std::make_unique<WindowSurface>(object, width, height);
  surface->setClient(object.window->client());
  object.drawable = std::move(surface);
}

// A menu in the definition takes precedence over the application's menu bar: even one without
// items keeps the flag from having any effect.
void addDecorations(WindowWidget* widget, const WindowDef& def, bool menuFlag) {
  if (def.menu && def.menu->items) xp_menu_set_tree(widget->owner(), def.menu->items);
  if (menuFlag && !def.menu) {
    if (QMenuBar* bar = resourceMenuBar(menuResource, widget->owner())) widget->setMenuBar(bar);
  }
  if (def.flags & kHorizontalScrollBar) widget->addScrollBar(Qt::Horizontal);
  if (def.flags & kVerticalScrollBar) widget->addScrollBar(Qt::Vertical);
}

// The requested rectangle is the client area: the widget grows by its menu bar and scroll bars,
// and the window manager adds its frame outside.
void placeWidget(WindowWidget* widget, const WindowDef& def) {
  QSize client(std::max(def.rect.width(), 0), std::max(def.rect.height(), 0));
  QSize outer = widget->outerSizeFor(client);
  // Moving up by the menu height puts the client area, not the menu bar, at the requested top.
  // With top 100, client height 200, a menu bar of 22 and no horizontal scroll bar, the widget
  // starts at 78 and is 222 high.
  widget->setGeometry(def.rect.left, def.rect.top - widget->menuHeight(), outer.width(), outer.height());
  // This makes the minimum and maximum size equal, which is how xp_vobj_move later recognises a
  // window of fixed size.
  if (!(def.flags & (kSizeableFrame | kAllDecorations))) widget->setFixedSize(outer);
}

// Invisible wins over both size states, and maximised wins over minimised. Disabling is
// independent of them and applies to a hidden window too.
void showAsCreated(WindowWidget* widget, uint32_t flags) {
  if (flags & kCreatedDisabled) widget->setEnabled(false);
  if (flags & kCreatedInvisible) return;
  if (flags & kCreatedMaximised) {
    widget->showMaximized();
  } else if (flags & kCreatedMinimised) {
    widget->showMinimized();
  } else {
    widget->show();
  }
}

void reportCreateError(ToolkitErrorCode code) { reportToolkitError("xp_win_create_def", "win", code); }

bool isPlainWindowType(ObjectKind type) {
  return type == ObjectKind::documentWindow || type == ObjectKind::plainWindow || type == ObjectKind::dialogFrameWindow;
}

}  // namespace

ToolkitObject* xp_win_create_def(const WindowDef& def, ToolkitObject* parent, bool menuFlag,
                                 ToolkitEventHandler handler, intptr_t data) {
  if (def.type == ObjectKind::none) return nullptr;
  // The type and the parent are checked before a record exists, so a refused call leaves nothing
  // to free.
  if (!isPlainWindowType(def.type)) {
    reportCreateError(ToolkitErrorCode::unsupportedControlType);
    return nullptr;
  }
  if (parent && !isLiveObject(parent)) {
    reportCreateError(ToolkitErrorCode::illegalWindow);
    return nullptr;
  }
  ToolkitObject* object = newToolkitObject(def.type);
  object->style = def.flags;
  object->handler = handler;
  object->data = data;
  object->parent = parent;
  object->title = def.title;
  object->controlId = def.controlId;
  WindowWidget* widget = makeWidget(*object, parent);
  addDecorations(widget, def, menuFlag);
  placeWidget(widget, def);
  attachSurface(*object, def.rect.width(), def.rect.height());
  // The parent must know the window before the create event goes out, so that a handler that walks
  // the parent's children or destroys the parent also reaches this one.
  if (parent) parent->children.push_back(object);
  ToolkitEvent created;
  created.type = ToolkitEventKind::create;
  deliverEvent(object, created);
  if (!isLiveObject(object)) return nullptr;  // its handler destroyed it
  showAsCreated(widget, def.flags);
  return object;
}

// Stores the resource first, so that windows created later with the menu flag show the same menu.
// Unlike xp_win_create_def, it sets no geometry and attaches no surface.
ToolkitObject* createTaskWindow(const std::string& title, ToolkitEventHandler handler, int32_t resource) {
  setApplicationMenuResource(resource);
  ToolkitObject* task = newToolkitObject(ObjectKind::taskWindow);
  task->handler = handler;
  task->title = title;
  task->style = kAllDecorations;
  WindowWidget* widget = makeWidget(*task, nullptr);
  if (QMenuBar* bar = resourceMenuBar(resource, task)) widget->setMenuBar(bar);
  return task;
}

void setApplicationMenuResource(int32_t resource) { menuResource = resource; }

// The window's handler hears of the destruction while the child records still exist. Child windows
// are destroyed recursively, each with its own event; other children are just freed, and the
// window's own record goes last.
void destroyWindowObject(ToolkitObject* window) {
  if (!isLiveObject(window)) return;
  ToolkitEvent destroyed;
  destroyed.type = ToolkitEventKind::destroy;
  deliverEvent(window, destroyed);
  // The loop runs over a copy because handlers called on the way may change the list. For the same
  // reason each child is checked again: an earlier child's handler may have destroyed it.
  std::vector<ToolkitObject*> children = window->children;
  for (ToolkitObject* child : children) {
    if (!isLiveObject(child)) continue;
    if (isWindowKind(child->type)) {
      destroyWindowObject(child);
    } else {
      freeToolkitObject(child);
    }
  }
  freeToolkitObject(window);
}

}  // namespace korvel

#include "toolkit/window_operations.h"

#include <QApplication>
#include <QCursor>
#include <chrono>

#include "toolkit/application.h"
#include "toolkit/control_host.h"
#include "toolkit/qt_text.h"
#include "toolkit/toolkit_errors.h"
#include "toolkit/window.h"
#include "toolkit/window_widget.h"

namespace korvel {

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kDragRepeat = std::chrono::milliseconds(200);

// There is one capture at a time, and a null object means none. The position is that of the last
// noted move, and lastMove is the time of the last move, real or synthetic.
struct PointerCapture {
  ToolkitObject* object = nullptr;
  Clock::time_point lastMove;
  int16_t vertical = 0, horizontal = 0;
};

PointerCapture capture;

struct CursorShape {
  int32_t id;
  Qt::CursorShape shape;
};

constexpr CursorShape kCursors[] = {
    {32512, Qt::ArrowCursor},     {32513, Qt::IBeamCursor},     {32514, Qt::WaitCursor},
    {32515, Qt::CrossCursor},     {32516, Qt::UpArrowCursor},   {32642, Qt::SizeFDiagCursor},
    {32643, Qt::SizeBDiagCursor}, {32644, Qt::SizeHorCursor},   {32645, Qt::SizeVerCursor},
    {32646, Qt::SizeAllCursor},   {32648, Qt::ForbiddenCursor}, {32649, Qt::PointingHandCursor},
    {32650, Qt::BusyCursor},      {32651, Qt::WhatsThisCursor},
};

// The object's native window, or nullptr after reporting `operation`'s error.
WindowWidget* nativeWindow(ToolkitObject* object, const char* operation, const char* family = "vobj") {
  if (!isLiveObject(object) || !object->window) {
    reportToolkitError(operation, family, ToolkitErrorCode::illegalWindow);
    return nullptr;
  }
  return object->window;
}

// The native widget of a window or a control, or nullptr after reporting `operation`'s error.
QWidget* nativeWidget(ToolkitObject* object, const char* operation, const char* family = "vobj") {
  if (isLiveObject(object) && object->window) return object->window;
  if (QWidget* control = controlWidget(object)) return control;
  reportToolkitError(operation, family, ToolkitErrorCode::illegalWindow);
  return nullptr;
}

// For operations that need only the record; those that act on the screen use nativeWindow or
// nativeWidget instead.
bool checkObject(ToolkitObject* object, const char* operation) {
  if (isLiveObject(object)) return true;
  reportToolkitError(operation, "vobj", ToolkitErrorCode::illegalWindow);
  return false;
}

// Adds the width instead of using QRect::right(), which names the last pixel inside. Left 10 and
// width 5 give a right edge of 15, where QRect::right() gives 14.
Rect toRect(const QRect& r) { return Rect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

// Climbs to the nearest enclosing toolkit window, so a focused client area or control yields the
// window around it. A null widget gives nullptr.
ToolkitObject* ownerOf(QWidget* widget) {
  for (; widget; widget = widget->parentWidget()) {
    if (auto* w = dynamic_cast<WindowWidget*>(widget)) return w->owner();
  }
  return nullptr;
}

ToolkitObject* firstChild(ToolkitObject* window) {
  for (ToolkitObject* child : window->children) {
    if (isLiveObject(child)) return child;
  }
  return nullptr;
}

}  // namespace

void xp_vobj_destroy(ToolkitObject* object) {
  if (!checkObject(object, "xp_vobj_destroy")) return;
  // The grab must end while the window still has its client area; afterwards there would be no
  // widget left to release.
  if (capture.object == object) xp_win_release_pointer();
  if (object->window) {
    // Windows go through the path that delivers destroy events and takes the children along; other
    // objects are freed directly.
    destroyWindowObject(object);
  } else {
    freeToolkitObject(object);
  }
}

Rect xp_vobj_get_client_rect(ToolkitObject* object) {
  if (!checkObject(object, "xp_vobj_get_client_rect")) return Rect{};
  if (QWidget* control = controlWidget(object)) return Rect{0, 0, control->width(), control->height()};
  if (!object->window) return Rect{0, 0, object->pixelWidth, object->pixelHeight};
  // The client area's own size, so the menu bar and scroll bars are not counted.
  QSize size = object->window->client()->size();
  return Rect{0, 0, size.width(), size.height()};
}

Rect xp_vobj_get_outer_rect(ToolkitObject* object) {
  if (!checkObject(object, "xp_vobj_get_outer_rect")) return Rect{};
  if (QWidget* control = controlWidget(object)) return toRect(control->geometry());
  if (!object->window) return Rect{0, 0, object->pixelWidth, object->pixelHeight};
  WindowWidget* w = object->window;
  // Only a top-level window has a frame from the window manager; a child window's geometry is
  // already its outer rectangle.
  return toRect(w->isWindow() ? w->frameGeometry() : w->geometry());
}

std::string xp_vobj_get_title(ToolkitObject* object, size_t capacity) {
  if (!checkObject(object, "xp_vobj_get_title")) return {};
  // A control's current text, where there is one, takes precedence over the title in the record.
  // The cut counts bytes: "Report" with capacity 3 gives "Rep".
  std::optional<std::string> live = liveControlText(object);
  return live.value_or(object->title).substr(0, capacity);
}

void xp_vobj_set_title(ToolkitObject* object, const std::string& title) {
  QWidget* w = nativeWidget(object, "xp_vobj_set_title");
  if (!w) return;
  // Written only after the widget was found, so a failed call leaves the old title in place. The
  // record's copy is what xp_vobj_get_title falls back on.
  object->title = title;
  if (object->window) {
    w->setWindowTitle(toQt(title));
  } else {
    setControlText(object, title);
  }
}

void xp_vobj_set_visible(ToolkitObject* object, bool visible) {
  if (QWidget* w = nativeWidget(object, "xp_vobj_set_visible")) w->setVisible(visible);
}

void xp_vobj_set_enabled(ToolkitObject* object, bool enabled) {
  if (QWidget* w = nativeWidget(object, "xp_vobj_set_enabled")) w->setEnabled(enabled);
}

void xp_vobj_raise(ToolkitObject* object) {
  if (QWidget* w = nativeWidget(object, "xp_vobj_raise")) w->raise();
}

// A control has no frame: its rectangle is its client area.
void xp_vobj_move(ToolkitObject* object, const Rect& client) {
  if (QWidget* control = controlWidget(object)) {
    control->setGeometry(client.left, client.top, std::max(client.width(), 0), std::max(client.height(), 0));
    return;
  }
  WindowWidget* w = nativeWindow(object, "xp_vobj_move");
  if (!w) return;
  QSize outer = w->outerSizeFor(QSize(std::max(client.width(), 0), std::max(client.height(), 0)));
  // Equal limits mark a window of fixed size. They must move to the new size first, or Qt would
  // hold setGeometry to the old one.
  if (w->minimumSize() == w->maximumSize()) w->setFixedSize(outer);
  w->setGeometry(client.left, client.top - w->menuHeight(), outer.width(), outer.height());
}

intptr_t xp_vobj_get_data(ToolkitObject* object) { return checkObject(object, "xp_vobj_get_data") ? object->data : 0; }

void xp_vobj_set_data(ToolkitObject* object, intptr_t data) {
  if (checkObject(object, "xp_vobj_set_data")) object->data = data;
}

int32_t xp_vobj_get_type(ToolkitObject* object) {
  return checkObject(object, "xp_vobj_get_type") ? static_cast<int32_t>(object->type) : 0;
}

void xp_scr_set_focus_vobj(ToolkitObject* object) {
  if (QWidget* w = nativeWidget(object, "xp_scr_set_focus_vobj", "scr")) w->setFocus(Qt::OtherFocusReason);
}

// Searches direct children only and skips child windows, even one with the same identifier. If
// several controls share it, the first in the list wins.
ToolkitObject* xp_win_get_ctl(ToolkitObject* window, int32_t id) {
  if (!checkObject(window, "xp_win_get_ctl")) return nullptr;
  for (ToolkitObject* child : window->children) {
    if (isLiveObject(child) && isControlKind(child->type) && child->controlId == id) return child;
  }
  return nullptr;
}

void xp_win_set_cursor(ToolkitObject* window, int32_t cursor) {
  WindowWidget* w = nativeWindow(window, "xp_win_set_cursor", "win");
  if (!w) return;
  for (const CursorShape& c : kCursors) {
    if (c.id != cursor) continue;
    // Stored only once the identifier is found in the table, so xp_win_get_cursor gives the last
    // accepted one. The shape applies to the client area, not to the menu bar or scroll bars.
    window->cursor = cursor;
    w->client()->setCursor(QCursor(c.shape));
    return;
  }
  reportToolkitError("xp_win_set_cursor", "win", ToolkitErrorCode::invalidParameter);
}

int32_t xp_win_get_cursor(ToolkitObject* window) {
  return nativeWindow(window, "xp_win_get_cursor", "win") ? window->cursor : 0;
}

// With the grab, the client area receives mouse moves from outside the window too. The time starts
// at now, so the drag hook waits a full interval before its first synthetic move.
void xp_win_trap_pointer(ToolkitObject* window) {
  WindowWidget* w = nativeWindow(window, "xp_win_trap_pointer", "win");
  if (!w) return;
  w->client()->grabMouse();
  capture = PointerCapture{window, Clock::now(), 0, 0};
}

// The captured window may be gone already, so it is checked before its widget is touched; the
// capture is cleared in either case.
void xp_win_release_pointer() {
  if (isLiveObject(capture.object) && capture.object->window) capture.object->window->client()->releaseMouse();
  capture = PointerCapture{};
}

ToolkitObject* xp_app_get_active_window() { return ownerOf(QApplication::activeWindow()); }
// Gives the window around the focus even when a control holds it, which is why
// windowActivationChanged asks controlOwning first.
ToolkitObject* xp_app_get_focus_vobj() { return ownerOf(QApplication::focusWidget()); }

void windowActivationChanged(ToolkitObject* window, bool active) {
  if (!isLiveObject(window) || !window->window) return;
  if (active) {
    ToolkitObject* focus = isLiveObject(window->savedFocus) ? window->savedFocus : firstChild(window);
    QWidget* native = !focus ? nullptr : focus->window ? focus->window : controlWidget(focus);
    if (native) native->setFocus(Qt::ActiveWindowFocusReason);
  } else {
    // The window's own focus child: on X the loss of the activation can arrive after the next
    // window has been activated and has given the focus to a child of its own.
    QWidget* child = window->window->focusWidget();
    ToolkitObject* focused = controlOwning(child);
    if (!focused) focused = ownerOf(child);
    if (focused && focused->parent == window) window->savedFocus = focused;
  }
  ToolkitEvent e;
  e.type = ToolkitEventKind::focus;
  e.active = active ? 1 : 0;
  deliverEvent(window, e);
}

// Moves over objects without the capture are ignored. A noted move also restarts the drag hook's
// wait.
void notePointerMove(ToolkitObject* object, int16_t vertical, int16_t horizontal) {
  if (!object || object != capture.object) return;
  capture.lastMove = Clock::now();
  capture.vertical = vertical;
  capture.horizontal = horizontal;
}

// Has no timer of its own and must be called repeatedly. If the last move was at 0 ms, a call at
// 200 ms does nothing and one at 201 ms sends a move; the next can follow only after 401 ms.
void runDragHook() {
  if (!isLiveObject(capture.object) || capture.object->type != ObjectKind::textEdit) return;
  if (Clock::now() - capture.lastMove <= kDragRepeat) return;
  // Set before the delivery, because the handler may release or replace the capture, and so that a
  // nested call does not send a second move at once.
  capture.lastMove = Clock::now();
  ToolkitEvent e;
  e.type = ToolkitEventKind::mouseMove;
  e.vertical = capture.vertical;
  e.horizontal = capture.horizontal;
  deliverEvent(capture.object, e);
}

}  // namespace korvel

#include "toolkit/synthetic_input.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleHints>
#include <QStyleOptionButton>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <optional>

#include "toolkit/control_host.h"
#include "toolkit/window_widget.h"

// The window system's entry points for input, as the platform plugins hand it over: what arrives
// here is delivered as a keyboard's or a mouse's events are, to the focus or the widget under the
// pointer. Qt exports them for its test library, which drives widgets the same way.
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global,
                                      Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type,
                                      Qt::KeyboardModifiers mods, int timestamp);
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* window, QEvent::Type type, int key, Qt::KeyboardModifiers mods,
                                    const QString& text, bool autorep, ushort count);

namespace korvel {

namespace {

constexpr int kDragSteps = 4;
constexpr qint64 kActivationWait = 2000;  // milliseconds
constexpr int kSettlePasses = 20;

int delivering = 0;

class Delivering {
 public:
  Delivering() { ++delivering; }
  ~Delivering() { --delivering; }
  Delivering(const Delivering&) = delete;
  Delivering& operator=(const Delivering&) = delete;
};

// Where a point of a client area lies in the native window that holds it.
struct WindowPoint {
  QWindow* window = nullptr;
  QPoint local;
};

// Event times: every press is later than the last release by more than the double-click interval,
// so that separate clicks stay single ones, except the second press of a double click.
int stampAfter(int gap) {
  static QElapsedTimer clock;
  static int last = 0;
  if (!clock.isValid()) clock.start();
  last = std::max(static_cast<int>(clock.elapsed()), last + gap);
  return last;
}

int doubleClickInterval() { return QGuiApplication::styleHints()->mouseDoubleClickInterval(); }

Qt::MouseButton qtButton(MouseButton button) {
  switch (button) {
    case MouseButton::left: return Qt::LeftButton;
    case MouseButton::right: return Qt::RightButton;
    case MouseButton::middle: return Qt::MiddleButton;
  }
  return Qt::LeftButton;
}

std::optional<WindowPoint> pointIn(QWidget* widget, QPoint at, std::string& why) {
  if (!widget || !widget->isVisible()) {
    why = "it is not shown";
    return std::nullopt;
  }
  QWidget* top = widget->window();
  QWindow* handle = top->windowHandle();
  if (!handle || !handle->isVisible()) {
    why = "its window is not shown";
    return std::nullopt;
  }
  return WindowPoint{handle, widget->mapTo(top, at)};
}

// The client area of a toolkit window and the point (x, y) in its native window.
std::optional<WindowPoint> clientPoint(ToolkitObject* window, int32_t x, int32_t y, std::string& why) {
  if (!isLiveObject(window) || !window->window) {
    why = "the window is not there";
    return std::nullopt;
  }
  ClientArea* client = window->window->client();
  if (!client->rect().contains(x, y)) {
    why = std::to_string(x) + " " + std::to_string(y) + " is outside the window's client area of " +
          std::to_string(client->width()) + " by " + std::to_string(client->height()) + " pixels";
    return std::nullopt;
  }
  std::optional<WindowPoint> point = pointIn(client, QPoint(x, y), why);
  if (!point) why = "the window is not shown";
  return point;
}

// Clicking a window that is not the active one activates it first, as the window system does.
// On a display the activation comes back from the window system some time later: the input
// waits for it, so that it finds the focus where a person's would, but not for ever, should the
// window system refuse.
void activate(QWindow* window) {
  if (QGuiApplication::focusWindow() == window) return;
  window->requestActivate();
  QElapsedTimer waited;
  waited.start();
  QTimer wake;  // the waits below wake at least this often
  wake.start(10);
  do {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (QGuiApplication::focusWindow() == window) return;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  } while (waited.elapsed() < kActivationWait);
}

void mouse(const WindowPoint& at, QEvent::Type type, Qt::MouseButtons held, Qt::MouseButton button, int stamp) {
  const QPointF global = at.window->mapToGlobal(at.local);
  qt_handleMouseEvent(at.window, QPointF(at.local), global, held, button, type, Qt::NoModifier, stamp);
}

void click(const WindowPoint& at, Qt::MouseButton button, bool twice) {
  Delivering mark;
  activate(at.window);
  mouse(at, QEvent::MouseButtonPress, button, button, stampAfter(doubleClickInterval() + 1));
  mouse(at, QEvent::MouseButtonRelease, Qt::NoButton, button, stampAfter(1));
  if (!twice) return;
  mouse(at, QEvent::MouseButtonPress, button, button, stampAfter(1));
  mouse(at, QEvent::MouseButtonRelease, Qt::NoButton, button, stampAfter(1));
}

// Where a click takes a control: a check box or radio button by its box, anything else in its
// middle.
QPoint hitPoint(QWidget* widget) {
  QStyle::SubElement indicator = QStyle::SE_CheckBoxIndicator;
  if (dynamic_cast<QRadioButton*>(widget)) indicator = QStyle::SE_RadioButtonIndicator;
  if (dynamic_cast<QCheckBox*>(widget) || dynamic_cast<QRadioButton*>(widget)) {
    QStyleOptionButton option;
    option.initFrom(widget);
    const QRect box = widget->style()->subElementRect(indicator, &option, widget);
    if (box.isValid()) return box.center();
  }
  return widget->rect().center();
}

// A title as the person reads it: the mnemonic marks go, a doubled one stands for itself.
QString shownMenuTitle(const QString& title) {
  QString shown;
  for (qsizetype i = 0; i < title.size(); ++i) {
    if (title.at(i) == u'&' && i + 1 < title.size()) ++i;
    shown += title.at(i);
  }
  return shown;
}

QAction* actionTitled(const QList<QAction*>& actions, const std::string& title) {
  const QString wanted = QString::fromStdString(title);
  for (QAction* action : actions) {
    if (!action->isSeparator() && shownMenuTitle(action->text()) == wanted) return action;
  }
  return nullptr;
}

// The item at the end of the path, or nullptr with the reason.
QAction* menuItemAt(ToolkitObject* window, const std::vector<std::string>& path, std::string& why) {
  QMenuBar* bar = isLiveObject(window) && window->window ? window->window->menuBar() : nullptr;
  if (!bar) {
    why = "the window has no menu";
    return nullptr;
  }
  if (!bar->isVisible()) {
    why = "the window is not shown";
    return nullptr;
  }
  QList<QAction*> actions = bar->actions();
  std::string reached;
  for (size_t i = 0; i < path.size(); ++i) {
    QAction* action = actionTitled(actions, path[i]);
    reached += (i == 0 ? "" : "/") + path[i];
    if (!action) {
      why = "the menu has no item \"" + reached + "\"";
      return nullptr;
    }
    if (!action->isEnabled()) {
      why = "the menu item \"" + reached + "\" is disabled";
      return nullptr;
    }
    if (i + 1 == path.size()) {
      if (action->menu()) why = "\"" + reached + "\" opens a menu of its own";
      return action->menu() ? nullptr : action;
    }
    if (!action->menu()) {
      why = "the menu item \"" + reached + "\" has no items under it";
      return nullptr;
    }
    actions = action->menu()->actions();
  }
  why = "no menu item is named";
  return nullptr;
}

}  // namespace

std::string pressKey(ToolkitObject* window, const KeyStroke& stroke) {
  QWindow* target = QGuiApplication::focusWindow();
  if (!target) {
    std::string why;
    std::optional<WindowPoint> point =
        isLiveObject(window) && window->window ? pointIn(window->window->client(), QPoint(), why) : std::nullopt;
    if (!point) return "no window has the keyboard focus";
    // A person types into the window that has the focus: with none, the window gets it first.
    target = point->window;
  }
  Delivering mark;
  if (target != QGuiApplication::focusWindow()) activate(target);
  Qt::KeyboardModifiers held;
  if (stroke.shift) held |= Qt::ShiftModifier;
  if (stroke.control) held |= Qt::ControlModifier;
  const QString text = QString::fromStdString(stroke.text);
  qt_handleKeyEvent(target, QEvent::KeyPress, stroke.key, held, text, false, 1);
  qt_handleKeyEvent(target, QEvent::KeyRelease, stroke.key, held, text, false, 1);
  return {};
}

std::string clickAt(ToolkitObject* window, int32_t x, int32_t y, MouseButton button, bool twice) {
  std::string why;
  std::optional<WindowPoint> at = clientPoint(window, x, y, why);
  if (!at) return why;
  click(*at, qtButton(button), twice);
  return {};
}

std::string dragBetween(ToolkitObject* window, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  std::string why;
  std::optional<WindowPoint> from = clientPoint(window, x1, y1, why);
  if (!from) return why;
  std::optional<WindowPoint> to = clientPoint(window, x2, y2, why);
  if (!to) return why;
  Delivering mark;
  activate(from->window);
  mouse(*from, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, stampAfter(doubleClickInterval() + 1));
  for (int step = 1; step <= kDragSteps; ++step) {
    WindowPoint at = *from;
    at.local = from->local + (to->local - from->local) * step / kDragSteps;
    mouse(at, QEvent::MouseMove, Qt::LeftButton, Qt::NoButton, stampAfter(1));
  }
  mouse(*to, QEvent::MouseButtonRelease, Qt::NoButton, Qt::LeftButton, stampAfter(1));
  return {};
}

std::string moveTo(ToolkitObject* window, int32_t x, int32_t y) {
  std::string why;
  std::optional<WindowPoint> at = clientPoint(window, x, y, why);
  if (!at) return why;
  Delivering mark;
  mouse(*at, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, stampAfter(1));
  return {};
}

std::string clickControl(ToolkitObject* control) {
  QWidget* widget = controlWidget(control);
  if (!widget && isLiveObject(control) && control->type == ObjectKind::textEdit) widget = control->window;
  std::string why;
  std::optional<WindowPoint> at = widget ? pointIn(widget, hitPoint(widget), why) : std::nullopt;
  if (!at) return "the control is not shown";
  click(*at, Qt::LeftButton, false);
  return {};
}

std::string dragScrollBar(ToolkitObject* control, int32_t position) {
  auto* bar = dynamic_cast<QScrollBar*>(controlWidget(control));
  if (!bar) return "the control is no scroll bar";
  if (!bar->isVisible()) return "the scroll bar is not shown";
  if (!bar->isEnabled()) return "the scroll bar is disabled";
  Delivering mark;
  bar->setSliderDown(true);
  bar->setSliderPosition(position);
  bar->setSliderDown(false);
  return {};
}

std::string pickMenuItem(ToolkitObject* window, const std::vector<std::string>& path) {
  std::string why;
  QAction* item = menuItemAt(window, path, why);
  if (!item) return why;
  Delivering mark;
  item->trigger();
  return {};
}

bool hasMenuItem(ToolkitObject* window, const std::vector<std::string>& path) {
  std::string why;
  return menuItemAt(window, path, why) != nullptr;
}

std::string closeWindow(ToolkitObject* window) {
  if (!isLiveObject(window) || !window->window) return "the window is not there";
  WindowWidget* widget = window->window;
  if (!widget->isVisible()) return "the window is not shown";
  Delivering mark;
  QCloseEvent close;
  // The close box's request reaches the native window first, as the window system sends it.
  QObject* receiver = widget->windowHandle() ? static_cast<QObject*>(widget->windowHandle()) : widget;
  QCoreApplication::sendEvent(receiver, &close);
  return {};
}

std::string resizeWindow(ToolkitObject* window, int32_t width, int32_t height) {
  if (!isLiveObject(window) || !window->window) return "the window is not there";
  WindowWidget* widget = window->window;
  if (!widget->isVisible()) return "the window is not shown";
  if (widget->minimumSize() == widget->maximumSize()) return "the window cannot be resized";
  if (width < 1 || height < 1) return "a window is at least 1 by 1 pixels";
  Delivering mark;
  widget->resize(widget->outerSizeFor(QSize(width, height)));
  return {};
}

void settleWindowEvents() {
  presentWindowChanges();
  for (int pass = 0; pass < kSettlePasses; ++pass) {
    QCoreApplication::sendPostedEvents();
    QAbstractEventDispatcher* dispatcher = QCoreApplication::eventDispatcher();
    if (!dispatcher || !dispatcher->processEvents(QEventLoop::AllEvents)) break;
  }
}

bool deliveringSyntheticInput() { return delivering > 0; }

}  // namespace korvel

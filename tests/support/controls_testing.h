// Helpers of the control tests: controls in a recording window, and native input sent to them.
#pragma once

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include "support/toolkit_testing.h"
#include "toolkit/control_host.h"
#include "toolkit/controls.h"

namespace korvel::test {

// Creates controls and feeds their Qt widgets synthetic input. A test makes a control with
// createControl, gets the widget behind it from widgetOf, and passes that widget to the key, focus
// and mouse senders. Events live on the stack and go through sendEvent, which returns only after
// delivery, so effects handled directly can be checked on the next line.
inline void pressKey(QWidget* target, int key, const QString& text = {},
                     Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
  QCoreApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
  QCoreApplication::sendEvent(target, &release);
}

// Delivers the event alone; sending it does not itself move Qt's record of which widget has focus.
inline void sendFocus(QWidget* target, bool in) {
  QFocusEvent event(in ? QEvent::FocusIn : QEvent::FocusOut, Qt::OtherFocusReason);
  QCoreApplication::sendEvent(target, &event);
}

inline void sendMouse(QWidget* target, QEvent::Type type, QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  // Qt reports the buttons still down after the event: none for a release, the left one for a
  // press or a move.
  Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
  QMouseEvent event(type, QPointF(at), QPointF(target->mapToGlobal(at)), Qt::LeftButton, held, modifiers);
  QCoreApplication::sendEvent(target, &event);
}

inline void clickAt(QWidget* target, QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  sendMouse(target, QEvent::MouseButtonPress, at, modifiers);
  sendMouse(target, QEvent::MouseButtonRelease, at, modifiers);
}

inline ToolkitObject* createControl(ToolkitObject* window, ObjectKind type, int32_t id, const std::string& title = {},
                                    uint32_t flags = 0, Rect rect = Rect{10, 10, 110, 40}) {
  WindowDef def;
  def.type = type;
  def.rect = rect;
  def.title = title;
  def.flags = flags;
  def.controlId = id;
  return xp_ctl_create_def(def, window, 0);
}

// Null when the control's widget is not a Widget, so a test should assert the result before using
// it.
template <typename Widget>
Widget* widgetOf(ToolkitObject* control) {
  return dynamic_cast<Widget*>(controlWidget(control));
}

}  // namespace korvel::test

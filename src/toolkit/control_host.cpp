#include "toolkit/control_host.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "toolkit/dialogs.h"
#include "toolkit/keys.h"
#include "toolkit/qt_text.h"
#include "toolkit/window_widget.h"

namespace korvel {

namespace {

bool isButtonKind(ObjectKind type) {
  return type == ObjectKind::pushButton || type == ObjectKind::radioButton || type == ObjectKind::checkBox;
}

// The kinds that keep every key but Tab, Enter and Escape for themselves.
bool isEditOrListKind(ObjectKind type) {
  return type == ObjectKind::editField || type == ObjectKind::listBox || type == ObjectKind::listButton ||
         type == ObjectKind::listEdit;
}

bool reportsFocus(ObjectKind type) { return isEditOrListKind(type); }

// A key that types a character, as opposed to the navigation and function keys, which reach a
// control as key-down messages only.
bool isCharacterCode(int32_t code) { return code < 256 && code != kKeyDelete; }

std::optional<int32_t> passedOnKey(int nativeKey) {
  switch (nativeKey) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    default: return std::nullopt;
  }
}

QLineEdit* lineEditOf(QWidget* widget) {
  if (auto* edit = dynamic_cast<QLineEdit*>(widget)) return edit;
  if (auto* combo = dynamic_cast<QComboBox*>(widget)) return combo->lineEdit();
  return nullptr;
}

ControlBridge* bridgeOf(QObject* object) {
  for (QObject* child : object->children()) {
    if (auto* bridge = dynamic_cast<ControlBridge*>(child)) return bridge;
  }
  return nullptr;
}

}  // namespace

ControlBridge::ControlBridge(ToolkitObject& owner, QWidget* widget) : QObject(widget), owner_(&owner) {
  widget->installEventFilter(this);
  if (owner.type == ObjectKind::listEdit) {
    if (QLineEdit* edit = lineEditOf(widget)) edit->installEventFilter(this);
  }
}

void ControlBridge::command(int32_t detail, int32_t action, int32_t position) {
  deliverCommand(detail, action, position, false);
}

void ControlBridge::focusCommand(bool gained) { deliverCommand(gained ? 1 : 0, 0, 0, true); }

void ControlBridge::deliverCommand(int32_t detail, int32_t action, int32_t position, bool focus) {
  if (!isLiveObject(owner_)) return;
  ToolkitEvent e;
  e.type = ToolkitEventKind::control;
  e.controlId = owner_->controlId;
  e.controlType = static_cast<int32_t>(owner_->type);
  e.controlObject = owner_;
  e.detail = detail;
  e.focusChange = focus ? 1 : 0;
  e.action = action;
  e.position = position;
  if (!focus) noteDialogButtonPressed(owner_);
  deliverEvent(owner_->parent, e);
}

void ControlBridge::passKey(int32_t key, int32_t shift, int32_t control) {
  if (!isLiveObject(owner_)) return;
  // A dialog answers Enter with a button, as dialogs do; only without one does the key go on.
  if (key == 13 && pressDialogButtonForEnter(owner_->parent, owner_)) return;
  ToolkitEvent e;
  e.type = ToolkitEventKind::character;
  e.key = key;
  e.shift = shift;
  e.control = control;
  deliverEvent(owner_->parent, e);
}

bool ControlBridge::filterKey(QKeyEvent* event) {
  int32_t shift = shiftState(event->modifiers());
  int32_t control = controlState(event->modifiers());
  // A text or frame that came by the focus (a dialog's first item when it is activated) has no
  // use for keys: they go on to the window, and Enter in a dialog to its default button.
  if (owner_->type == ObjectKind::staticText || owner_->type == ObjectKind::groupBox) {
    if (std::optional<int32_t> code = toolkitKeyCode(event->key(), event->text(), control != 0))
      passKey(*code, shift, control);
    return true;
  }
  if (isButtonKind(owner_->type)) {
    std::optional<int32_t> code = toolkitKeyCode(event->key(), event->text(), control != 0);
    // The button still sees the key: the space bar must go on pressing it.
    if (code && isCharacterCode(*code)) passKey(*code, shift, control);
    return false;
  }
  if (!isEditOrListKind(owner_->type)) return false;
  std::optional<int32_t> key = passedOnKey(event->key());
  if (!key) return false;
  passKey(*key, shift, control);
  return true;
}

bool ControlBridge::eventFilter(QObject* watched, QEvent* event) {
  if (!owner_) return QObject::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::KeyPress: {
      // The control sees the key unless it was passed on, and the key ends there: a key the
      // control does not use must not go on to the window as Qt would send it.
      if (!filterKey(static_cast<QKeyEvent*>(event))) static_cast<QObject*>(watched)->event(event);
      event->accept();
      return true;
    }
    case QEvent::FocusIn:
    case QEvent::FocusOut:
      // A list edit's field and the list edit itself both hear of one change of focus; only the
      // control as a whole reports it.
      if (watched == parent() && reportsFocus(owner_->type)) focusCommand(event->type() == QEvent::FocusIn);
      return false;
    default: return false;
  }
}

ControlHost::~ControlHost() {
  if (bridge) bridge->detach();
  if (!widget) return;
  widget->hide();
  widget->deleteLater();
}

QWidget* controlWidget(ToolkitObject* object) {
  if (!isLiveObject(object) || !isControlKind(object->type) || !object->control) return nullptr;
  return object->control->widget.data();
}

ControlBridge* controlBridge(ToolkitObject* object) {
  if (!controlWidget(object)) return nullptr;
  return object->control->bridge.data();
}

ToolkitObject* controlOwning(QWidget* widget) {
  for (; widget && !dynamic_cast<WindowWidget*>(widget); widget = widget->parentWidget()) {
    if (ControlBridge* bridge = bridgeOf(widget)) return bridge->owner();
  }
  return nullptr;
}

QString controlTitle(const std::string& title) {
  QString text = toQt(title);
  qsizetype mark = text.indexOf(QLatin1Char('~'));
  if (mark >= 0) text[mark] = QLatin1Char('&');
  return text;
}

// Labels show a mnemonic only for a partner widget, which a static text does not have: its "~"
// is dropped instead of shown.
QString staticTextTitle(const std::string& title) {
  QString text = toQt(title);
  qsizetype mark = text.indexOf(QLatin1Char('~'));
  if (mark >= 0) text.remove(mark, 1);
  return text;
}

std::optional<std::string> liveControlText(ToolkitObject* object) {
  QWidget* widget = controlWidget(object);
  if (!widget) return std::nullopt;
  if (object->type != ObjectKind::editField && object->type != ObjectKind::listEdit) return std::nullopt;
  if (QLineEdit* edit = lineEditOf(widget)) return fromQt(edit->text());
  return std::nullopt;
}

bool setControlText(ToolkitObject* object, const std::string& text) {
  QWidget* widget = controlWidget(object);
  if (!widget) return false;
  if (auto* button = dynamic_cast<QAbstractButton*>(widget)) {
    button->setText(controlTitle(text));
  } else if (auto* combo = dynamic_cast<QComboBox*>(widget); combo && combo->isEditable()) {
    combo->setEditText(toQt(text));
  } else if (QLineEdit* edit = lineEditOf(widget)) {
    edit->setText(toQt(text));
  } else if (auto* box = dynamic_cast<QGroupBox*>(widget)) {
    box->setTitle(controlTitle(text));
  } else if (auto* multiLine = dynamic_cast<QPlainTextEdit*>(widget)) {
    multiLine->setPlainText(toQt(text));
  } else if (auto* label = dynamic_cast<QLabel*>(widget); label && object->type == ObjectKind::staticText) {
    label->setText(staticTextTitle(text));
  } else {
    return false;
  }
  return true;
}

}  // namespace korvel

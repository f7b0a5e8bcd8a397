/*
 * Builds the Qt widget for a control definition, ties its signals to the toolkit's events and
 * carries out the operations on check marks and edit selections. Creation makes the widget as a
 * child of the window's client area, records it in a ToolkitObject, hooks a ControlBridge to it
 * and places it last. From then on a signal travels from widget to bridge, which turns it into a
 * command or key event for the handler. The later operations go the other way: they look up the
 * widget through the record, check its kind, and report a toolkit error when no fitting widget is
 * found.
 */
#include "toolkit/controls.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>

#include "toolkit/control_host.h"
#include "toolkit/qt_text.h"
#include "toolkit/toolkit_errors.h"
#include "toolkit/window_widget.h"

namespace korvel {

namespace {

constexpr int kIconSide = 32;

// A radio button changes only through the toolkit's radio check: a click reports itself and
// leaves the mark where it was.
class ManualRadioButton : public QRadioButton {
 public:
  using QRadioButton::QRadioButton;

 protected:
  // Qt calls this on a click before it emits clicked, so the empty body keeps the mark while the
  // click is still reported. setChecked does not come through here and still works.
  void nextCheckState() override {}
};

// A drop-down list with an edit field, which tells when its list closes up.
class ListEditBox : public QComboBox {
 public:
  explicit ListEditBox(QWidget* parent) : QComboBox(parent) {}
  // Set by connectComboBox after construction; hidePopup tests it because it is empty until then.
  std::function<void()> closedUp;

  // The base class closes the list first, so the callback runs with the list already closed.
  void hidePopup() override {
    QComboBox::hidePopup();
    if (closedUp) closedUp();
  }
};

// Button titles are centred unless the flags say left or right; push buttons can only be told
// through their style sheet.
void alignButtonTitle(QPushButton* button, uint32_t flags) {
  // The second style sheet replaces the first, so with both flags (0x440) the title goes right.
  if (flags & kControlLeft) button->setStyleSheet("text-align: left");
  if (flags & kControlRight) button->setStyleSheet("text-align: right");
}

// Centred is tested first and wins over right: flags 0x401 give a centred text.
Qt::Alignment staticAlignment(uint32_t flags) {
  if (flags & kControlCentred) return Qt::AlignHCenter | Qt::AlignTop;
  if (flags & kControlRight) return Qt::AlignRight | Qt::AlignTop;
  return Qt::AlignLeft | Qt::AlignTop;
}

QWidget* makePushButton(const WindowDef& def, QWidget* parent) {
  auto* button = new QPushButton(controlTitle(def.title), parent);
  button->setDefault((def.flags & kDefaultButton) != 0);
  alignButtonTitle(button, def.flags);
  return button;
}

QWidget* makeScrollBar(Qt::Orientation orientation, QWidget* parent) {
  auto* bar = new QScrollBar(orientation, parent);
  // Qt would start with a range of 0 to 99; an empty one leaves nothing to scroll until a range is
  // set.
  bar->setRange(0, 0);
  return bar;
}

QWidget* makeStaticText(const WindowDef& def, QWidget* parent) {
  auto* label = new QLabel(staticTextTitle(def.title), parent);
  label->setAlignment(staticAlignment(def.flags));
  label->setWordWrap(true);
  return label;
}

QWidget* makeListBox(const WindowDef& def, QWidget* parent) {
  auto* list = new QListWidget(parent);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  // The later flag wins: with both list flags (0x280) the list ends up with no selection at all.
  if (def.flags & kListMultiple) list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  if (def.flags & kListNoSelection) list->setSelectionMode(QAbstractItemView::NoSelection);
  list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  return list;
}

QWidget* makeListEdit(const WindowDef& def, QWidget* parent) {
  auto* combo = new ListEditBox(parent);
  combo->setEditable(true);
  // Without this, Enter in the edit field would add the typed text to the list.
  combo->setInsertPolicy(QComboBox::NoInsert);
  // Works only once the box is editable, as the text goes to the line edit that setEditable
  // creates.
  combo->setEditText(toQt(def.title));
  return combo;
}

// The frame is drawn over the window's surface; inside, the window's colour. Clicks go through
// it to the window, as through the classic group frame.
QWidget* makeGroupBox(const WindowDef& def, QWidget* parent) {
  auto* box = new QGroupBox(controlTitle(def.title), parent);
  // The palette's window colour is painted behind the box only when the background is filled
  // automatically.
  box->setAutoFillBackground(true);
  QPalette palette = box->palette();
  palette.setColor(QPalette::Window, Qt::white);
  box->setPalette(palette);
  box->setAttribute(Qt::WA_TransparentForMouseEvents);
  return box;
}

QWidget* makeTextEdit(const WindowDef& def, QWidget* parent) {
  auto* edit = new QPlainTextEdit(toQt(def.title), parent);
  edit->setReadOnly((def.flags & kTextEditReadOnly) != 0);
  if (!(def.flags & kTextEditBordered)) edit->setFrameShape(QFrame::NoFrame);
  bool wraps = (def.flags & kTextEditNoHorizontalScroll) != 0;
  edit->setLineWrapMode(wraps ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  // The bar stays off in both wrap modes; unwrapped lines wider than the edit are reached by
  // moving the caret.
  edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  return edit;
}

QWidget* makeIcon(QWidget* parent) {
  auto* label = new QLabel(parent);
  QIcon icon = QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation);
  label->setPixmap(icon.pixmap(kIconSide, kIconSide));
  return label;
}

// The parent owns the widget returned. Each kind that isControlKind accepts needs a case here,
// because xp_ctl_create_def uses the result without testing for nullptr.
QWidget* makeNativeControl(const WindowDef& def, QWidget* parent) {
  switch (def.type) {
    case ObjectKind::pushButton: return makePushButton(def, parent);
    case ObjectKind::radioButton: {
      auto* radio = new ManualRadioButton(controlTitle(def.title), parent);
      // Qt makes sibling radio buttons exclusive by default and then refuses to uncheck the
      // checked one, which would defeat the clearing loop in xp_ctl_check_radio_button.
      radio->setAutoExclusive(false);
      return radio;
    }
    case ObjectKind::checkBox: return new QCheckBox(controlTitle(def.title), parent);
    case ObjectKind::horizontalScrollBar: return makeScrollBar(Qt::Horizontal, parent);
    case ObjectKind::verticalScrollBar: return makeScrollBar(Qt::Vertical, parent);
    case ObjectKind::editField: return new QLineEdit(toQt(def.title), parent);
    case ObjectKind::staticText: return makeStaticText(def, parent);
    case ObjectKind::listBox: return makeListBox(def, parent);
    case ObjectKind::listButton: return new QComboBox(parent);
    case ObjectKind::listEdit: return makeListEdit(def, parent);
    case ObjectKind::groupBox: return makeGroupBox(def, parent);
    case ObjectKind::textEdit: return makeTextEdit(def, parent);
    case ObjectKind::icon: return makeIcon(parent);
    default: return nullptr;
  }
}

void connectScrollBar(QScrollBar* bar, ControlBridge* bridge) {
  // Qt emits this signal after moving the slider position but before updating the value, so
  // sliderPosition() tells where the bar is going while value() would still be the old place. An
  // action that scrollActionOf maps to 0 produces no event.
  QObject::connect(bar, &QAbstractSlider::actionTriggered, bridge, [bar, bridge](int action) {
    int32_t toolkitAction = scrollActionOf(action);
    if (toolkitAction != 0) bridge->command(0, toolkitAction, bar->sliderPosition());
  });
  // Qt announces the end of a drag through this signal and not as a slider action, so it needs a
  // connection of its own.
  QObject::connect(bar, &QAbstractSlider::sliderReleased, bridge, [bar, bridge] {
    bridge->command(0, static_cast<int32_t>(ScrollAction::thumbReleased), bar->sliderPosition());
  });
}

void connectList(QListWidget* list, ControlBridge* bridge) {
  QObject::connect(list, &QListWidget::itemSelectionChanged, bridge, [bridge] {
    if (!bridge->programmatic()) bridge->command(0);
  });
  // Detail 1 tells a double click from a selection change, which is 0. It is not held back during
  // programmatic changes, as only the user can double-click.
  QObject::connect(list, &QListWidget::itemDoubleClicked, bridge, [bridge] { bridge->command(1); });
}

void connectComboBox(QComboBox* combo, ControlBridge* bridge) {
  // Fires only when the index changes: choosing the current entry again sends no command, though a
  // list edit still passes on its close-up.
  QObject::connect(combo, &QComboBox::currentIndexChanged, bridge, [bridge] {
    if (!bridge->programmatic()) bridge->command(0);
  });
  // The close-up of a list edit's list arrives as an Escape key.
  if (auto* listEdit = dynamic_cast<ListEditBox*>(combo)) {
    // A plain callback, not a Qt connection, so it is not cut when the bridge goes; it relies on
    // the bridge living as long as the box that is its parent. No key event comes with the
    // close-up, so the modifiers are read at that moment.
    listEdit->closedUp = [bridge] {
      Qt::KeyboardModifiers held = QGuiApplication::keyboardModifiers();
      bridge->passKey(27, shiftState(held), controlState(held));
    };
  }
}

// Buttons report clicks; scroll bars their actions; lists their selections; edit fields and lists
// their focus, which the bridge's event filter sees.
void connectNotifications(QWidget* widget, ControlBridge* bridge) {
  // The bridge is the context object of the connections made here and in the helpers, so Qt drops
  // them when it is deleted. Widgets matching no branch, such as line edits and labels, get no
  // connection.
  if (auto* button = dynamic_cast<QAbstractButton*>(widget)) {
    QObject::connect(button, &QAbstractButton::clicked, bridge, [bridge] { bridge->command(0); });
  } else if (auto* bar = dynamic_cast<QScrollBar*>(widget)) {
    connectScrollBar(bar, bridge);
  } else if (auto* list = dynamic_cast<QListWidget*>(widget)) {
    connectList(list, bridge);
  } else if (auto* combo = dynamic_cast<QComboBox*>(widget)) {
    connectComboBox(combo, bridge);
  }
}

// Windows and dialogs take controls: what has a client area.
QWidget* clientAreaOf(ToolkitObject* window) {
  if (!isLiveObject(window) || !window->window) return nullptr;
  return window->window->client();
}

void placeControl(QWidget* widget, const WindowDef& def) {
  // A negative width or height counts as 0.
  widget->setGeometry(def.rect.left, def.rect.top, std::max(def.rect.width(), 0), std::max(def.rect.height(), 0));
  // The box is filled, so above its siblings it would hide controls created before it. Of two
  // group boxes, the later one ends up beneath the earlier.
  if (def.type == ObjectKind::groupBox) widget->lower();
  if (def.flags & kControlDisabled) widget->setEnabled(false);
  // Qt keeps a child added to an already visible parent hidden until it is shown explicitly.
  if (!(def.flags & kControlInvisible)) widget->show();
}

// The kind is tested as well as the widget class, since a push button is a QAbstractButton too and
// would pass the cast.
QAbstractButton* checkableButton(ToolkitObject* object) {
  if (!isLiveObject(object)) return nullptr;
  if (object->type != ObjectKind::checkBox && object->type != ObjectKind::radioButton) return nullptr;
  return dynamic_cast<QAbstractButton*>(controlWidget(object));
}

QLineEdit* editLine(ToolkitObject* object) {
  QWidget* widget = controlWidget(object);
  if (auto* edit = dynamic_cast<QLineEdit*>(widget)) return edit;
  // Null for a drop-down list without an edit field.
  if (auto* combo = dynamic_cast<QComboBox*>(widget)) return combo->lineEdit();
  return nullptr;
}

int32_t clampedPosition(int32_t position, int32_t length) { return std::clamp(position, 0, length); }

}  // namespace

// Both checks come before anything is allocated, so a failed call leaves no record or widget
// behind. The client area owns the widget and the widget owns the bridge; the record only watches
// them through its ControlHost.
ToolkitObject* xp_ctl_create_def(const WindowDef& def, ToolkitObject* window, intptr_t data) {
  if (!isControlKind(def.type)) {
    reportToolkitError("xp_ctl_create_def", "ctl", ToolkitErrorCode::unsupportedControlType);
    return nullptr;
  }
  QWidget* client = clientAreaOf(window);
  if (!client) {
    reportToolkitError("xp_ctl_create_def", "ctl", ToolkitErrorCode::illegalWindow);
    return nullptr;
  }
  ToolkitObject* object = newToolkitObject(def.type);
  object->handler = window->handler;
  object->data = data;
  object->parent = window;
  // Kept with its "~", unlike the text on the widget; the dialog code removes the mark itself when
  // it compares or prints titles.
  object->title = def.title;
  object->style = def.flags;
  object->controlId = def.controlId;
  QWidget* widget = makeNativeControl(def, client);
  object->control = std::make_unique<ControlHost>();
  object->control->widget = widget;
  auto* bridge = new ControlBridge(*object, widget);
  object->control->bridge = bridge;
  connectNotifications(widget, bridge);
  // Children stay in creation order, which dialogs rely on for their text and for finding the
  // first default button.
  window->children.push_back(object);
  // Comes last so that events caused by showing the widget meet a complete record that its window
  // already lists.
  placeControl(widget, def);
  return object;
}

void xp_ctl_set_checked(ToolkitObject* checkBox, bool on) {
  QAbstractButton* button = checkableButton(checkBox);
  if (!button) return reportToolkitError("xp_ctl_set_checked", "ctl", ToolkitErrorCode::illegalWindow);
  // setChecked does not emit clicked, so the handler gets no command for a change made here.
  button->setChecked(on);
}

bool xp_ctl_get_checked(ToolkitObject* checkBox) {
  QAbstractButton* button = checkableButton(checkBox);
  if (!button) {
    reportToolkitError("xp_ctl_get_checked", "ctl", ToolkitErrorCode::illegalWindow);
    return false;
  }
  return button->isChecked();
}

void xp_ctl_check_radio_button(ToolkitObject* button, ToolkitObject* const* group, int32_t count) {
  constexpr const char* kOperation = "xp_ctl_check_radio_button";
  // The chosen button must be a radio button, while group members may also be check boxes. The
  // checks that return early all precede the first change, so they leave the marks untouched.
  QAbstractButton* chosen =
      isLiveObject(button) && button->type == ObjectKind::radioButton ? checkableButton(button) : nullptr;
  if (!chosen) return reportToolkitError(kOperation, "ctl", ToolkitErrorCode::illegalWindow);
  if (count < 0) return reportToolkitError(kOperation, "ctl", ToolkitErrorCode::invalidParameter);
  if (count > 0 && !group) return reportToolkitError(kOperation, "ctl", ToolkitErrorCode::nullPointer);
  for (int32_t i = 0; i < count; ++i) {
    if (!group[i]) continue;  // a member not created yet
    QAbstractButton* member = checkableButton(group[i]);
    // A bad member is reported and passed over; the others are still cleared and the chosen one is
    // still checked.
    if (!member) {
      reportToolkitError(kOperation, "ctl", ToolkitErrorCode::illegalWindow);
      continue;
    }
    member->setChecked(false);
  }
  // Must follow the loop, which clears the chosen button too when it is in the group. With group
  // {A, null, B} and button B, A and B are cleared, then B is checked.
  chosen->setChecked(true);
}

void xp_ctl_set_edit_sel(ToolkitObject* edit, int32_t start, int32_t end) {
  bool editKind = isLiveObject(edit) && (edit->type == ObjectKind::editField || edit->type == ObjectKind::listEdit);
  QLineEdit* line = editKind ? editLine(edit) : nullptr;
  if (!line) return reportToolkitError("xp_ctl_set_edit_sel", "ctl", ToolkitErrorCode::illegalWindow);
  auto length = static_cast<int32_t>(line->text().size());
  // Only exactly -1 removes the selection, whatever `end` is; other negative starts are clamped to
  // 0.
  if (start == -1) {
    line->deselect();
    return;
  }
  int32_t from = clampedPosition(start, length);
  int32_t to = end < 0 ? length : clampedPosition(end, length);
  // In a text of 5 characters, start 2 and end -1 select 3 characters from position 2. Start 4 and
  // end 1 give a length of -3, which Qt selects backwards, leaving the caret at 1.
  line->setSelection(from, to - from);
}

}  // namespace korvel

// Controls in a window: the native control each type becomes, the events they deliver to their
// window, the keys they pass on, and misuse.
#include <gtest/gtest.h>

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

#include "support/controls_testing.h"
#include "support/error_capture.h"

namespace korvel {
namespace {

using test::createControl;
using test::ErrorCapture;
using test::eventsOf;
using test::RecordingWindow;
using test::widgetOf;

// The code expected in this file when an object argument is null, already destroyed, or of a kind
// the call can't work on. The destruction and misuse tests compare it in the order of the failing
// calls.
constexpr uint32_t kIllegalWindow = 0x20000001;

// The class is kept as a name because QObject::inherits takes a string. A subclass of the named
// widget passes as well, so a case only fixes which Qt class the control derives from.
struct KindCase {
  ObjectKind type;
  const char* widgetClass;
};

// Several types share a Qt class: both scroll bars, staticText with icon, and listButton with
// listEdit. The widget's class can't tell these apart, which is why the test also compares
// xp_vobj_get_type with the type asked for.
const KindCase kKinds[] = {
    {ObjectKind::pushButton, "QPushButton"},
    {ObjectKind::radioButton, "QRadioButton"},
    {ObjectKind::checkBox, "QCheckBox"},
    {ObjectKind::horizontalScrollBar, "QScrollBar"},
    {ObjectKind::verticalScrollBar, "QScrollBar"},
    {ObjectKind::editField, "QLineEdit"},
    {ObjectKind::staticText, "QLabel"},
    {ObjectKind::listBox, "QListWidget"},
    {ObjectKind::listButton, "QComboBox"},
    {ObjectKind::listEdit, "QComboBox"},
    {ObjectKind::groupBox, "QGroupBox"},
    {ObjectKind::textEdit, "QPlainTextEdit"},
    {ObjectKind::icon, "QLabel"},
};

TEST(ControlCreation, EveryTypeBecomesItsNativeControlInTheClientArea) {
  RecordingWindow window;
  // The number is raised before use, so the first control gets 101 and the thirteenth 113. All the
  // controls stay in the one window until the test ends, and the lookup by number at the end of
  // the loop needs each number to be different.
  int32_t id = 100;
  for (const KindCase& k : kKinds) {
    ToolkitObject* control = createControl(window.object(), k.type, ++id, "t");
    ASSERT_NE(control, nullptr) << k.widgetClass;
    QWidget* widget = controlWidget(control);
    ASSERT_NE(widget, nullptr);
    EXPECT_TRUE(widget->inherits(k.widgetClass)) << static_cast<int>(k.type);
    EXPECT_EQ(widget->parentWidget(), window.client());
    // No rectangle is passed to createControl, so this is the place the helper gives by default.
    // QRect takes x, y, width and height, whereas the toolkit's Rect takes left, top, right and
    // bottom.
    EXPECT_EQ(widget->geometry(), QRect(10, 10, 100, 30));
    EXPECT_TRUE(widget->isVisible()) << "visible at once";
    EXPECT_EQ(xp_vobj_get_type(control), static_cast<int32_t>(k.type));
    EXPECT_EQ(control->parent, window.object());
    EXPECT_EQ(control->handler, window.object()->handler) << "a control takes its window's handler";
    EXPECT_EQ(xp_win_get_ctl(window.object(), id), control);
  }
}

TEST(ControlCreation, FlagsShapeTheControl) {
  RecordingWindow window;
  // Qt calls a widget visible only when its ancestors are visible too. The check after
  // xp_vobj_set_visible therefore also depends on the recording window being shown, while the
  // first check shows that the flag alone hides the control.
  ToolkitObject* hidden = createControl(window.object(), ObjectKind::pushButton, 1, "h", kControlInvisible);
  EXPECT_FALSE(controlWidget(hidden)->isVisible());
  xp_vobj_set_visible(hidden, true);
  EXPECT_TRUE(controlWidget(hidden)->isVisible());
  ToolkitObject* disabled = createControl(window.object(), ObjectKind::editField, 2, "", 0x008);
  EXPECT_FALSE(controlWidget(disabled)->isEnabled());
  // Two flags are joined here to show that they don't disturb each other: the button must still
  // become the default one when it is also centred.
  ToolkitObject* defaultButton =
      createControl(window.object(), ObjectKind::pushButton, 3, "Ok", kDefaultButton | kControlCentred);
  EXPECT_TRUE(test::widgetOf<QPushButton>(defaultButton)->isDefault());
  ToolkitObject* centred = createControl(window.object(), ObjectKind::staticText, 4, "c", kControlCentred);
  // The alignment is a set of bits that also holds the vertical part, so a single bit is masked
  // out. An equality check would tie the test to a vertical alignment it has no interest in.
  EXPECT_TRUE(widgetOf<QLabel>(centred)->alignment() & Qt::AlignHCenter);
  ToolkitObject* right = createControl(window.object(), ObjectKind::staticText, 5, "r", kControlRight);
  EXPECT_TRUE(widgetOf<QLabel>(right)->alignment() & Qt::AlignRight);
  ToolkitObject* multiple = createControl(window.object(), ObjectKind::listBox, 6, "", kListMultiple);
  EXPECT_EQ(widgetOf<QListWidget>(multiple)->selectionMode(), QAbstractItemView::ExtendedSelection);
  ToolkitObject* readOnly =
      createControl(window.object(), ObjectKind::textEdit, 7, "text", kTextEditReadOnly | kTextEditNoHorizontalScroll);
  EXPECT_TRUE(widgetOf<QPlainTextEdit>(readOnly)->isReadOnly());
  // Having no horizontal scrolling shows up as wrapping at the widget's width: with lines broken
  // there, no text runs past the right edge.
  EXPECT_EQ(widgetOf<QPlainTextEdit>(readOnly)->lineWrapMode(), QPlainTextEdit::WidgetWidth);
  EXPECT_EQ(widgetOf<QPlainTextEdit>(readOnly)->toPlainText(), "text");
}

TEST(ControlCreation, TheFirstTildeBecomesTheMnemonic) {
  RecordingWindow window;
  ToolkitObject* button = createControl(window.object(), ObjectKind::pushButton, 1, "~Save ~all");
  // Qt underlines the letter after an ampersand. Only the first tilde is turned into one, so
  // "~Save ~all" becomes "&Save ~all" and the second tilde stays as ordinary text.
  EXPECT_EQ(widgetOf<QPushButton>(button)->text(), "&Save ~all");
  ToolkitObject* label = createControl(window.object(), ObjectKind::staticText, 2, "~Name:");
  EXPECT_EQ(widgetOf<QLabel>(label)->text(), "Name:") << "a label has no mnemonic to show";
  ToolkitObject* box = createControl(window.object(), ObjectKind::groupBox, 3, "~Options");
  EXPECT_EQ(widgetOf<QGroupBox>(box)->title(), "&Options");
}

TEST(ControlEvents, ButtonClicksReportTheControlToTheWindow) {
  RecordingWindow window;
  ToolkitObject* button = createControl(window.object(), ObjectKind::pushButton, 4711, "Go");
  // click() emits Qt's signal before it returns, so the event can be looked up at once without
  // running the event loop.
  widgetOf<QPushButton>(button)->click();
  std::vector<ToolkitEvent> commands = eventsOf(ToolkitEventKind::control);
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].controlId, 4711);
  // The type is compared as a plain number, which pins the value a handler sees: 12 for a push
  // button here and 13 for a radio button in the next test. Renumbering the types would break both
  // checks.
  EXPECT_EQ(commands[0].controlType, 12);
  EXPECT_EQ(commands[0].controlObject, button);
  EXPECT_EQ(commands[0].detail, 0);
}

TEST(ControlEvents, CheckBoxesToggleButRadioButtonsWaitForTheRadioCheck) {
  RecordingWindow window;
  ToolkitObject* check = createControl(window.object(), ObjectKind::checkBox, 1, "c");
  ToolkitObject* radio = createControl(window.object(), ObjectKind::radioButton, 2, "r");
  widgetOf<QCheckBox>(check)->click();
  // The clicks go to the check box first and the radio button second, so commands[1] below is the
  // radio button's event. Left alone, a Qt radio button would check itself on a click; here its
  // state must stay as it was until xp_ctl_check_radio_button changes it.
  widgetOf<QRadioButton>(radio)->click();
  EXPECT_TRUE(xp_ctl_get_checked(check));
  EXPECT_FALSE(xp_ctl_get_checked(radio)) << "a click only reports";
  std::vector<ToolkitEvent> commands = eventsOf(ToolkitEventKind::control);
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(commands[1].controlType, 13);
  xp_ctl_set_checked(check, false);
  EXPECT_FALSE(widgetOf<QCheckBox>(check)->isChecked());
}

TEST(ControlEvents, RadioCheckClearsTheGroupAndChecksTheButton) {
  RecordingWindow window;
  ToolkitObject* group[3];
  for (int i = 0; i < 3; ++i) group[i] = createControl(window.object(), ObjectKind::radioButton, i + 1, "r");
  // The first call leaves group[0] checked, which gives the second call something to clear.
  // Without it, an implementation that only checks the given button and never clears the others
  // would pass.
  xp_ctl_check_radio_button(group[0], group, 3);
  xp_ctl_check_radio_button(group[2], group, 3);
  EXPECT_EQ(
      (std::vector<bool>{xp_ctl_get_checked(group[0]), xp_ctl_get_checked(group[1]), xp_ctl_get_checked(group[2])}),
      (std::vector<bool>{false, false, true}));
  // A null entry is passed over and does not end the walk through the group. group[2] is checked
  // at this point and stands behind the gap, so it is cleared only if the entries after the null
  // are still visited.
  ToolkitObject* withGap[] = {group[0], nullptr, group[2]};
  xp_ctl_check_radio_button(group[0], withGap, 3);
  EXPECT_TRUE(xp_ctl_get_checked(group[0]));
  EXPECT_FALSE(xp_ctl_get_checked(group[2]));
  EXPECT_TRUE(eventsOf(ToolkitEventKind::control).empty()) << "the program's own checks deliver nothing";
}

TEST(ControlKeys, ButtonsPassCharactersOnAndStillSeeThem) {
  RecordingWindow window;
  ToolkitObject* button = createControl(window.object(), ObjectKind::pushButton, 1, "b");
  QWidget* widget = controlWidget(button);
  // Three keys go in and two characters come out, because the arrow key carries no text. The space
  // counts twice, once as a character for the window and once as a press of the button, so passing
  // a key on must not use it up.
  test::pressKey(widget, Qt::Key_A, "a");
  test::pressKey(widget, Qt::Key_Up);
  test::pressKey(widget, Qt::Key_Space, " ");
  std::vector<ToolkitEvent> keys = eventsOf(ToolkitEventKind::character);
  ASSERT_EQ(keys.size(), 2u) << "only characters are passed on";
  EXPECT_EQ(keys[0].key, 'a');
  EXPECT_EQ(keys[1].key, ' ');
  EXPECT_EQ(eventsOf(ToolkitEventKind::control).size(), 1u) << "the space bar still presses the button";
}

TEST(ControlKeys, EditFieldsAndListsPassTabEnterAndEscapeOnly) {
  RecordingWindow window;
  for (ObjectKind type : {ObjectKind::editField, ObjectKind::listBox, ObjectKind::listButton, ObjectKind::listEdit}) {
    // Each pass starts with an empty record, so the keys compared below come from the current
    // control alone. The control is destroyed at the end of the pass, which lets every type use
    // the number 1 again.
    test::recordedEvents().clear();
    ToolkitObject* control = createControl(window.object(), type, 1, "");
    QWidget* target = controlWidget(control);
    // An editable QComboBox does its typing in a QLineEdit of its own, and that child is the
    // widget that has the keys in real use. lineEdit() returns null for a combo box that isn't
    // editable, so listButton keeps the outer widget as its target.
    if (type == ObjectKind::listEdit) target = test::widgetOf<QComboBox>(control)->lineEdit();
    test::pressKey(target, Qt::Key_Tab, "\t");
    test::pressKey(target, Qt::Key_Backtab, "", Qt::ShiftModifier);
    test::pressKey(target, Qt::Key_Return, "\r");
    test::pressKey(target, Qt::Key_Escape, "\x1b");
    test::pressKey(target, Qt::Key_X, "x");
    test::pressKey(target, Qt::Key_F5);  // unused by the control, and still not the window's
    std::vector<int32_t> keys;
    for (const ToolkitEvent& e : eventsOf(ToolkitEventKind::character)) keys.push_back(e.key);
    // Tab gives 9, Shift+Tab gives 9 again, Return 13 and Escape 27, while X and F5 leave no
    // entry. Both tabs share one key value, so the shift field of the second event is what tells
    // the direction.
    EXPECT_EQ(keys, (std::vector<int32_t>{9, 9, 13, 27})) << static_cast<int>(type);
    EXPECT_EQ(eventsOf(ToolkitEventKind::character)[1].shift, 1);
    xp_vobj_destroy(control);
  }
}

TEST(ControlKeys, EditFieldsKeepTheTextTyped) {
  RecordingWindow window;
  ToolkitObject* edit = createControl(window.object(), ObjectKind::editField, 1, "ab");
  auto* line = widgetOf<QLineEdit>(edit);
  // With the caret behind "ab", the typed letter is appended and the text becomes "abc". The
  // expected title depends on this position.
  line->setCursorPosition(2);
  test::pressKey(line, Qt::Key_C, "c");
  EXPECT_EQ(xp_vobj_get_title(edit, 100), "abc") << "the title of an edit field is its live text";
  // The second argument limits the length of the returned title: a limit of 2 cuts the live text
  // "abc" to "ab". The text in the field itself is not shortened.
  EXPECT_EQ(xp_vobj_get_title(edit, 2), "ab");
  xp_vobj_set_title(edit, "new");
  EXPECT_EQ(line->text(), "new");
}

TEST(ControlEvents, EditsAndListsReportFocusChanges) {
  RecordingWindow window;
  ToolkitObject* edit = createControl(window.object(), ObjectKind::editField, 7, "");
  ToolkitObject* list = createControl(window.object(), ObjectKind::listEdit, 8, "");
  test::sendFocus(controlWidget(edit), true);
  test::sendFocus(controlWidget(edit), false);
  test::sendFocus(controlWidget(list), true);
  std::vector<ToolkitEvent> commands = eventsOf(ToolkitEventKind::control);
  ASSERT_EQ(commands.size(), 3u);
  // The details read 1 for gaining the focus and 0 for losing it: the edit field gains and loses
  // it, then the list gains it. A button's click also carries detail 0, so a handler has to look
  // at focusChange to tell the two apart.
  EXPECT_EQ((std::vector<int32_t>{commands[0].detail, commands[1].detail, commands[2].detail}),
            (std::vector<int32_t>{1, 0, 1}));
  EXPECT_EQ(commands[2].controlId, 8);
  for (const ToolkitEvent& e : commands) EXPECT_EQ(e.focusChange, 1) << "the detail is a focus flag";
  // The three focus events are dropped first, otherwise the check for an empty record after
  // setText would find them.
  test::recordedEvents().clear();
  widgetOf<QLineEdit>(edit)->setText("typed");
  EXPECT_TRUE(eventsOf(ToolkitEventKind::control).empty()) << "a change of text delivers nothing";
}

TEST(EditSelection, SelectsFromStartToEndWithTheCaretAtTheEnd) {
  RecordingWindow window;
  ToolkitObject* edit = createControl(window.object(), ObjectKind::editField, 1, "abcdef");
  auto* line = widgetOf<QLineEdit>(edit);
  // A caret of -1 means that the caret is not checked for that case. The positions count the gaps
  // between characters, so 1 to 4 in "abcdef" selects "bcd".
  struct Case {
    int32_t start, end;
    const char* selected;
    int caret;
  };
  // An end of -1 reaches to the end of the text, and 32767 is cut back to length 6. A reversed
  // pair such as 4, 2 selects "cd" and leaves the caret at 2. All cases run on one field in this
  // order, so the two that expect no selection each follow a case that made one and show that the
  // old selection is removed.
  const Case cases[] = {
      {1, 4, "bcd", 4}, {0, -1, "abcdef", 6}, {32767, 32767, "", 6}, {4, 2, "cd", 2}, {-1, 3, "", -1}};
  for (const Case& c : cases) {
    xp_ctl_set_edit_sel(edit, c.start, c.end);
    EXPECT_EQ(line->selectedText(), c.selected) << c.start << " " << c.end;
    if (c.caret >= 0) {
      EXPECT_EQ(line->cursorPosition(), c.caret) << c.start << " " << c.end;
    }
  }
}

TEST(ControlDestruction, TheParentForgetsTheControlAndItIsStaleAfterwards) {
  RecordingWindow window;
  ToolkitObject* button = createControl(window.object(), ObjectKind::pushButton, 5, "x");
  // A QPointer turns null when its widget is deleted, which the checks below rely on. A plain
  // pointer would be left dangling and could not show whether the deletion had happened.
  QPointer<QWidget> widget = controlWidget(button);
  xp_vobj_destroy(button);
  EXPECT_FALSE(isLiveObject(button));
  EXPECT_EQ(xp_win_get_ctl(window.object(), 5), nullptr);
  EXPECT_FALSE(widget->isVisible());
  // Destroying the control hides the widget at once but only schedules its deletion. No event loop
  // runs in this test, so the pending deletions are delivered by hand.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(widget.isNull()) << "the native control is deleted once the event loop gets to it";
  ErrorCapture errors;
  // The pointer now names an object that is gone. Both calls must find that out and report it,
  // which needs the check for a live object to come before any use of its fields.
  xp_ctl_set_checked(button, true);
  xp_vobj_set_visible(button, true);
  EXPECT_EQ(errors.codes(), (std::vector<uint32_t>{kIllegalWindow, kIllegalWindow}));
}

TEST(ControlDestruction, AHandlerMayDestroyTheButtonItIsToldAbout) {
  // The handler captures nothing, so it can't reach the test's local variables; a static one
  // carries the button out. After the destruction its value is only compared and never
  // dereferenced.
  static ToolkitObject* clicked = nullptr;
  auto handler = [](ToolkitObject*, const ToolkitEvent& e) -> int32_t {
    if (e.type == ToolkitEventKind::control) {
      clicked = e.controlObject;
      xp_vobj_destroy(e.controlObject);
    }
    return 0;
  };
  // The window is made by hand because RecordingWindow brings a handler of its own. For the same
  // reason the test itself has to destroy the window and drain the messages at the end.
  WindowDef def;
  def.type = ObjectKind::documentWindow;
  def.rect = Rect{0, 0, 100, 100};
  def.flags = kAllDecorations;
  ToolkitObject* window = xp_win_create_def(def, taskWindow(), false, handler, 0);
  ToolkitObject* button = createControl(window, ObjectKind::pushButton, 1, "x");
  // A whole mouse click at a point inside the button is used, so the handler destroys the control
  // while Qt is still busy with that button's own mouse event. Deleting the widget immediately
  // would pull it away from under the code that is running.
  test::clickAt(controlWidget(button), QPoint(5, 5));
  EXPECT_EQ(clicked, button);
  EXPECT_FALSE(isLiveObject(button));
  xp_vobj_destroy(window);
  test::drainMessages();
}

TEST(ControlMisuse, BadTypesWindowsAndControlsAreReported) {
  RecordingWindow window;
  ErrorCapture errors;
  EXPECT_EQ(createControl(window.object(), ObjectKind::documentWindow, 1), nullptr);
  EXPECT_EQ(createControl(window.object(), ObjectKind::none, 1), nullptr);
  EXPECT_EQ(createControl(nullptr, ObjectKind::pushButton, 1), nullptr);
  ToolkitObject* pixmapLike = screenObject();
  EXPECT_EQ(createControl(pixmapLike, ObjectKind::pushButton, 1), nullptr) << "the screen has no client area";
  ToolkitObject* button = createControl(window.object(), ObjectKind::pushButton, 2, "b");
  xp_ctl_set_checked(button, true);
  // The group is empty here, yet the call is reported, because the first argument is a push
  // button. With a radio button in its place, the two calls further down get different codes for a
  // missing array and for a negative count.
  xp_ctl_check_radio_button(button, nullptr, 0);
  xp_ctl_set_edit_sel(button, 0, 1);
  ToolkitObject* radio = createControl(window.object(), ObjectKind::radioButton, 3, "r");
  xp_ctl_check_radio_button(radio, nullptr, 2);
  xp_ctl_check_radio_button(radio, &radio, -1);
  // Nine reports in the order of the calls: two for types that are no controls, two for parents
  // without a client area, three for calls on a push button, then the missing array and the
  // negative count. The two valid creations in between add none.
  EXPECT_EQ(errors.codes(),
            (std::vector<uint32_t>{0x20000002, 0x20000002, kIllegalWindow, kIllegalWindow, kIllegalWindow,
                                   kIllegalWindow, kIllegalWindow, 0x20000005, 0x20000007}));
  EXPECT_EQ(errors.errors()[0].operation, "xp_ctl_create_def");
  EXPECT_EQ(errors.errors()[0].family, "ctl");
}

}  // namespace
}  // namespace korvel

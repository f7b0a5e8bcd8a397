// Native input delivered to a window comes out as the toolkit's events.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScrollBar>

#include "support/controls_testing.h"
#include "support/toolkit_testing.h"
#include "toolkit/keys.h"

namespace korvel {
namespace {

using test::eventsOf;
using test::RecordingWindow;

// Sends a press and then a release straight to the target widget, whether or not it has the
// keyboard focus. sendEvent runs the handlers before it returns, so a test can read the recorded
// events right after the call. Because the release is sent too, a test that expects exactly one
// character event also checks that letting the key go adds no second one.
void pressKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {}) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
  QCoreApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
  QCoreApplication::sendEvent(target, &release);
}

// One row of the key table: what Qt reports for a key and what the toolkit must make of it. The
// name becomes the end of the test's name, so it has to be unique and may hold just letters,
// digits and underscores.
struct KeyCase {
  const char* name;
  int key;
  Qt::KeyboardModifiers modifiers;
  // UTF-8, decoded with QString::fromUtf8 before the key is sent, so one character may take
  // several bytes here.
  const char* text;
  int32_t code;  // -1: no character event
  int32_t shift, control;
};

// Function keys count on from 330, so F2 is 332 and F12 is 342; F1 and F10 are the gaps and must
// type nothing. Control with C gives 3, the letter's place in the alphabet. The bytes e2 82 ac are
// U+20AC, which Windows-1252 holds at 0x80. The character beyond 16 bits takes two UTF-16 units in
// a QString yet must give one question mark, while the two units of "ab" must give no event at
// all.
const KeyCase kKeyCases[] = {
    {"up", Qt::Key_Up, Qt::NoModifier, "", 301, 0, 0},
    {"down", Qt::Key_Down, Qt::NoModifier, "", 302, 0, 0},
    {"right", Qt::Key_Right, Qt::NoModifier, "", 303, 0, 0},
    {"left", Qt::Key_Left, Qt::NoModifier, "", 304, 0, 0},
    {"page_up", Qt::Key_PageUp, Qt::NoModifier, "", 305, 0, 0},
    {"page_down", Qt::Key_PageDown, Qt::NoModifier, "", 306, 0, 0},
    {"home", Qt::Key_Home, Qt::NoModifier, "", 307, 0, 0},
    {"end", Qt::Key_End, Qt::ShiftModifier, "", 308, 1, 0},
    {"insert", Qt::Key_Insert, Qt::NoModifier, "", 312, 0, 0},
    {"delete", Qt::Key_Delete, Qt::NoModifier, "\x7f", 127, 0, 0},
    {"f2", Qt::Key_F2, Qt::NoModifier, "", 332, 0, 0},
    {"f5", Qt::Key_F5, Qt::NoModifier, "", 335, 0, 0},
    {"f9", Qt::Key_F9, Qt::ControlModifier, "", 339, 0, 1},
    {"f11", Qt::Key_F11, Qt::NoModifier, "", 341, 0, 0},
    {"f12", Qt::Key_F12, Qt::NoModifier, "", 342, 0, 0},
    {"f1", Qt::Key_F1, Qt::NoModifier, "", -1, 0, 0},
    {"f10", Qt::Key_F10, Qt::NoModifier, "", -1, 0, 0},
    {"shift_alone", Qt::Key_Shift, Qt::ShiftModifier, "", -1, 0, 0},
    {"letter", Qt::Key_A, Qt::NoModifier, "a", 'a', 0, 0},
    {"shifted_letter", Qt::Key_A, Qt::ShiftModifier, "A", 'A', 1, 0},
    {"control_letter", Qt::Key_C, Qt::ControlModifier, "", 3, 0, 1},
    {"latin1", Qt::Key_Eacute, Qt::NoModifier, "\xc3\xa9", 0xE9, 0, 0},
    // Characters arrive in the programs' code page, Windows-1252; one it cannot hold as "?".
    {"euro", Qt::Key_unknown, Qt::NoModifier, "\xe2\x82\xac", 0x80, 0, 0},
    {"left_quote", Qt::Key_unknown, Qt::NoModifier, "\xe2\x80\x9c", 0x93, 0, 0},
    {"en_dash", Qt::Key_unknown, Qt::ShiftModifier, "\xe2\x80\x93", 0x96, 1, 0},
    {"not_in_code_page", Qt::Key_unknown, Qt::NoModifier, "\xe6\x97\xa5", '?', 0, 0},
    {"beyond_16_bits", Qt::Key_unknown, Qt::NoModifier, "\xf0\x9f\x98\x80", '?', 0, 0},
    {"two_characters", Qt::Key_unknown, Qt::NoModifier, "ab", -1, 0, 0},
    {"return", Qt::Key_Return, Qt::NoModifier, "", 13, 0, 0},
    {"tab", Qt::Key_Tab, Qt::NoModifier, "\t", 9, 0, 0},
    {"escape", Qt::Key_Escape, Qt::NoModifier, "", 27, 0, 0},
    {"backspace", Qt::Key_Backspace, Qt::NoModifier, "", 8, 0, 0},
};

class KeyEvents : public testing::TestWithParam<KeyCase> {};

// Runs once for each row of kKeyCases: a fresh window gets the key, and the character events
// recorded from it are compared with the row.
TEST_P(KeyEvents, ArriveWithTheToolkitsCodes) {
  const KeyCase& c = GetParam();
  RecordingWindow window;
  pressKey(window.client(), c.key, c.modifiers, QString::fromUtf8(c.text));
  std::vector<ToolkitEvent> typed = eventsOf(ToolkitEventKind::character);
  if (c.code < 0) {
    // The message after << is evaluated just when the expectation fails, so front() is not called
    // on an empty vector.
    EXPECT_TRUE(typed.empty()) << "key code " << typed.front().key;
    return;
  }
  // An ASSERT leaves the test at once, so the element accesses below cannot run on an empty
  // vector.
  ASSERT_EQ(typed.size(), 1u);
  EXPECT_EQ(typed[0].key, c.code);
  EXPECT_EQ(typed[0].shift, c.shift);
  EXPECT_EQ(typed[0].control, c.control);
}

// The generator takes the row's name, so a failure reads
// Keys/KeyEvents.ArriveWithTheToolkitsCodes/page_up instead of ending in a number.
INSTANTIATE_TEST_SUITE_P(Keys, KeyEvents, testing::ValuesIn(kKeyCases),
                         [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// The counterpart of the f1 row in the key table: the key gives no character event but exactly one
// help event.
TEST(KeyHelp, F1AsksForHelp) {
  RecordingWindow window;
  pressKey(window.client(), Qt::Key_F1);
  EXPECT_EQ(eventsOf(ToolkitEventKind::help).size(), 1u);
}

// A translation hook changes the key and its modifiers in place and returns true if it took the
// key over. Adding 1000 moves the codes out of the range of the toolkit's own, so a translated key
// cannot be mistaken for an untranslated one: up, 301, becomes 1301. For 'x' it returns false
// before it writes anything.
bool swapShiftIntoKey(int32_t* key, int32_t* shift, int32_t* control) {
  if (*key == 'x') return false;
  *key += 1000;
  *shift = 1;
  *control = 1;
  return true;
}

TEST(KeyTranslationHook, ReplacesKeyShiftAndControl) {
  RecordingWindow window;
  // Attribute 16 holds the hook as an integer, so the function pointer is cast on the way in, and
  // the query must give the same value back.
  xp_app_set_attribute(16, reinterpret_cast<intptr_t>(&swapShiftIntoKey));
  EXPECT_EQ(xp_app_query_attribute(16, nullptr), reinterpret_cast<intptr_t>(&swapShiftIntoKey));
  pressKey(window.client(), Qt::Key_Up);
  pressKey(window.client(), Qt::Key_F1);
  // The hook belongs to the application, not to this window. It is taken out before the first
  // ASSERT, which could otherwise end the test with the hook still in place for the tests that
  // follow.
  xp_app_set_attribute(16, 0);
  std::vector<ToolkitEvent> typed = eventsOf(ToolkitEventKind::character);
  ASSERT_EQ(typed.size(), 2u);
  EXPECT_EQ(typed[0].key, 1301);
  EXPECT_EQ(typed[0].shift, 1);
  EXPECT_EQ(typed[0].control, 1);
  // F1 reaches the hook as 331, so it comes out as 1331.
  EXPECT_EQ(typed[1].key, 1331) << "the hook sees F1, which otherwise types nothing";
  // A key the hook has taken over must not also have its usual effect, here the request for help.
  EXPECT_TRUE(eventsOf(ToolkitEventKind::help).empty());
}

// When the hook returns false the key goes through the ordinary translation: 'x' arrives once,
// without the added 1000 and with both modifiers still 0.
TEST(KeyTranslationHook, LeavesTheKeysItRefusesToTheToolkit) {
  RecordingWindow window;
  xp_app_set_attribute(16, reinterpret_cast<intptr_t>(&swapShiftIntoKey));
  pressKey(window.client(), Qt::Key_X, Qt::NoModifier, "x");
  xp_app_set_attribute(16, 0);
  std::vector<ToolkitEvent> typed = eventsOf(ToolkitEventKind::character);
  ASSERT_EQ(typed.size(), 1u);
  EXPECT_EQ(typed[0].key, 'x');
  EXPECT_EQ(typed[0].shift, 0);
  EXPECT_EQ(typed[0].control, 0);
}

// Builds one mouse event and delivers it synchronously. The position is local to the target, and
// the global one is derived from it, so the two agree wherever the window stands.
void sendMouse(QWidget* target, QEvent::Type type, Qt::MouseButton button, QPointF at,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  // Qt's held buttons describe the state after the event: a press already includes its own button,
  // while a release no longer does.
  Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
  QMouseEvent event(type, at, target->mapToGlobal(at), button, held, modifiers);
  QCoreApplication::sendEvent(target, &event);
}

// One row of the mouse table: the Qt event to send, then the kind, button and modifier values the
// toolkit event must carry.
struct MouseCase {
  const char* name;
  QEvent::Type type;
  Qt::MouseButton button;
  Qt::KeyboardModifiers modifiers;
  ToolkitEventKind kind;
  MouseButton expected;
  int32_t shift, control;
};

// Qt names no causing button for a move, so the last row passes Qt::NoButton, and the toolkit
// event is expected to read left. That row also sets both modifiers together, where the others set
// at most one.
const MouseCase kMouseCases[] = {
    {"left_down", QEvent::MouseButtonPress, Qt::LeftButton, Qt::NoModifier, ToolkitEventKind::mouseDown,
     MouseButton::left, 0, 0},
    {"right_down", QEvent::MouseButtonPress, Qt::RightButton, Qt::NoModifier, ToolkitEventKind::mouseDown,
     MouseButton::right, 0, 0},
    {"middle_up", QEvent::MouseButtonRelease, Qt::MiddleButton, Qt::ShiftModifier, ToolkitEventKind::mouseUp,
     MouseButton::middle, 1, 0},
    {"double_click", QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::ControlModifier, ToolkitEventKind::doubleClick,
     MouseButton::left, 0, 1},
    {"move_with_right_held", QEvent::MouseMove, Qt::NoButton, Qt::ShiftModifier | Qt::ControlModifier,
     ToolkitEventKind::mouseMove, MouseButton::left, 1, 1},
};

class MouseEvents : public testing::TestWithParam<MouseCase> {};

TEST_P(MouseEvents, CarryPositionButtonAndKeys) {
  const MouseCase& c = GetParam();
  RecordingWindow window;
  sendMouse(window.client(), c.type, c.button, QPointF(17, 33), c.modifiers);
  // Filtering by the expected kind keeps events of other kinds, which the same input may cause,
  // out of the count.
  std::vector<ToolkitEvent> got = eventsOf(c.kind);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].horizontal, 17);
  EXPECT_EQ(got[0].vertical, 33);
  EXPECT_EQ(got[0].button, c.expected);
  EXPECT_EQ(got[0].shift, c.shift);
  EXPECT_EQ(got[0].control, c.control);
}

INSTANTIATE_TEST_SUITE_P(Mouse, MouseEvents, testing::ValuesIn(kMouseCases),
                         [](const testing::TestParamInfo<MouseCase>& info) { return std::string(info.param.name); });

// The right button is tried first, while the window is without the focus. After a left press the
// window would have it already, and the check on the right button would show nothing.
TEST(MouseFocus, LeftButtonDownGivesTheWindowTheKeyboard) {
  RecordingWindow window;
  window.client()->clearFocus();
  ASSERT_FALSE(window.client()->hasFocus());
  sendMouse(window.client(), QEvent::MouseButtonPress, Qt::RightButton, QPointF(5, 5));
  EXPECT_FALSE(window.client()->hasFocus());
  sendMouse(window.client(), QEvent::MouseButtonPress, Qt::LeftButton, QPointF(5, 5));
  EXPECT_TRUE(window.client()->hasFocus());
}

TEST(WindowEvents, ResizeDeliversTheNewClientSizeAndKeepsTheSurface) {
  RecordingWindow window;
  // The pixel lies near the top left corner, inside both the old and the new area, so it shows
  // whether the drawing is carried over when the surface takes its new size.
  drawableOf(window.object())->surface().setPixel(3, 4, 0x123456);
  // Drops the events recorded before the resize, so the sizes read below come from the resize or
  // what follows it.
  test::recordedEvents().clear();
  window.object()->window->resize(300, 222);
  test::drainMessages();
  std::vector<ToolkitEvent> sized = eventsOf(ToolkitEventKind::size);
  ASSERT_FALSE(sized.empty());
  // More than one size event may arrive; the last one has to carry the final size.
  EXPECT_EQ(sized.back().width, 300);
  EXPECT_EQ(sized.back().height, 222);
  Surface& surface = drawableOf(window.object())->surface();
  EXPECT_EQ(surface.width(), 300);
  EXPECT_EQ(surface.height(), 222);
  EXPECT_EQ(surface.pixel(3, 4), 0x123456u);
}

// A close event is a request that the program answers: it arrives as one event, and the window
// object must stay alive and its widget visible until the program itself destroys it.
TEST(WindowEvents, CloseRequestAsksAndTheWindowStays) {
  RecordingWindow window;
  QCloseEvent close;
  QCoreApplication::sendEvent(window.object()->window, &close);
  EXPECT_EQ(eventsOf(ToolkitEventKind::close).size(), 1u);
  EXPECT_TRUE(isLiveObject(window.object()));
  EXPECT_TRUE(window.object()->window->isVisible());
}

TEST(WindowEvents, PaintDeliversTheUpdateRectangle) {
  RecordingWindow window;
  test::recordedEvents().clear();
  // repaint paints at once, so there is no need to drain messages first. QRect takes a position
  // and a size while the toolkit's rectangle holds edges: left 10 plus width 30 gives right 40,
  // and top 20 plus height 40 gives bottom 60. Right and bottom are thus one past the last pixel,
  // unlike QRect::right(), which would be 39.
  window.client()->repaint(QRect(10, 20, 30, 40));
  std::vector<ToolkitEvent> updates = eventsOf(ToolkitEventKind::update);
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_EQ(updates[0].area.left, 10);
  EXPECT_EQ(updates[0].area.top, 20);
  EXPECT_EQ(updates[0].area.right, 40);
  EXPECT_EQ(updates[0].area.bottom, 60);
}

TEST(WindowEvents, OwnScrollBarReportsItsActions) {
  RecordingWindow window(kAllDecorations | kVerticalScrollBar | kHorizontalScrollBar);
  QScrollBar* bar = window.object()->window->scrollBar(Qt::Vertical);
  ASSERT_NE(bar, nullptr);
  // Gives the bar room to move, so that a single step from 0 reaches position 1. The count of two
  // below also shows that setting the range delivers no scroll event.
  bar->setRange(0, 50);
  bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  bar->triggerAction(QAbstractSlider::SliderPageStepSub);
  // A jump to the maximum is an action the toolkit passes over, so the horizontal bar must stay
  // silent.
  window.object()->window->scrollBar(Qt::Horizontal)->triggerAction(QAbstractSlider::SliderToMaximum);
  std::vector<ToolkitEvent> scrolls = eventsOf(ToolkitEventKind::verticalScroll);
  ASSERT_EQ(scrolls.size(), 2u);
  EXPECT_EQ(scrolls[0].action, static_cast<int32_t>(ScrollAction::lineDown));
  EXPECT_EQ(scrolls[0].position, 1);
  EXPECT_EQ(scrolls[1].action, static_cast<int32_t>(ScrollAction::pageUp));
  EXPECT_TRUE(eventsOf(ToolkitEventKind::horizontalScroll).empty()) << "no event for other notifications";
}

TEST(WindowEvents, MenuBarItemDeliversItsTag) {
  // This test creates its window directly from a definition, so it clears the record itself and
  // destroys the window at the end.
  test::recordedEvents().clear();
  WindowDef def;
  def.type = ObjectKind::documentWindow;
  def.rect = Rect{10, 40, 110, 90};
  def.flags = kAllDecorations;
  ToolkitObject* window = xp_win_create_def(def, taskWindow(), true, test::recordEvent, 0);
  QMenuBar* bar = window->window->menuBar();
  ASSERT_NE(bar, nullptr);
  ASSERT_FALSE(bar->actions().isEmpty());
  // The first entry of the bar is a menu, and its first item is the one triggered, as if the user
  // had picked it.
  QAction* exit = bar->actions().front()->menu()->actions().front();
  EXPECT_EQ(exit->text(), "E&xit");
  exit->trigger();
  std::vector<ToolkitEvent> commands = eventsOf(ToolkitEventKind::menuCommand);
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].tag, 501);
  // The definition's rectangle runs from 10 to 110 and from 40 to 90, so the client area must
  // measure 100 by 50 with the menu bar added outside it.
  Rect client = xp_vobj_get_client_rect(window);
  EXPECT_EQ(client.width(), 100);
  EXPECT_EQ(client.height(), 50) << "the menu bar is outside the client area";
  xp_vobj_destroy(window);
}

// The two activation events are sent by hand, so the result does not depend on a window manager;
// gaining must arrive as active 1 and losing as active 0, in that order.
TEST(WindowEvents, ActivationDeliversFocusGainedAndLost) {
  RecordingWindow window;
  test::recordedEvents().clear();
  QEvent activate(QEvent::WindowActivate);
  QCoreApplication::sendEvent(window.object()->window, &activate);
  QEvent deactivate(QEvent::WindowDeactivate);
  QCoreApplication::sendEvent(window.object()->window, &deactivate);
  std::vector<ToolkitEvent> focus = eventsOf(ToolkitEventKind::focus);
  ASSERT_EQ(focus.size(), 2u);
  EXPECT_EQ(focus[0].active, 1);
  EXPECT_EQ(focus[1].active, 0);
}

// A window that loses the activation keeps the control that had the focus, to give it back when it
// is active again, also when it hears of the loss only after the next window was activated and
// took the focus for a child of its own, as on X.
TEST(WindowEvents, ALateLossOfTheActivationSavesTheWindowsOwnFocus) {
  RecordingWindow window;
  test::createControl(window.object(), ObjectKind::editField, 1, "", 0, Rect{10, 10, 90, 30});
  ToolkitObject* button =
      test::createControl(window.object(), ObjectKind::pushButton, 2, "Go", 0, Rect{10, 40, 90, 70});
  window.object()->window->activateWindow();
  test::drainMessages();
  // The focus goes to the second control on purpose: a result that merely named the window's first
  // control, the edit field, would fail the last check.
  controlWidget(button)->setFocus(Qt::OtherFocusReason);
  RecordingWindow other;
  ToolkitObject* text =
      test::createControl(other.object(), ObjectKind::staticText, 3, "Sure?", 0, Rect{10, 10, 90, 30});
  other.object()->window->activateWindow();
  test::drainMessages();
  controlWidget(text)->setFocus(Qt::ActiveWindowFocusReason);
  // The situation under test: the focus is already inside the other window when the first one is
  // told of its loss.
  ASSERT_EQ(QApplication::focusWidget(), controlWidget(text));
  // With the field emptied, a correct value at the end can come just from the late call below,
  // which must find the button although the application's focus widget is now the other window's
  // text.
  window.object()->savedFocus = nullptr;  // what the activation's own loss saved
  windowActivationChanged(window.object(), false);
  EXPECT_EQ(window.object()->savedFocus, button);
}

}  // namespace
}  // namespace korvel

// The message and list dialogs run modally: the user stands in through the dialog-user seam,
// acting on the dialog from its create event; without a user the dialog is answered at once with
// its default button, as it is without a display.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "objects/dialog_layout.h"
#include "objects/dialog_run.h"
#include "objects/event_delivery.h"
#include "support/controls_testing.h"
#include "support/toolkit_testing.h"
#include "toolkit/control_host.h"
#include "toolkit/dialogs.h"
#include "toolkit/list_controls.h"
#include "toolkit/window_operations.h"

namespace korvel {
namespace test::dialogboxes {

using Acts = void (*)(ToolkitObject* dialog);

// What the user does, and what the dialog looked like when the user came.
struct User {
  // With null here the user only looks, and the dialog is then answered with its default button.
  Acts acts = nullptr;
  bool timerRunning = false;
  std::vector<int32_t> listSelected;
};

// The acts are plain function pointers and cannot capture anything, so the test and the dialog's
// callback share what they know through this one object. SetUp resets it before each test.
inline User& user() {
  static User u;
  return u;
}

// The state of the dialog is noted before the acts run, since those may change or end it. List
// positions count from 0 and are stored from 1, to match the numbers in the selections. A message
// dialog has no list box, so the lookup gives null and that part is skipped.
inline void actAsUser(ToolkitObject* dialog) {
  user().timerRunning = timerSlot(TimerSlot::dialog) != -1;
  if (ToolkitObject* list = xp_win_get_ctl(dialog, kListBoxId)) {
    for (int32_t i = 0; i < xp_list_count_all(list); ++i) {
      if (xp_list_is_sel(list, i)) user().listSelected.push_back(i + 1);
    }
  }
  if (user().acts) user().acts(dialog);
}

inline DialogSurroundings surroundings() {
  DialogSurroundings s;
  s.metrics = DialogMetrics{20, 25, 20, 24, 2, 72, 16, 8};
  s.currentWindow = Rect{100, 100, 700, 500};
  s.screenWidth = 1920;
  return s;
}

// Buttons have the control ids 1 and 2, and with one message line the edit fields get 5 and 6,
// which the acts use to find them. The default is button 2, Cancel.
inline DialogLayoutRequest question() {
  DialogLayoutRequest r;
  r.messageLines = {"Who are you?"};
  r.buttonLabels = {"Ok", "Cancel"};
  r.editLabels = {"Name", "Town"};
  r.editTexts = {"Ann", "Leeds"};
  r.defaultButton = 2;
  return r;
}

class DialogBoxRun : public ::testing::Test {
 protected:
  void SetUp() override {
    user() = User{};
    setDialogUser(actAsUser);
  }
  // The user is removed and waiting messages are handled here, so that neither reaches a later
  // test.
  void TearDown() override {
    setDialogUser(nullptr);
    test::drainMessages();
  }
  // The layout only describes the controls, so the texts and the default button are also given to
  // the state, which carries the results back. focusedEdit counts from 1.
  DialogRunState runQuestion(Acts acts, int32_t focusedEdit = 0, int32_t timeout = 0) {
    user().acts = acts;
    DialogLayoutRequest r = question();
    DialogRunState state;
    state.editTexts = r.editTexts;
    state.defaultButton = r.defaultButton;
    state.focusedEdit = focusedEdit;
    state.timeoutSeconds = timeout;
    runDialog(layoutMessageDialog(r, surroundings()), state);
    return state;
  }
  // `selections` holds item numbers from 1, while `initial` is an index from 0, with -1 for none.
  DialogRunState runList(Acts acts, bool multiple, std::vector<int32_t> selections, int32_t initial = -1) {
    user().acts = acts;
    DialogLayoutRequest r = question();
    r.multiple = multiple;
    DialogRunState state;
    state.listItems = {"red", "green", "blue"};
    state.multiple = multiple;
    state.selections = std::move(selections);
    state.initialSelection = initial;
    state.defaultButton = 1;
    runDialog(layoutListDialog(r, surroundings()), state);
    return state;
  }
};

// Only the second field is typed into, so "Ann" must come back unchanged beside "York".
TEST_F(DialogBoxRun, AButtonEndsTheDialogWithItsNumberAndTheTypedTexts) {
  DialogRunState state = runQuestion([](ToolkitObject* dialog) {
    widgetOf<QLineEdit>(xp_win_get_ctl(dialog, 6))->setText("York");
    widgetOf<QPushButton>(xp_win_get_ctl(dialog, 1))->click();
  });
  EXPECT_EQ(state.result, 1);
  EXPECT_EQ(state.editTexts, (std::vector<std::string>{"Ann", "York"}));
}

// The key goes to an edit field and not to a button, yet it gives the result of the default
// button, 2.
TEST_F(DialogBoxRun, EnterChoosesTheDefaultButton) {
  DialogRunState state = runQuestion(
      [](ToolkitObject* dialog) { pressKey(controlWidget(xp_win_get_ctl(dialog, 5)), Qt::Key_Return, "\r"); });
  EXPECT_EQ(state.result, 2);
}

// The run starts in edit 1, control 5. Giving the focus to control 6 makes the recorded field 2,
// and ending the dialog with 0 reports no button.
TEST_F(DialogBoxRun, TheFocusedFieldIsRecordedAsItChanges) {
  DialogRunState state = runQuestion(
      [](ToolkitObject* dialog) {
        EXPECT_EQ(widgetOf<QLineEdit>(xp_win_get_ctl(dialog, 5))->selectedText(), "Ann")
            << "the field to focus first has its whole text selected";
        controlBridge(xp_win_get_ctl(dialog, 6))->focusCommand(true);
        xp_dlg_end(dialog, 0);
      },
      1);
  EXPECT_EQ(state.focusedEdit, 2);
  EXPECT_EQ(state.result, 0);
}

// The tick is delivered by hand with the id of the running timer, so the test need not wait the
// five seconds.
TEST_F(DialogBoxRun, TheTimeoutEndsTheDialogWithNoButton) {
  DialogRunState state = runQuestion(
      [](ToolkitObject* dialog) {
        ToolkitEvent tick;
        tick.type = ToolkitEventKind::timer;
        tick.timerId = timerSlot(TimerSlot::dialog);
        deliverEvent(dialog, tick);
      },
      0, 5);
  EXPECT_TRUE(user().timerRunning);
  EXPECT_EQ(state.result, 0);
  EXPECT_EQ(timerSlot(TimerSlot::dialog), -1) << "the timer goes with the dialog";
}

// The line on stderr holds the empty title, the message, each label with its text in brackets and
// the label of the chosen button.
TEST_F(DialogBoxRun, WithoutAUserTheDefaultButtonAnswersAtOnceKeepingTheTexts) {
  testing::internal::CaptureStderr();
  DialogRunState state = runQuestion(nullptr, 0, 5);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "dialog \"\": Who are you? Name [Ann] Town [Leeds] -> Cancel\n");
  EXPECT_EQ(state.result, 2);
  EXPECT_EQ(state.editTexts, (std::vector<std::string>{"Ann", "Leeds"}));
  EXPECT_EQ(timerSlot(TimerSlot::dialog), -1);
}

// The act turns on index 1, the second item, so 2 joins the selections 1 and 3 the list opened
// with.
TEST_F(DialogBoxRun, ListOpensWithTheSelectionsAndRecordsTheChosenItems) {
  DialogRunState state = runList(
      [](ToolkitObject* dialog) {
        xp_list_set_sel(xp_win_get_ctl(dialog, kListBoxId), 1, true);
        widgetOf<QPushButton>(xp_win_get_ctl(dialog, 2))->click();
      },
      true, {1, 3});
  EXPECT_EQ(user().listSelected, (std::vector<int32_t>{1, 3}));
  EXPECT_EQ(state.result, 2);
  EXPECT_EQ(state.selectedNumbers, (std::vector<int32_t>{1, 2, 3}));
}

// Index 0 is noted by the user as item 1. After the double click the result is 0, as for a
// timeout, so the choice shows only in selectedIndex, which counts from 0.
TEST_F(DialogBoxRun, ADoubleClickOnAnItemEndsTheListWithNoButton) {
  DialogRunState state = runList(
      [](ToolkitObject* dialog) {
        ToolkitObject* list = xp_win_get_ctl(dialog, kListBoxId);
        xp_list_set_sel(list, 2, true);
        auto* widget = widgetOf<QListWidget>(list);
        emit widget->itemDoubleClicked(widget->item(2));
      },
      false, {}, 0);
  EXPECT_EQ(user().listSelected, (std::vector<int32_t>{1}));
  EXPECT_EQ(state.result, 0);
  EXPECT_EQ(state.selectedIndex, 2);
}

TEST_F(DialogBoxRun, SelectionsOutsideTheListAreLeftOut) {
  DialogRunState state = runList(nullptr, true, {0, 4, -7, 2});
  EXPECT_EQ(user().listSelected, (std::vector<int32_t>{2}));
  EXPECT_EQ(state.selectedNumbers, (std::vector<int32_t>{2}));
  // The user's notes are not reset between two runs of one test, so listSelected had to be checked
  // before this second run.
  state = runList(nullptr, false, {}, 9);
  EXPECT_EQ(state.selectedIndex, -1);
}

}  // namespace test::dialogboxes
}  // namespace korvel

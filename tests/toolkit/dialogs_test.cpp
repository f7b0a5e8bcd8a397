// Dialogs from item definitions: their items, the events their handler receives, how they end,
// and the modal run without a display.
#include "toolkit/dialogs.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#include "support/controls_testing.h"
#include "support/error_capture.h"
#include "toolkit/font.h"
#include "toolkit/font_dialog.h"
#include "toolkit/font_qt.h"
#include "toolkit/timers.h"

namespace korvel {
namespace {

using test::ErrorCapture;
using test::RecordingWindow;

// One delivered event, stored by value because the tests read it after the handler has returned
// and often after the dialog is gone. The object pointer may be stale by then, so it is only
// compared or passed to isLiveObject.
struct Seen {
  ToolkitObject* object;
  ToolkitEvent event;
  size_t itemsAtTheTime;
};

// The handler is a plain function without a place for test data, so the record lives in a static
// shared by the tests of this file. A test that reads it has to clear it first, or it sees the
// events of an earlier one.
std::vector<Seen>& seen() {
  static std::vector<Seen> events;
  return events;
}

// What the dialog's handler is told beyond the window events of its frame (size, repaint, focus).
int32_t recordDialog(ToolkitObject* object, const ToolkitEvent& event) {
  if (event.type == ToolkitEventKind::size || event.type == ToolkitEventKind::update ||
      event.type == ToolkitEventKind::focus) {
    return 0;
  }
  // The children are counted while the event is being handled, since later the number could have
  // changed. They are read only from a live object; for one that is no longer live, 0 is stored.
  seen().push_back({object, event, isLiveObject(object) ? object->children.size() : 0});
  return 0;
}

std::vector<ToolkitEventKind> kindsSeen() {
  std::vector<ToolkitEventKind> kinds;
  for (const Seen& s : seen()) kinds.push_back(s.event.type);
  return kinds;
}

// The rectangle is given as left, top, right and bottom. For the dialog's own entry it gives the
// place of the dialog, for the others the place inside it.
WindowDef item(ObjectKind type, Rect rect, const char* title, uint32_t flags, int32_t id) {
  WindowDef def;
  def.type = type;
  def.rect = rect;
  def.title = title;
  def.flags = flags;
  def.controlId = id;
  return def;
}

// A dialog with a text, an edit field, a default button 1 and a button 2.
std::vector<WindowDef> definition(ObjectKind kind, uint32_t flags = 0) {
  // The first entry describes the dialog, and the passed flags go to it alone. The empty WindowDef
  // at the end marks where the items stop, because xp_dlg_create_def gets a pointer without a
  // count. Tests change the Ok button through def[3], so the order of the entries matters.
  return {item(kind, Rect{100, 100, 400, 250}, "Question", flags, 0),
          item(ObjectKind::staticText, Rect{10, 10, 290, 30}, "Your name?", 0, 10),
          item(ObjectKind::editField, Rect{10, 40, 290, 64}, "Ann", 0, 5),
          item(ObjectKind::pushButton, Rect{10, 100, 90, 125}, "Ok", kDefaultButton | kControlCentred, 1),
          item(ObjectKind::pushButton, Rect{100, 100, 180, 125}, "Cancel", kControlCentred, 2),
          WindowDef{}};
}

TEST(ModelessDialog, ItemsExistBeforeTheCreateEventAndReportToTheHandler) {
  seen().clear();
  std::vector<WindowDef> def = definition(ObjectKind::modelessDialog);
  DialogOutcome outcome = xp_dlg_create_def(def.data(), recordDialog, 0);
  ToolkitObject* dialog = outcome.dialog;
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(xp_vobj_get_type(dialog), 11);
  // Creation delivers a single recorded event, and at that moment the four items already exist. A
  // handler can therefore look up and fill its controls while it handles the create event.
  ASSERT_EQ(seen().size(), 1u);
  EXPECT_EQ(seen()[0].event.type, ToolkitEventKind::create);
  EXPECT_EQ(seen()[0].itemsAtTheTime, 4u);
  EXPECT_TRUE(dialog->window->isVisible());
  EXPECT_EQ(dialog->window->windowTitle(), "Question");
  // The rectangle runs from 100 to 400 and from 100 to 250, so the client area is 300 by 150. The
  // size belongs to the inside of the dialog, without its frame.
  EXPECT_EQ(dialog->window->client()->size(), QSize(300, 150));
  ToolkitObject* edit = xp_win_get_ctl(dialog, 5);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(xp_vobj_get_title(edit, 100), "Ann");
  EXPECT_EQ(controlWidget(edit)->geometry(), QRect(10, 40, 280, 24)) << "items are placed in pixels";
  test::widgetOf<QPushButton>(xp_win_get_ctl(dialog, 2))->click();
  ASSERT_EQ(seen().size(), 2u);
  EXPECT_EQ(seen()[1].object, dialog);
  EXPECT_EQ(seen()[1].event.type, ToolkitEventKind::control);
  EXPECT_EQ(seen()[1].event.controlId, 2);
  // Ending a modeless dialog destroys it straight away. The destroy event is the last one the
  // handler gets, and the items go with their dialog, which is why the edit field's pointer is
  // stale as well.
  xp_dlg_end(dialog, 1);
  EXPECT_EQ(kindsSeen().back(), ToolkitEventKind::destroy);
  EXPECT_FALSE(isLiveObject(dialog));
  EXPECT_FALSE(isLiveObject(edit));
  test::drainMessages();
}

TEST(ModelessDialog, EnterPressesTheDefaultButtonOrTheButtonItIsTypedOn) {
  seen().clear();
  std::vector<WindowDef> def = definition(ObjectKind::modelessDialog);
  ToolkitObject* dialog = xp_dlg_create_def(def.data(), recordDialog, 0).dialog;
  // The create event is dropped, so the five entries checked below line up with the five keys
  // pressed.
  seen().clear();
  test::pressKey(controlWidget(xp_win_get_ctl(dialog, 5)), Qt::Key_Return, "\r");
  test::pressKey(controlWidget(xp_win_get_ctl(dialog, 2)), Qt::Key_Return, "\r");
  test::pressKey(controlWidget(xp_win_get_ctl(dialog, 5)), Qt::Key_Tab, "\t");
  // The activated dialog gives the focus to its first item, the text.
  test::pressKey(controlWidget(xp_win_get_ctl(dialog, 10)), Qt::Key_Return, "\r");
  // An edit field or list keeps F5 to itself, but the static text hands it on, and the dialog
  // receives it as key 335. Enter is different: on none of the three items does it arrive as a
  // character, because it is turned into a button press.
  test::pressKey(controlWidget(xp_win_get_ctl(dialog, 10)), Qt::Key_F5);
  ASSERT_EQ(seen().size(), 5u);
  EXPECT_EQ(seen()[0].event.type, ToolkitEventKind::control);
  EXPECT_EQ(seen()[0].event.controlId, 1) << "Enter in the field chooses the default button";
  EXPECT_EQ(seen()[1].event.controlId, 2) << "Enter on a button chooses that button";
  EXPECT_EQ(seen()[2].event.type, ToolkitEventKind::character);
  EXPECT_EQ(seen()[2].event.key, 9);
  EXPECT_EQ(seen()[3].event.type, ToolkitEventKind::control);
  EXPECT_EQ(seen()[3].event.controlId, 1) << "Enter on the text chooses the default button";
  EXPECT_EQ(seen()[4].event.type, ToolkitEventKind::character);
  EXPECT_EQ(seen()[4].event.key, 335) << "other keys on the text go on to the dialog";
  xp_vobj_destroy(dialog);
  test::drainMessages();
}

TEST(ModelessDialog, InvisibleFlagAndTimers) {
  seen().clear();
  std::vector<WindowDef> def = definition(ObjectKind::modelessDialog, kCreatedInvisible);
  ToolkitObject* dialog = xp_dlg_create_def(def.data(), recordDialog, 0).dialog;
  EXPECT_FALSE(dialog->window->isVisible());
  int32_t timer = xp_timer_create(dialog, 1000);
  EXPECT_GT(timer, 0) << "a dialog takes timers, for its timeout";
  xp_timer_kill(timer);
  // The general call for destroying an object works on a dialog too, and the handler still gets
  // its destroy event last, as it does with xp_dlg_end.
  xp_vobj_destroy(dialog);
  EXPECT_EQ(kindsSeen().back(), ToolkitEventKind::destroy);
  test::drainMessages();
}

// Nobody can answer: the dialog is written as one line and Enter is pressed for the person. A
// handler that ends the dialog on the press gives that result; one that does not, or a dialog
// without a default button, ends with 0.
TEST(ModalDialog, WithoutADisplayItIsWrittenAsOneLineAndItsDefaultButtonIsPressed) {
  seen().clear();
  std::vector<WindowDef> def = definition(ObjectKind::modalDialog);
  testing::internal::CaptureStderr();
  // The call comes back only when the modal dialog is over, so there is no dialog to return and
  // the pointer is null. recordDialog doesn't end the dialog on the press of button 1, so the
  // result stays negative although Ok was chosen.
  DialogOutcome outcome = xp_dlg_create_def(def.data(), recordDialog, 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "dialog \"Question\": Your name? [Ann] -> Ok\n");
  EXPECT_EQ(outcome.dialog, nullptr);
  EXPECT_FALSE(outcome.positive);
  EXPECT_EQ(kindsSeen(), (std::vector<ToolkitEventKind>{ToolkitEventKind::create, ToolkitEventKind::control,
                                                        ToolkitEventKind::destroy}));
  EXPECT_EQ(seen()[1].event.controlId, 1);
  EXPECT_FALSE(isLiveObject(seen()[0].object));

  // This handler passes the pressed button's number on as the result. The default button has
  // number 1, so the outcome becomes positive.
  auto endsOnAButton = [](ToolkitObject* dialog, const ToolkitEvent& e) -> int32_t {
    if (e.type == ToolkitEventKind::control) xp_dlg_end(dialog, e.controlId);
    return 0;
  };
  def[3].title = "~Yes";
  testing::internal::CaptureStderr();
  EXPECT_TRUE(xp_dlg_create_def(def.data(), endsOnAButton, 0).positive);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "dialog \"Question\": Your name? [Ann] -> Yes\n")
      << "the mnemonic mark is not shown";

  seen().clear();
  // Without kDefaultButton no button is pressed: the line ends in "closed", and the control event
  // is missing between create and destroy.
  def[3].flags = kControlCentred;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(xp_dlg_create_def(def.data(), recordDialog, 0).positive);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "dialog \"Question\": Your name? [Ann] -> closed\n");
  EXPECT_EQ(kindsSeen(), (std::vector<ToolkitEventKind>{ToolkitEventKind::create, ToolkitEventKind::destroy}));
  test::drainMessages();
}

TEST(ModalDialog, AHandlerThatEndsItGivesTheResult) {
  struct Case {
    int32_t result;
    bool positive;
  };
  // The outcome is positive only for results above zero: 1 and 3 count as positive, 0 and -1 do
  // not.
  for (Case c : {Case{1, true}, Case{3, true}, Case{0, false}, Case{-1, false}}) {
    // A static is initialised once, not on each pass, so the assignment on the next line is needed
    // to give every case its own value. The handler captures nothing and can read the number only
    // because it is static.
    static int32_t result = 0;
    result = c.result;
    auto handler = [](ToolkitObject* dialog, const ToolkitEvent& e) -> int32_t {
      // The dialog is ended while its create event is still being handled, before a default button
      // could be pressed. The creating call has to keep this early result and return it.
      if (e.type == ToolkitEventKind::create) xp_dlg_end(dialog, result);
      return 0;
    };
    std::vector<WindowDef> def = definition(ObjectKind::modalDialog);
    EXPECT_EQ(xp_dlg_create_def(def.data(), handler, 0).positive, c.positive) << c.result;
  }
  test::drainMessages();
}

TEST(DialogMisuse, MissingOrWrongDefinitionsAndEndingNonDialogs) {
  RecordingWindow window;
  ErrorCapture errors;
  EXPECT_EQ(xp_dlg_create_def(nullptr, recordDialog, 0).dialog, nullptr);
  std::vector<WindowDef> notADialog = definition(ObjectKind::documentWindow);
  EXPECT_EQ(xp_dlg_create_def(notADialog.data(), recordDialog, 0).dialog, nullptr);
  xp_dlg_end(window.object(), 1);
  // A missing definition, a definition whose first entry is no dialog, and an ordinary window
  // passed to xp_dlg_end each have their own code. The refused window must survive the attempt.
  EXPECT_EQ(errors.codes(), (std::vector<uint32_t>{0x20000005, 0x20000007, 0x20000001}));
  EXPECT_TRUE(isLiveObject(window.object()));
}

TEST(FontDialog, WithoutADisplayItDeclinesAndLeavesTheFont) {
  ToolkitFont* font = xp_font_create();
  xp_font_set_family(font, "Arial");
  xp_font_set_size(font, 12);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(xp_dm_post_font_sel(taskWindow(), font));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "font dialog \"Font\": Arial 12 -> cancelled\n");
  EXPECT_EQ(font->family, "Arial");
  EXPECT_EQ(font->size, 12);
  ErrorCapture errors;
  EXPECT_FALSE(xp_dm_post_font_sel(taskWindow(), nullptr));
  // The address of an int that was never a toolkit object. The call must turn it down by comparing
  // the pointer with the known objects, since reading fields through it would read foreign memory.
  int local = 0;
  EXPECT_FALSE(xp_dm_post_font_sel(reinterpret_cast<ToolkitObject*>(&local), font));
  EXPECT_EQ(errors.codes(), (std::vector<uint32_t>{0x20000005, 0x20000001}));
  xp_font_destroy(font);
}

TEST(FontDialog, AChosenFontReplacesFamilySizeAndStyle) {
  ToolkitFont font;
  // The flag is set beforehand so that finding it false afterwards shows that takeQtFont resets
  // it. On a font that starts unmapped the check would prove nothing.
  font.mapped = true;
  QFont chosen("Liberation Serif");
  chosen.setPointSize(14);
  chosen.setBold(true);
  chosen.setStrikeOut(true);
  takeQtFont(font, chosen);
  EXPECT_EQ(font.family, "Liberation Serif");
  EXPECT_EQ(font.size, 14);
  // The style is compared as a whole, so the bold and strikeout bits must be set and no other,
  // such as italic, may slip in.
  EXPECT_EQ(font.style, kFontBold | kFontStrikeout);
  EXPECT_FALSE(font.mapped);
  QFont back = qtFontOf(font);
  EXPECT_EQ(back.pointSize(), 14);
  EXPECT_TRUE(back.bold());
  EXPECT_FALSE(back.italic());
}

}  // namespace
}  // namespace korvel

// Menu items as objects: CREATE of menu bar items and sub-items, their attributes, FREE, and the
// window's menu in the toolkit after SHOW, with the MENU events its commands give.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "graphics/event_queue.h"
#include "objects/event_delivery.h"
#include "objects/menu_attributes.h"
#include "objects/menu_methods.h"
#include "objects/menu_table.h"
#include "objects/object_errors.h"
#include "runtime/runtime.h"
#include "support/error_capture.h"
#include "support/window_objects_testing.h"
#include "toolkit/window_widget.h"

namespace korvel::test::menus {
namespace {

using korvel::testing::raisedBy;
using windows::getNumbers;
using windows::getTexts;
using windows::method;
using windows::runCall;
using windows::setNumbers;

// Runs a CREATE and returns the id it gave. The values go behind the three leading numbers, so
// createItem(type, 1, {"mkey"}, {70}) sends 3, type, 1, 70, and the attribute mkey takes the 70.
// Texts travel in their own list.
int32_t createItem(int32_t type, int32_t parent, std::vector<std::string> names = {}, std::vector<double> values = {},
                   std::vector<std::string> texts = {}) {
  std::vector<double> numbers{3, static_cast<double>(type), static_cast<double>(parent)};
  numbers.insert(numbers.end(), values.begin(), values.end());
  return runCall({kMethodCreate, 0, std::move(names), std::move(numbers), std::move(texts)}).newId;
}

// The order is fixed as enabled, checked, checkable, separator, so {1, 0, 1, 0} reads as enabled
// and checkable, and index 2 is checkable.
std::vector<double> flagsOf(int32_t id) { return getNumbers(id, {"enabled", "checked", "checkable", "separator"}); }

// Null as long as the window has no toolkit window, so the tests assert the result before they use
// it.
QMenuBar* barOf(int32_t window) {
  ToolkitObject* object = windowRecord(window).toolkitWindow;
  return object ? object->window->menuBar() : nullptr;
}

// Keeps the order of the actions, so one comparison checks titles and places together. The text is
// the raw one, with the & that marks a menu key.
std::vector<QString> titlesOf(const QList<QAction*>& actions) {
  std::vector<QString> titles;
  for (QAction* a : actions) titles.push_back(a->text());
  return titles;
}

// The fixture behind the menu tests. GoogleTest calls only the most derived SetUp, so the base one
// has to be called here by hand, and the menus are wired after it. Each test starts with no menu
// items, which is why the ids can be written as 10001 and up.
class MenuItems : public windows::WindowObjects {
 protected:
  void SetUp() override {
    WindowObjects::SetUp();
    wireMenus();
  }
  // A window with a toolkit window (hidden) that takes menus.
  int32_t shownWindow() {
    const int32_t id = windows::createWindow();
    // SHOW is what gives the window its toolkit window. Items created later still need a SHOW of
    // their own to get into the menu.
    method(kMethodShow, id);
    return id;
  }
};

TEST_F(MenuItems, NewItemsTakeTheirIdsFlagsAndPlaces) {
  const int32_t window = windows::createWindow();
  const int32_t file = createItem(kMenuBarItemType, window);
  const int32_t open = createItem(kSubItemType, file);
  EXPECT_EQ(file, 10001);
  EXPECT_EQ(open, 10002);
  // The window's record keeps the id of its first bar item as well, besides the list in
  // windowMenu.
  EXPECT_EQ(windowRecord(window).menuWords[kFirstMenuItemWord], file);
  EXPECT_EQ(flagsOf(file), (std::vector<double>{1, 0, 0, 0})) << "a menu bar item is enabled, not checkable";
  EXPECT_EQ(flagsOf(open), (std::vector<double>{1, 0, 1, 0})) << "a sub-item is enabled and checkable";
  // Giving open a child changes open itself: it was checkable a moment ago and isn't any more.
  const int32_t recent = createItem(kSubItemType, open);
  EXPECT_EQ(flagsOf(open)[2], 0) << "an item with children is not checkable";
  EXPECT_EQ(flagsOf(recent)[2], 1);
  EXPECT_EQ(windowMenu(window).barItems, std::vector<int32_t>{file});
  EXPECT_EQ(liveMenuItem(file)->children, std::vector<int32_t>{open});
  EXPECT_EQ(liveMenuItem(recent)->window, window) << "the owner is the root window";
  // No SHOW has run, so the tree exists only as objects.
  EXPECT_FALSE(liveMenuItem(recent)->installed);
}

TEST_F(MenuItems, CreateSetsTheAttributesFromTheFourthNumber) {
  const int32_t window = windows::createWindow();
  // Names take their values in order, each from the list of its kind: text takes "File" from the
  // texts, while mkey and enabled take 70 and 0 from the numbers.
  const int32_t file = createItem(kMenuBarItemType, window, {"text", "mkey", "enabled"}, {70, 0}, {"File"});
  EXPECT_EQ(getTexts(file, {"text"}), std::vector<std::string>{"File"});
  EXPECT_EQ(getNumbers(file, {"mkey", "enabled"}), (std::vector<double>{70, 0}));
  EXPECT_EQ(getTexts(createItem(kSubItemType, file), {"text"}), std::vector<std::string>{""}) << "no text at creation";
}

TEST_F(MenuItems, SetAndGetKeepEachBit) {
  const int32_t bar = createItem(kMenuBarItemType, windows::createWindow());
  const int32_t item = createItem(kSubItemType, bar);
  // 3 is binary 11 and 2 is binary 10, so checked gets 1 and enabled gets 0. Checkable still has
  // the 1 from creation.
  setNumbers(item, {"checked", "enabled"}, {3, 2});
  EXPECT_EQ(flagsOf(item), (std::vector<double>{0, 1, 1, 0})) << "only bit 0 of each value counts";
  // Enabled stays 0 as set before; a separator clears only the two check flags.
  setNumbers(item, {"separator"}, {1});
  EXPECT_EQ(flagsOf(item), (std::vector<double>{0, 0, 0, 1})) << "a separator loses checked and checkable";
  // The names are applied in order, so the item has stopped being a separator by the time
  // checkable and checked are set.
  setNumbers(item, {"separator", "checkable", "checked"}, {0, 1, 1});
  EXPECT_EQ(flagsOf(item), (std::vector<double>{0, 1, 1, 0}));
  setNumbers(bar, {"checked"}, {0});
  EXPECT_EQ(flagsOf(bar)[1], 0) << "unchecking a menu bar item is no error";
}

// One CREATE that has to fail, with the code it must raise.
struct CreateError {
  const char* name;
  // Sent as it is, so that types which don't exist can be tried too.
  int32_t type;
  int32_t parent;  // a window when below 10001; 10001 is the live menu bar item
  ErrorCode code;
};

// Adds the parameter to the existing fixture through WithParamInterface, so each case gets the
// same fresh start as the other menu tests.
class MenuCreateErrors : public MenuItems, public ::testing::WithParamInterface<CreateError> {};

TEST_P(MenuCreateErrors, LeaveTheIdHandedOutAndFree) {
  const CreateError& c = GetParam();
  const int32_t window = windows::createWindow();
  // This item is the live parent that some cases name as 10001, and it makes 10002 the next id to
  // be handed out. A different id here would make the rest of the test meaningless, so the check
  // is fatal.
  ASSERT_EQ(createItem(kMenuBarItemType, window), 10001);
  ObjectCall create;
  create.method = kMethodCreate;
  create.numbers = NumberList({integerNumber(3), integerNumber(c.type), integerNumber(c.parent)});
  int32_t stored = 0;
  // The call is built by hand because createItem returns the id only after a successful run. Here
  // the id has to be caught on the way, before the error ends the call.
  create.storeNewId = [&](int32_t id) { stored = id; };
  EXPECT_EQ(raisedBy([&] { dispatchObjectCall(create); }), c.code) << c.name;
  EXPECT_EQ(stored, 10002) << "the id is written before the checks";
  // The id counts as freed and not as unknown, since it had been handed out before the CREATE
  // failed.
  EXPECT_EQ(raisedBy([&] { getNumbers(10002, {"enabled"}); }), err::kFreedObjectId);
  EXPECT_EQ(createItem(kSubItemType, 10001), 10002) << "and handed out again";
}

// The parents go through the id ranges: window numbers for a bar item, menu item ids for a
// sub-item, and each kind with a parent of the other. GoogleTest allows only letters, digits and
// underscores in a case's name, so the index is used there and the readable text goes into the
// failure message.
INSTANTIATE_TEST_SUITE_P(
    Cases, MenuCreateErrors,
    ::testing::Values(CreateError{"type 2", 2, 1, err::kUnknownMenuItemType},
                      CreateError{"type -1", -1, 1, err::kUnknownMenuItemType},
                      CreateError{"bar item in a free window slot", 0, 5, err::kMenuParentIncorrect},
                      CreateError{"bar item in no window", 0, 150, err::kMenuParentIncorrect},
                      CreateError{"bar item with a negative window", 0, -1, err::kMenuParentIncorrect},
                      CreateError{"bar item under a menu item", 0, 10001, err::kMenuParentIncorrect},
                      CreateError{"sub-item of a window", 1, 1, err::kMenuParentIncorrect},
                      CreateError{"sub-item of an id not handed out", 1, 14999, err::kMenuParentIncorrect},
                      CreateError{"sub-item of a group id", 1, 15001, err::kMenuParentIncorrect}),
    [](const ::testing::TestParamInfo<CreateError>& info) { return "Case" + std::to_string(info.index); });

TEST_F(MenuItems, MethodsCheckTheIdFirstAndKnowOnlyTheirOwn) {
  const int32_t item = createItem(kMenuBarItemType, windows::createWindow());
  struct Case {
    int32_t method, id;
    ErrorCode code;
  };
  // A code of 0 means that nothing was raised, as for COPY and HIDE. item + 1 was not handed out,
  // so it is unknown and not freed. SELECT raises the unknown id error even for a live item, while
  // method 20 on the same item is an unknown method.
  const Case cases[] = {
      {kMethodGet, item + 1, err::kUnknownObjectId},
      {kMethodSet, 14999, err::kUnknownObjectId},
      {kMethodShow, 15000, err::kUnknownObjectId},
      {kMethodSelect, item, err::kUnknownObjectId},
      {20, item, err::kUnknownObjectMethod},
      {kMethodCopy, item, 0},
      {kMethodHide, item, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(raisedBy([&] { method(c.method, c.id); }), c.code) << c.method << " on " << c.id;
  }
  EXPECT_EQ(raisedBy([&] { runCall({kMethodGet, item, {"shortcut"}, {}, {}}); }), err::kUnknownAttribute);
  EXPECT_EQ(raisedBy([&] { runCall({kMethodSet, item, {"text"}, {}, {}}); }), err::kNotEnoughValues);
  // CREATE gets the 3 and a type but no parent, so it runs out of numbers before any item can be
  // placed.
  EXPECT_EQ(raisedBy([&] { runCall({kMethodCreate, 0, {}, {3, 0}, {}}); }), err::kNotEnoughValues);
}

// The ids run 10001 to 10005: first, second, third, child, grandchild. Freeing second takes 10002,
// 10004 and 10005, so the next two items get 10002 and 10004 again, this time below third.
TEST_F(MenuItems, FreeClosesTheGapAndFreesEverythingBelow) {
  const int32_t window = windows::createWindow();
  const int32_t first = createItem(kMenuBarItemType, window);
  const int32_t second = createItem(kMenuBarItemType, window);
  const int32_t third = createItem(kMenuBarItemType, window);
  const int32_t child = createItem(kSubItemType, second);
  const int32_t grandchild = createItem(kSubItemType, child);
  method(kMethodFree, second);
  EXPECT_EQ(windowMenu(window).barItems, (std::vector<int32_t>{first, third}));
  for (int32_t id : {second, child, grandchild}) {
    EXPECT_EQ(raisedBy([&] { method(kMethodGet, id); }), err::kFreedObjectId) << id;
  }
  EXPECT_EQ(createItem(kSubItemType, third), second) << "the lowest freed id comes first";
  EXPECT_EQ(createItem(kSubItemType, third), child);
  EXPECT_EQ(liveMenuItem(third)->children, (std::vector<int32_t>{second, child}));
  // The same id is now a sub-item, so this time the gap closes in its parent's children and not in
  // the window's bar.
  method(kMethodFree, second);
  EXPECT_EQ(liveMenuItem(third)->children, std::vector<int32_t>{child});
}

TEST_F(MenuItems, ShowInstallsTheWholeTreeOnceTheWindowExists) {
  const int32_t window = windows::createWindow();
  // The key 'f' matches the F of "File" despite the case, and puts the & in front of it. Help has
  // no key, so its title stays plain.
  const int32_t file = createItem(kMenuBarItemType, window, {"text", "mkey"}, {'f'}, {"File"});
  const int32_t open = createItem(kSubItemType, file, {"text"}, {}, {"Open"});
  createItem(kSubItemType, file, {"separator"}, {1});
  const int32_t help = createItem(kMenuBarItemType, window, {"text", "enabled"}, {0}, {"Help"});
  // SHOW of an item whose window isn't shown yet raises nothing and installs nothing; the tree
  // waits for the window's own SHOW.
  method(kMethodShow, open);
  EXPECT_FALSE(liveMenuItem(open)->installed) << "no toolkit window yet";
  EXPECT_EQ(windowRecord(window).menuWords[kMenuInstalledWord], 0);

  method(kMethodShow, window);
  EXPECT_EQ(windowRecord(window).menuWords[kMenuInstalledWord], 1) << "the window took its tree";
  EXPECT_TRUE(liveMenuItem(open)->installed);
  QMenuBar* bar = barOf(window);
  ASSERT_NE(bar, nullptr);
  // Fatal, since both actions are indexed below.
  ASSERT_EQ(titlesOf(bar->actions()), (std::vector<QString>{"&File", "Help"}));
  EXPECT_FALSE(bar->actions()[1]->isEnabled());
  QMenu* fileMenu = bar->actions()[0]->menu();
  ASSERT_NE(fileMenu, nullptr);
  ASSERT_EQ(fileMenu->actions().size(), 2);
  EXPECT_TRUE(fileMenu->actions()[1]->isSeparator());

  // Structure changes wait for the next SHOW.
  const int32_t edit = createItem(kMenuBarItemType, window, {"text"}, {}, {"Edit"});
  // The bar still has its two actions: unlike a new text or flag, a new item doesn't reach the
  // installed menu by itself.
  EXPECT_EQ(bar->actions().size(), 2);
  EXPECT_FALSE(liveMenuItem(edit)->installed);
  // The SHOW names help, yet edit is installed too: any item's SHOW brings the window's whole tree
  // up to date.
  method(kMethodShow, help);
  // The bar is asked for again here, so the check doesn't rely on the pointer from before the
  // SHOW.
  EXPECT_EQ(titlesOf(barOf(window)->actions()), (std::vector<QString>{"&File", "Help", "Edit"}));
  EXPECT_TRUE(liveMenuItem(edit)->installed);
}

TEST_F(MenuItems, TextEnabledAndCheckedReachAnInstalledMenuAtOnce) {
  const int32_t window = windows::createWindow();
  const int32_t file = createItem(kMenuBarItemType, window, {"text"}, {}, {"File"});
  const int32_t wrap = createItem(kSubItemType, file, {"text"}, {}, {"Wrap"});
  method(kMethodShow, window);
  ASSERT_NE(barOf(window), nullptr);
  // Collects the errors raised from here on, for the check at the end that none of the SETs caused
  // one.
  ErrorCapture errors;
  // Held across the SETs below, so they must change this very action. Code that rebuilt the menu
  // for each SET would leave the pointer dangling.
  QAction* action = barOf(window)->actions()[0]->menu()->actions()[0];
  setNumbers(wrap, {"checked"}, {1});
  EXPECT_TRUE(action->isChecked());
  setNumbers(wrap, {"enabled"}, {0});
  EXPECT_FALSE(action->isEnabled());
  runCall({kMethodSet, wrap, {"text"}, {}, {"Wrap lines"}});
  EXPECT_EQ(action->text(), "Wrap lines");
  setNumbers(file, {"enabled"}, {0});
  EXPECT_FALSE(barOf(window)->actions()[0]->isEnabled());
  EXPECT_TRUE(errors.codes().empty());
}

TEST_F(MenuItems, ChoosingAnItemDeliversMenuWithItsId) {
  const int32_t window = shownWindow();
  const int32_t file = createItem(kMenuBarItemType, window, {"text"}, {}, {"File"});
  createItem(kSubItemType, file, {"text"}, {}, {"New"});
  const int32_t open = createItem(kSubItemType, file, {"text"}, {}, {"Open"});
  method(kMethodShow, file);
  ASSERT_NE(barOf(window), nullptr);
  // Showing the window and the menu may have queued events; without this the first event taken
  // might not be the one from the menu.
  clearEventQueue();
  // Index 1 is Open, since New was created first. Choosing the second item shows that the event
  // carries the id of the chosen item and not simply the first.
  barOf(window)->actions()[0]->menu()->actions()[1]->trigger();
  drainMessages();
  const DeliveredEvent got = takeNextEvent(false);
  EXPECT_EQ(got.name, "MENU");
  EXPECT_EQ(got.window, window);
  // The item's id arrives in the event's y.
  EXPECT_EQ(got.y, open);
  // Leaves nothing queued for the next test.
  clearEventQueue();
}

TEST_F(MenuItems, AReleasedWindowTakesItsMenuItemsAlong) {
  // Releasing has to work both for a tree that is only objects and for one installed in a toolkit
  // window.
  for (bool shown : {false, true}) {
    const int32_t window = windows::createWindow();
    const int32_t file = createItem(kMenuBarItemType, window);
    const int32_t open = createItem(kSubItemType, file);
    const int32_t help = createItem(kMenuBarItemType, window);
    if (shown) method(kMethodShow, window);
    method(kMethodFree, window);
    for (int32_t id : {file, open, help}) EXPECT_EQ(liveMenuItem(id), nullptr) << id << " shown " << shown;
    const int32_t again = windows::createWindow();
    // The new window must get the same slot; only then can the next check find menu items left
    // over from the old one.
    ASSERT_EQ(again, window);
    EXPECT_TRUE(windowMenu(again).barItems.empty()) << "the slot's next window starts without a menu";
    // Frees the slot again, so that the second round starts like the first.
    method(kMethodFree, again);
  }
}

// Every CREATE names a live parent, so no tree leads back into itself; a deep one is refused by
// the toolkit without harm and frees as a whole.
TEST_F(MenuItems, ADeepTreeIsRefusedByTheToolkitAndFreedWhole) {
  const int32_t window = shownWindow();
  const int32_t root = createItem(kMenuBarItemType, window);
  int32_t parent = root;
  // Each round hangs the new item below the last, which makes a chain of 201 items with root.
  // parent ends up as the deepest one.
  for (int i = 0; i < 200; ++i) parent = createItem(kSubItemType, parent);
  {
    ErrorCapture errors;
    method(kMethodShow, parent);
    // The refusal is told once for the whole tree and not once for each level.
    EXPECT_EQ(errors.codes(), std::vector<uint32_t>{0x20000007});
  }
  method(kMethodFree, root);
  // The deepest item is the one farthest from the freed root, so its end shows that the release
  // went all the way down.
  EXPECT_EQ(liveMenuItem(parent), nullptr);
  EXPECT_TRUE(windowMenu(window).barItems.empty());
}

}  // namespace
}  // namespace korvel::test::menus

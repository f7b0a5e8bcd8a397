// Menu bars built from item trees, the commands they deliver and the tag operations.
#include "toolkit/menus.h"

#include <gtest/gtest.h>

#include <QMenu>
#include <QMenuBar>

#include "support/error_capture.h"
#include "support/toolkit_testing.h"

namespace korvel {
namespace {

using test::ErrorCapture;
using test::eventsOf;
using test::RecordingWindow;

// These tests hand arrays of item definitions to xp_menu_set_tree and then look at the Qt menu bar
// that results. Qt actions are read by position, while the toolkit's own calls name items by tag,
// so each test relies on the order of its array. Chosen items come back as recorded events, and
// refused calls come back as codes in an ErrorCapture. An array ends at an entry whose fields are
// all zero, which gives no action of its own.
constexpr uint32_t kOn = kMenuEnabled;

// The tests index the resulting actions 0 to 3 in this order, so a new entry in the middle shifts
// their expectations. "Print" has no flags at all, which is what makes it start greyed.
const MenuItemDef kFileItems[] = {
    {11, "Open", 'p', kOn, nullptr},
    {12, nullptr, 0, kMenuSeparator, nullptr},
    {13, "Wrap", 0, kOn | kMenuCheckable | kMenuChecked, nullptr},
    {14, "Print", 0, 0, nullptr},
    {0, nullptr, 0, 0, nullptr},
};
// "Help" has no children, so the bar entry is itself a command, while "File" only opens its list.
const MenuItemDef kBar[] = {
    {10, "File", 'f', kOn, kFileItems},
    {20, "Help", 0, kOn, nullptr},
    {0, nullptr, 0, 0, nullptr},
};

QMenuBar* barOf(RecordingWindow& window) { return window.object()->window->menuBar(); }

// The bar must exist and have an entry: value(0) yields a null pointer for an empty list, and it
// is dereferenced at once.
QMenu* fileMenu(RecordingWindow& window) { return barOf(window)->actions().value(0)->menu(); }

TEST(MenuTitles, TheMnemonicMarksItsFirstOccurrenceWithoutRegardToCase) {
  struct Case {
    const char* title;
    char mnemonic;
    const char* native;
  };
  // For "Save As" with 'a' the mark goes before the first a, at index 1, and not before the
  // capital of "As". A letter that the title lacks, such as 'q' in "Exit", leaves it unmarked, as
  // does a mnemonic of 0.
  const Case cases[] = {
      {"Open", 'p', "O&pen"}, {"Open", 'O', "&Open"}, {"Save As", 'a', "S&ave As"},
      {"Exit", 'q', "Exit"},  {"Exit", 0, "Exit"},    {"", 'x', ""},
  };
  for (const Case& c : cases) EXPECT_EQ(menuItemTitle(c.title, c.mnemonic), c.native) << c.title << " " << c.mnemonic;
}

TEST(MenuTree, BuildsTheBarFromTheTree) {
  RecordingWindow window;
  xp_menu_set_tree(window.object(), kBar);
  QMenuBar* bar = barOf(window);
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->actions().size(), 2);
  EXPECT_EQ(bar->actions()[0]->text(), "&File");
  QMenu* file = fileMenu(window);
  ASSERT_NE(file, nullptr);
  QList<QAction*> items = file->actions();
  // Four actions come from five entries: the separator counts as one and the terminator does not.
  ASSERT_EQ(items.size(), 4);
  EXPECT_EQ(items[0]->text(), "O&pen");
  EXPECT_TRUE(items[1]->isSeparator());
  EXPECT_TRUE(items[2]->isChecked());
  EXPECT_FALSE(items[3]->isEnabled()) << "greyed without the enabled flag";
  EXPECT_FALSE(items[0]->isCheckable());
}

TEST(MenuTree, ChoosingAnItemDeliversItsTag) {
  RecordingWindow window;
  xp_menu_set_tree(window.object(), kBar);
  QList<QAction*> items = fileMenu(window)->actions();
  items[0]->trigger();
  // Qt flips a checkable action when it is triggered, so this item, checked from the start, would
  // end unchecked if the toolkit did not put its state back.
  items[2]->trigger();
  barOf(window)->actions()[1]->trigger();
  std::vector<ToolkitEvent> commands = eventsOf(ToolkitEventKind::menuCommand);
  ASSERT_EQ(commands.size(), 3u);
  EXPECT_EQ(commands[0].tag, 11);
  EXPECT_EQ(commands[1].tag, 13);
  EXPECT_EQ(commands[2].tag, 20);
  EXPECT_TRUE(items[2]->isChecked()) << "the program, not the click, checks items";
}

TEST(MenuTree, TagOperationsChangeTheItem) {
  RecordingWindow window;
  xp_menu_set_tree(window.object(), kBar);
  // These pointers are read again after the tag calls, so those calls must change the existing
  // actions and not rebuild the menu.
  QList<QAction*> items = fileMenu(window)->actions();
  xp_menu_set_item_checked(window.object(), 13, false);
  EXPECT_FALSE(items[2]->isChecked());
  xp_menu_set_item_enabled(window.object(), 14, true);
  EXPECT_TRUE(items[3]->isEnabled());
  xp_menu_set_item_title(window.object(), 10, "Document");
  EXPECT_EQ(barOf(window)->actions()[0]->text(), "Document");
  EXPECT_EQ(barOf(window)->actions()[0]->menu(), fileMenu(window)) << "the sub-menu stays";
  xp_menu_update(window.object());
}

TEST(MenuTree, ATagSeenTwiceNamesItsLaterItem) {
  const MenuItemDef items[] = {
      {5, "First", 0, kOn, nullptr}, {5, "Second", 0, kOn, nullptr}, {0, nullptr, 0, 0, nullptr}};
  RecordingWindow window;
  xp_menu_set_tree(window.object(), items);
  // Both entries become actions, but tag 5 leads to "Second" alone, so "First" keeps the enabled
  // state it was built with.
  xp_menu_set_item_enabled(window.object(), 5, false);
  QList<QAction*> bar = barOf(window)->actions();
  EXPECT_TRUE(bar[0]->isEnabled());
  EXPECT_FALSE(bar[1]->isEnabled());
}

TEST(MenuTree, ANewTreeReplacesTheBarAndWindowsTakeTreesAtCreation) {
  const MenuItemDef other[] = {{30, "Edit", 0, kOn, nullptr}, {0, nullptr, 0, 0, nullptr}};
  RecordingWindow window;
  xp_menu_set_tree(window.object(), kBar);
  xp_menu_set_tree(window.object(), other);
  ASSERT_EQ(barOf(window)->actions().size(), 1);
  EXPECT_EQ(barOf(window)->actions()[0]->text(), "Edit");
  ErrorCapture errors;
  // Tag 13 belonged to the first tree's "Wrap" item and does not occur in the second.
  xp_menu_set_item_checked(window.object(), 13, true);
  EXPECT_EQ(errors.codes(), std::vector<uint32_t>{0x20000007}) << "the old tree's tags are gone";

  MenuTree tree{0, 2, kBar};
  WindowDef def;
  def.type = ObjectKind::documentWindow;
  def.rect = Rect{0, 0, 200, 100};
  def.flags = kAllDecorations;
  def.menu = &tree;
  ToolkitObject* created = xp_win_create_def(def, taskWindow(), false, test::recordEvent, 0);
  ASSERT_NE(created->window->menuBar(), nullptr);
  EXPECT_EQ(created->window->menuBar()->actions().size(), 2);
  EXPECT_EQ(xp_vobj_get_client_rect(created).height(), 100) << "the bar is outside the client area";
  // No RecordingWindow holds this window, so the test has to destroy it itself.
  xp_vobj_destroy(created);
  test::drainMessages();
}

TEST(MenuMisuse, BadWindowsTreesAndTagsAreReported) {
  RecordingWindow window;
  // A tree that leads back into itself.
  static MenuItemDef loop[] = {{1, "Loop", 0, kOn, nullptr}, {0, nullptr, 0, 0, nullptr}};
  // The array can point to itself only once it exists, so it is not const and the link is made
  // here.
  loop[0].children = loop;
  ErrorCapture errors;
  xp_menu_set_tree(window.object(), loop);
  xp_menu_set_tree(window.object(), nullptr);
  xp_menu_set_tree(screenObject(), kBar);
  xp_menu_set_item_enabled(nullptr, 1, true);
  xp_menu_set_item_title(window.object(), 99, "x");
  // In call order: the loop, the null tree, the screen object in place of a window, the null
  // window, and tag 99, which no item has.
  EXPECT_EQ(errors.codes(), (std::vector<uint32_t>{0x20000007, 0x20000005, 0x20000001, 0x20000001, 0x20000007}));
  EXPECT_EQ(errors.errors()[0].family, "menu");
  EXPECT_EQ(barOf(window), nullptr) << "a refused tree leaves no bar";
}

}  // namespace
}  // namespace korvel

// Items and selections of list boxes, list buttons and list edits, and the events users cause.
#include "toolkit/list_controls.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>

#include "support/controls_testing.h"
#include "support/error_capture.h"

namespace korvel {
namespace {

using test::createControl;
using test::ErrorCapture;
using test::eventsOf;
using test::RecordingWindow;
using test::widgetOf;

// Reads the items from the Qt widget itself, not through the xp_list calls under test, so a
// mistake there cannot hide itself. A control that is neither a list box nor a combo box gives an
// empty vector.
std::vector<std::string> itemsOf(ToolkitObject* list) {
  std::vector<std::string> items;
  if (auto* box = widgetOf<QListWidget>(list)) {
    for (int i = 0; i < box->count(); ++i) items.push_back(box->item(i)->text().toStdString());
  } else if (auto* combo = widgetOf<QComboBox>(list)) {
    for (int i = 0; i < combo->count(); ++i) items.push_back(combo->itemText(i).toStdString());
  }
  return items;
}

// Walks the list by the position it keeps itself, starting again at the first entry. The texts are
// copied into strings, so the result stays valid after the list is freed.
std::vector<std::string> textsOf(ToolkitStringList* list) {
  std::vector<std::string> texts;
  for (const char* t = xp_llist_first(list); t; t = xp_llist_next(list)) texts.emplace_back(t);
  return texts;
}

// The caller owns the returned list and has to release it with xp_llist_free; adding its texts to
// a control does not take it over.
ToolkitStringList* listOf(std::initializer_list<const char*> texts) {
  ToolkitStringList* list = xp_llist_create();
  for (const char* t : texts) xp_llist_add(list, t);
  return list;
}

const ObjectKind kListKinds[] = {ObjectKind::listBox, ObjectKind::listButton, ObjectKind::listEdit};

// Runs the same steps on all three kinds of list. The index -1 means two things: a single string
// goes to the front, so "b" and then "a" give a, b, while a whole list goes to the end.
TEST(ListItems, AddingStringsAndListsAtAnIndexOrMinusOne) {
  RecordingWindow window;
  for (ObjectKind kind : kListKinds) {
    ToolkitObject* list = createControl(window.object(), kind, 1);
    xp_list_add(list, -1, "b");
    xp_list_add(list, -1, "a");
    EXPECT_EQ(itemsOf(list), (std::vector<std::string>{"a", "b"})) << "one string at -1 goes first";
    ToolkitStringList* more = listOf({"y", "z"});
    xp_list_add(list, -1, more);
    EXPECT_EQ(itemsOf(list), (std::vector<std::string>{"a", "b", "y", "z"})) << "a list at -1 is appended";
    // The list is used a second time, which shows that the first call left it intact. From index 1
    // its entries push "b" back: a, y, z, b, y, z.
    xp_list_add(list, 1, more);
    EXPECT_EQ(itemsOf(list), (std::vector<std::string>{"a", "y", "z", "b", "y", "z"}))
        << "a list goes in from the index";
    // An index equal to the number of items, here 6, is still valid and appends.
    xp_list_add(list, 6, "end");
    EXPECT_EQ(xp_list_count_all(list), 7);
    xp_llist_free(more);
    xp_list_clear(list);
    EXPECT_EQ(xp_list_count_all(list), 0);
    xp_vobj_destroy(list);
  }
  EXPECT_TRUE(eventsOf(ToolkitEventKind::control).empty()) << "the program's own changes deliver nothing";
}

// The add call takes strings as well as string lists; a string whose first byte is 255 must still
// count as one text and add one item.
TEST(ListItems, ATextStartingWithByte255IsStillAText) {
  RecordingWindow window;
  ToolkitObject* list = createControl(window.object(), ObjectKind::listBox, 1);
  const char text[] = "\xff";
  xp_list_add(list, -1, text);
  EXPECT_EQ(xp_list_count_all(list), 1);
}

TEST(ListSelection, SingleSelectionHasOneSelectedItem) {
  RecordingWindow window;
  for (ObjectKind kind : kListKinds) {
    ToolkitObject* list = createControl(window.object(), kind, 1);
    ToolkitStringList* items = listOf({"a", "b", "c"});
    xp_list_add(list, -1, items);
    xp_llist_free(items);
    EXPECT_EQ(xp_list_get_sel_index(list), -1) << "nothing is selected until told";
    EXPECT_EQ(xp_list_count_sel(list), 0);
    xp_list_set_sel(list, 1, true);
    // Selecting item 2 replaces the selection of item 1 instead of adding to it, so the count
    // stays 1.
    xp_list_set_sel(list, 2, true);
    EXPECT_EQ(xp_list_get_sel_index(list), 2);
    EXPECT_EQ(xp_list_count_sel(list), 1);
    EXPECT_FALSE(xp_list_is_sel(list, 1));
    EXPECT_TRUE(xp_list_is_sel(list, 2));
    // The selection comes back as a new string list, which the caller frees.
    ToolkitStringList* selected = xp_list_get_sel(list);
    EXPECT_EQ(textsOf(selected), std::vector<std::string>{"c"});
    xp_llist_free(selected);
    xp_list_set_sel(list, 2, false);
    EXPECT_EQ(xp_list_get_sel_index(list), -1);
    xp_vobj_destroy(list);
  }
  EXPECT_TRUE(eventsOf(ToolkitEventKind::control).empty());
}

TEST(ListSelection, MultipleSelectionSelectsAndDeselectsItems) {
  RecordingWindow window;
  ToolkitObject* list = createControl(window.object(), ObjectKind::listBox, 1, "", kListMultiple);
  ToolkitStringList* items = listOf({"a", "b", "c", "d"});
  xp_list_add(list, -1, items);
  xp_llist_free(items);
  // Selected out of order, as 3, 0, 2, and then 2 is dropped. What remains is 0 and 3, so the
  // index reported is the lowest selected one, 0, not the one selected first, and the texts are
  // "a" and "d".
  xp_list_set_sel(list, 3, true);
  xp_list_set_sel(list, 0, true);
  xp_list_set_sel(list, 2, true);
  xp_list_set_sel(list, 2, false);
  EXPECT_EQ(xp_list_count_sel(list), 2);
  EXPECT_EQ(xp_list_get_sel_index(list), 0);
  ToolkitStringList* selected = xp_list_get_sel(list);
  EXPECT_EQ(textsOf(selected), (std::vector<std::string>{"a", "d"})) << "in list order";
  xp_llist_free(selected);
  // With multiple selection the index -1 stands for all items, both for selecting and for
  // deselecting.
  xp_list_set_sel(list, -1, true);
  EXPECT_EQ(xp_list_count_sel(list), 4);
  xp_list_set_sel(list, -1, false);
  EXPECT_EQ(xp_list_count_sel(list), 0);
}

TEST(ListEvents, UserSelectionsAndDoubleClicksArriveAsControlEvents) {
  RecordingWindow window;
  ToolkitObject* list = createControl(window.object(), ObjectKind::listBox, 61, "", 0, Rect{0, 0, 120, 100});
  ToolkitStringList* items = listOf({"a", "b"});
  xp_list_add(list, -1, items);
  xp_llist_free(items);
  auto* box = widgetOf<QListWidget>(list);
  // The item's rectangle is in viewport coordinates, so the mouse events go to the viewport and
  // not to the list widget itself.
  QPoint second = box->visualItemRect(box->item(1)).center();
  test::clickAt(box->viewport(), second);
  EXPECT_EQ(xp_list_get_sel_index(list), 1);
  test::sendMouse(box->viewport(), QEvent::MouseButtonDblClick, second);
  test::sendMouse(box->viewport(), QEvent::MouseButtonRelease, second);
  std::vector<ToolkitEvent> commands = eventsOf(ToolkitEventKind::control);
  // One event for the click and one for the double click: the release that follows the double
  // click must not add a third.
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(commands[0].controlId, 61);
  EXPECT_EQ(commands[0].controlType, 19);
  EXPECT_EQ(commands[0].detail, 0) << "a selection";
  EXPECT_EQ(commands[1].detail, 1) << "a double click";
  EXPECT_EQ(commands[1].focusChange, 0);
  test::recordedEvents().clear();
  test::sendFocus(box, true);
  commands = eventsOf(ToolkitEventKind::control);
  ASSERT_EQ(commands.size(), 1u);
  // A focus gain carries the same detail as a double click, 1, so a program has to look at
  // focusChange to tell them apart.
  EXPECT_EQ(commands[0].detail, 1);
  EXPECT_EQ(commands[0].focusChange, 1) << "a focus gain is told apart from a double click";
}

TEST(ListEvents, DropDownChoicesAndTheListEditCloseUp) {
  RecordingWindow window;
  ToolkitObject* button = createControl(window.object(), ObjectKind::listButton, 71);
  ToolkitObject* edit = createControl(window.object(), ObjectKind::listEdit, 72, "start");
  for (ToolkitObject* list : {button, edit}) {
    ToolkitStringList* items = listOf({"a", "b"});
    xp_list_add(list, -1, items);
    xp_llist_free(items);
  }
  // Filling the list with items must not overwrite the text the field was created with.
  EXPECT_EQ(xp_vobj_get_title(edit, 100), "start") << "a list edit's title is its field's text";
  // Nothing is selected yet, so one step down reaches the first item, and the choice arrives as a
  // control event just as a click in a list box does.
  test::pressKey(controlWidget(button), Qt::Key_Down);
  std::vector<ToolkitEvent> commands = eventsOf(ToolkitEventKind::control);
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].controlId, 71);
  EXPECT_EQ(xp_list_get_sel_index(button), 0);
  test::recordedEvents().clear();
  auto* combo = widgetOf<QComboBox>(edit);
  // The list is opened and closed without a choice. The list edit must report this as a single
  // character event with the key 27.
  combo->showPopup();
  combo->hidePopup();
  std::vector<ToolkitEvent> keys = eventsOf(ToolkitEventKind::character);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].key, 27) << "the close-up arrives as Escape";
  test::drainMessages();
}

TEST(ListMisuse, BadListsIndicesAndItemsAreReported) {
  RecordingWindow window;
  ToolkitObject* list = createControl(window.object(), ObjectKind::listBox, 1);
  ToolkitObject* button = createControl(window.object(), ObjectKind::pushButton, 2);
  xp_list_add(list, -1, "a");
  // Capturing starts after the valid add, so the codes below belong to the misuse alone, in the
  // order of the calls.
  ErrorCapture errors;
  // The list holds one item, so index 5 lies past the end, and -2 has no special meaning as -1
  // does.
  xp_list_add(list, 5, "x");
  xp_list_add(list, -2, "x");
  xp_list_add(list, 0, nullptr);
  EXPECT_FALSE(xp_list_is_sel(list, 1));
  xp_list_set_sel(list, 9, true);
  EXPECT_EQ(xp_list_count_all(button), -1);
  EXPECT_EQ(xp_list_get_sel_index(nullptr), -1);
  EXPECT_EQ(xp_list_get_sel(button), nullptr);
  // The codes tell three mistakes apart: 0x20000007 for an index out of range, 0x20000005 for a
  // null item, and 0x20000001 for a control that is null or not a list. The queries on such a
  // control also return -1 or a null list.
  EXPECT_EQ(errors.codes(), (std::vector<uint32_t>{0x20000007, 0x20000007, 0x20000005, 0x20000007, 0x20000007,
                                                   0x20000001, 0x20000001, 0x20000001}));
  EXPECT_EQ(errors.errors()[0].family, "list");
  EXPECT_EQ(xp_list_count_all(list), 1) << "nothing changed";
}

}  // namespace
}  // namespace korvel

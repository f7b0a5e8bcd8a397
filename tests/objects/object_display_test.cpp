// Graphic objects and controls in the default window: SHOW realising them as toolkit controls or
// drawing them, HIDE, SELECT and FREE, the window's refresh of them, the events controls queue,
// and radio groups checking their buttons.
#include "objects/object_display.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>

#include "graphics/drawing.h"
#include "graphics/event_queue.h"
#include "objects/control_events.h"
#include "objects/event_delivery.h"
#include "objects/object_call_testing.h"
#include "runtime/runtime.h"
#include "support/controls_testing.h"
#include "support/drawing_testing.h"
#include "toolkit/list_controls.h"
#include "toolkit/scroll_bars.h"

namespace korvel {
namespace {

using namespace korvel::test;
using Numbers = std::vector<int32_t>;

// A braced list of doubles refuses an int32_t that is not a constant, because that conversion
// narrows. Ids and computed coordinates go through here; literals such as 10 need no help.
double d(int32_t v) { return v; }

// The object table, the event queue, the exit mark and the window record all outlive a test. They
// are therefore emptied on both sides of it, and a test may count entries or compare the whole
// queue without allowing for its neighbours.
class ObjectDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    record_ = &shownTextWindow();
    wireObjectDisplay();
    clearObjectTable();
    clearEventQueue();
    clearExitMark();
  }
  // The order matters: freeAll needs the object table and the window's lists while they still name
  // the objects. The lists are emptied by hand afterwards because a freed object leaves its entry
  // behind with -1 in it. Messages are drained before the queue is cleared, so that events they
  // queue are dropped too.
  void TearDown() override {
    freeAll();
    clearObjectTable();
    record_->objects.entries.clear();
    record_->controls.clear();
    clearExitMark();
    drainMessages();
    clearEventQueue();
  }

  WindowRecord& record() { return *record_; }
  ToolkitObject* window() { return record_->toolkitWindow; }

  // A control of `type` at left 10, right 110, bottom 40, top 10, with the attributes given.
  int32_t shownControl(double type, std::vector<std::string> names = {}, std::vector<double> numbers = {},
                       std::vector<std::string> texts = {}) {
    // The first number is the kind of object (2 for a control, 0 for a graphic object, 4 for a
    // radio group). The rest are used up in the order of the names: one for "control type", then
    // four for "rectangle".
    const int32_t id = create({2, type, 10, 110, 40, 10}, {"control type", "rectangle"});
    // SET runs before SHOW, so what a test passes here is first stored in the object and has to
    // reach the toolkit control when SHOW makes it.
    if (!names.empty()) run({kMethodSet, id, std::move(names), std::move(numbers), std::move(texts)});
    run({kMethodShow, id, {}, {}, {}});
    return id;
  }
  // Goes through the object's control part, so `id` must name a control and not a graphic object.
  static ToolkitObject* toolkitControl(int32_t id) { return validObject(id).control->toolkitControl; }

  // The control event the toolkit would deliver to the window for control `id`.
  void controlEvent(int32_t id, int32_t detail, bool focus = false, int32_t action = 0, int32_t position = 0) {
    ToolkitEvent e;
    e.type = ToolkitEventKind::control;
    e.controlId = id;
    // The toolkit control must exist by now, so the control has to be shown before an event is
    // made for it.
    e.controlObject = toolkitControl(id);
    e.controlType = static_cast<int32_t>(validObject(id).control->controlType);
    // The meaning of `detail` depends on `focusChange`: with the flag set, 1 is focus gained and 0
    // focus lost; without it, a list box reads 0 as a single and 1 as a double click.
    e.detail = detail;
    e.focusChange = focus ? 1 : 0;
    e.action = action;
    e.position = position;
    outputWindowEvent(window(), e);
  }
  void key(int32_t code) {
    ToolkitEvent e;
    e.type = ToolkitEventKind::character;
    e.key = code;
    outputWindowEvent(window(), e);
  }
  // Every queued event as name, x and y.
  static std::vector<std::tuple<std::string, int32_t, int32_t>> queued() {
    std::vector<std::tuple<std::string, int32_t, int32_t>> events;
    // Reading empties the queue, so a second call in the same test returns only what was queued
    // after the first.
    while (!eventQueueEmpty()) {
      DeliveredEvent e = takeNextEvent(false);
      events.emplace_back(e.name, e.x, e.y);
    }
    return events;
  }

 private:
  WindowRecord* record_ = nullptr;
};

using Events = std::vector<std::tuple<std::string, int32_t, int32_t>>;

TEST_F(ObjectDisplay, ShowRealisesAControlOnceAndAClickQueuesSelectThenDeselected) {
  const int32_t id = shownControl(12, {"text", "default"}, {1}, {"~Go"});
  ToolkitObject* button = toolkitControl(id);
  ASSERT_EQ(xp_win_get_ctl(window(), id), button);
  EXPECT_EQ(record().objects.entries.back().kind, kControlEntry);
  EXPECT_EQ(record().objects.entries.back().object, id);
  EXPECT_EQ(record().controls, Numbers{id});
  auto* widget = widgetOf<QPushButton>(button);
  ASSERT_NE(widget, nullptr);
  EXPECT_EQ(widget->text().toStdString(), "&Go");
  EXPECT_TRUE(widget->isDefault());
  // Left 10, right 110, bottom 40 and top 10 become x 10, y 10, width 110 - 10 = 100 and height 40
  // - 10 = 30.
  EXPECT_EQ(widget->geometry(), QRect(10, 10, 100, 30));

  clickAt(widget, QPoint(5, 5));
  // The id travels as y. The x of the deselection is 65535 when no key ended it; an edit field
  // left by a key has the key's code there instead.
  EXPECT_EQ(queued(), (Events{{"CONTROL SELECT", 0, id}, {"CONTROL DESELECTED", 65535, id}}));

  run({kMethodHide, id, {}, {}, {}});
  EXPECT_FALSE(widget->isVisible());
  EXPECT_EQ(getNumbers(id, {"visible"}), Numbers{0});
  run({kMethodShow, id, {}, {}, {}});
  EXPECT_TRUE(widget->isVisible());
  EXPECT_EQ(toolkitControl(id), button) << "a second SHOW keeps the toolkit control";
  EXPECT_EQ(record().objects.entries.size(), 1u) << "and the one entry";
}

TEST_F(ObjectDisplay, AttributesReachAShownControlAtOnce) {
  const int32_t id = shownControl(14, {"text"}, {}, {"old"});
  ToolkitObject* box = toolkitControl(id);
  // Texts and numbers are separate lists, each used up in the order of the names: "text" takes
  // "new", while "sensitive" takes 0 and "state" takes 1.
  run({kMethodSet, id, {"text", "sensitive", "state"}, {0, 1}, {"new"}});
  auto* widget = controlWidget(box);
  EXPECT_EQ(xp_vobj_get_title(box, 100), "new");
  EXPECT_FALSE(widget->isEnabled());
  EXPECT_TRUE(xp_ctl_get_checked(box));
  xp_ctl_set_checked(box, false);  // as a click leaves it
  EXPECT_EQ(getNumbers(id, {"state"}), Numbers{0}) << "a shown check box tells the mark it shows";
  run({kMethodSet, id, {"rectangle"}, {20, 80, 60, 30}, {}});
  // Left 20, right 80, bottom 60, top 30 give x 20, y 30, width 60 and height 30.
  EXPECT_EQ(widget->geometry(), QRect(20, 30, 60, 30));
}

TEST_F(ObjectDisplay, AListSelectionSetBeforeShowIsSelectedAfter) {
  // "list" takes the 5 as its item count and "selection" takes the pair 1, 3: select the item at
  // index 3, counted from 0.
  const int32_t id = shownControl(19, {"list", "selection"}, {5, 1, 3}, {"a", "b", "c", "d", "e"});
  ToolkitObject* list = toolkitControl(id);
  EXPECT_EQ(xp_list_count_all(list), 5);
  EXPECT_TRUE(xp_list_is_sel(list, 3));
  // GET answers in another form than SET takes: a count followed by the indices. Here 1, 3 means
  // one item selected, index 3, and only looks like the pair that was set.
  EXPECT_EQ(getNumbers(id, {"selection"}), (Numbers{1, 3}));
  // A leading 0 deselects, so index 3 is taken out of the selection. The list is then replaced,
  // which must not bring back the selection given before SHOW.
  run({kMethodSet, id, {"selection"}, {0, 3}, {}});
  run({kMethodSet, id, {"list"}, {2, 0, 0}, {"x", "y"}});
  EXPECT_EQ(getNumbers(id, {"selection"}), Numbers{0}) << "a deselected index is not selected again";
}

TEST_F(ObjectDisplay, ExtendedSelectionListsLetSeveralItemsBeSelected) {
  const int32_t id = shownControl(19, {"selection mode", "list"}, {2, 3}, {"a", "b", "c"});
  // Naming "selection" twice uses two pairs, (1, 0) and (1, 2), which select items 0 and 2. GET
  // then answers the count 2 followed by both indices.
  run({kMethodSet, id, {"selection", "selection"}, {1, 0, 1, 2}, {}});
  EXPECT_EQ(getNumbers(id, {"selection"}), (Numbers{2, 0, 2}));
}

// One toolkit event and the name it should queue. `detail` and `focus` belong together, since the
// same detail is a click or a change of focus depending on the flag.
struct ListEventCase {
  const char* name;
  double type;
  int32_t detail;
  bool focus;
  const char* expected;  // nullptr: nothing queued
};

class ControlListEvents : public ObjectDisplay, public ::testing::WithParamInterface<ListEventCase> {};

TEST_P(ControlListEvents, QueueChoicesButNotChangesOfFocus) {
  const ListEventCase& c = GetParam();
  const int32_t id = shownControl(c.type, {"list"}, {1}, {"only"});
  // Drops whatever showing the control may have queued, so that the comparison covers the one
  // event made below.
  clearEventQueue();
  controlEvent(id, c.detail, c.focus);
  Events expected;
  if (c.expected) expected.emplace_back(c.expected, 0, id);
  EXPECT_EQ(queued(), expected);
}

// Types 19 and 20 stay silent on focus, even with detail 1, which without the flag is a double
// click in a box. Type 21 differs: gaining the focus queues CONTROL SELECT, as it does for an edit
// field.
const ListEventCase kListEvents[] = {
    {"box_single_click", 19, 0, false, "CONTROL SINGLE"},
    {"box_double_click", 19, 1, false, "CONTROL DOUBLE"},
    {"box_focus_gained", 19, 1, true, nullptr},
    {"box_focus_lost", 19, 0, true, nullptr},
    {"button_choice", 20, 0, false, "CONTROL SINGLE"},
    {"button_focus_gained", 20, 1, true, nullptr},
    {"list_edit_focus_gained", 21, 1, true, "CONTROL SELECT"},
};
// The case names become part of the test names, so each must be unique and made of letters, digits
// and underscores; googletest stops the program otherwise.
INSTANTIATE_TEST_SUITE_P(Lists, ControlListEvents, ::testing::ValuesIn(kListEvents),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ObjectDisplay, ScrollBarsTakeTheirSettingsAndQueueTheirActions) {
  const int32_t vertical = shownControl(16, {"end range", "position"}, {50, 20});
  ToolkitObject* bar = toolkitControl(vertical);
  EXPECT_EQ(xp_sbar_get_pos(bar, kScrollBarControl), 20);
  // Moves the toolkit's bar behind the object's back. The object was given 20, so an answer of 12
  // can only come from the bar itself.
  xp_sbar_set_pos(bar, kScrollBarControl, 12);
  EXPECT_EQ(getNumbers(vertical, {"position"}), Numbers{12}) << "GET reads the live position";
  const int32_t horizontal = shownControl(15);
  clearEventQueue();
  // The last two arguments are action and position. The queued name depends on the action and on
  // the bar's direction, and the position arrives as x: action 2 at 13 on the vertical bar gives
  // DOWN, 13.
  controlEvent(vertical, 0, false, 2, 13);
  controlEvent(vertical, 0, false, 6, 30);
  controlEvent(horizontal, 0, false, 3, 4);
  controlEvent(horizontal, 0, false, 5, 9);
  EXPECT_EQ(queued(), (Events{{"DOWN", 13, vertical},
                              {"VSCROLL", 30, vertical},
                              {"PAGELEFT", 4, horizontal},
                              {"END HSCROLL", 9, horizontal}}));
  // controlEvent moves no toolkit bar, so the 9 was stored from the position of the last event.
  EXPECT_EQ(validObject(horizontal).control->scroll.position, 9);
}

TEST_F(ObjectDisplay, AVerticalBarOfFiveLinesPagesByFive) {
  const int32_t line = record().font->lineHeight;
  ASSERT_GT(line, 0);
  // The names are in the other order here, so the four rectangle numbers come before the type 16.
  // With top 0 and bottom at 5 * line the bar is five text lines high, and the page increment
  // follows from that without a SHOW.
  const int32_t id = create({2, 0, 20, d(5 * line), 0, 16}, {"rectangle", "control type"});
  EXPECT_EQ(getNumbers(id, {"page increment"}), Numbers{5});
}

// Gaining the focus makes the field the holder of the exit mark. A key that reaches the window
// while the mark is held is not queued as KEYPRESS; it is kept until the focus is lost and then
// becomes the x of CONTROL DESELECTED, here 9.
TEST_F(ObjectDisplay, AnEditFieldsEditEndsWithTheKeyThatReachesTheWindow) {
  const int32_t id = shownControl(17, {"text"}, {}, {"abc"});
  auto* field = widgetOf<QLineEdit>(toolkitControl(id));
  controlEvent(id, 1, true);
  EXPECT_EQ(exitMarkHolder(), id);
  EXPECT_EQ(field->selectedText().toStdString(), "abc") << "the whole text is selected";
  field->setText("typed");
  key(9);
  controlEvent(id, 0, true);  // the focus the window took
  EXPECT_EQ(queued(), (Events{{"CONTROL SELECT", 0, id}, {"CONTROL DESELECTED", 9, id}}));
  EXPECT_EQ(exitMarkHolder(), 0);
  EXPECT_EQ(getTexts(id, {"text"}), std::vector<std::string>{"typed"});

  // Nobody holds the mark now, so the same key is an ordinary KEYPRESS. It must not be remembered
  // either: the edit that follows ends without a key and reports 65535.
  key(9);
  controlEvent(id, 1, true);
  controlEvent(id, 0, true);
  EXPECT_EQ(queued(), (Events{{"KEYPRESS", 9, 0}, {"CONTROL SELECT", 0, id}, {"CONTROL DESELECTED", 65535, id}}));
}

TEST_F(ObjectDisplay, AnotherControlsEventClearsTheExitMark) {
  const int32_t field = shownControl(17);
  const int32_t button = shownControl(12);
  controlEvent(field, 1, true);
  // The field gets no focus-lost event in this test, so the button's event alone has to clear the
  // mark.
  controlEvent(button, 0);
  EXPECT_EQ(exitMarkHolder(), 0);
}

TEST_F(ObjectDisplay, SelectFocusesShownControlsOnly) {
  const int32_t field = shownControl(17, {"text"}, {}, {"hello"});
  const int32_t hidden = shownControl(17);
  run({kMethodHide, hidden, {}, {}, {}});
  // A graphic object has no toolkit control that could take the focus. Selecting it, like
  // selecting the hidden field, is passed over without an error.
  const int32_t shape = create({0, 2}, {"graphic type"});
  run({kMethodSelect, hidden, {}, {}, {}});
  run({kMethodSelect, shape, {}, {}, {}});
  EXPECT_EQ(exitMarkHolder(), 0);
  run({kMethodSelect, field, {}, {}, {}});
  EXPECT_EQ(exitMarkHolder(), field);
  EXPECT_EQ(widgetOf<QLineEdit>(toolkitControl(field))->cursorPosition(), 5) << "the caret goes to the end";
}

TEST_F(ObjectDisplay, FreeDestroysTheToolkitControlAndLeavesTheLists) {
  const int32_t id = shownControl(17);
  // Gives the field the exit mark first, so that FREE has a mark to clear; otherwise the last
  // expectation would hold without it.
  controlEvent(id, 1, true);
  ToolkitObject* field = toolkitControl(id);
  run({kMethodFree, id, {}, {}, {}});
  EXPECT_FALSE(isLiveObject(field));
  EXPECT_TRUE(record().controls.empty());
  // The two lists behave differently: `controls` drops the id, while the entry keeps its place
  // with -1 as its object. Code that walks the entries must expect such gaps.
  EXPECT_EQ(record().objects.entries.at(0).object, -1);
  EXPECT_EQ(exitMarkHolder(), 0);
}

TEST_F(ObjectDisplay, ARightRelativeControlFollowsTheWindowsRightEdge) {
  const int32_t id = create({2, 18, 10, 30, 40, 10, 1}, {"control type", "rectangle", "right relative"});
  run({kMethodShow, id, {}, {}, {}});
  QWidget* label = controlWidget(toolkitControl(id));
  const int32_t width = record().clientWidth;
  // With "right relative" on, the second rectangle number is a distance from the window's right
  // edge, so the edge lies at width - 30. QRect::right() is the last column inside the rectangle,
  // hence the + 1.
  EXPECT_EQ(label->geometry().right() + 1, width - 30);
  // Only the record's width changes, not the real window, and the refresh must place the label
  // from it: width + 50 - 30 = width + 20. The left edge is not relative and stays at 10. The
  // width is put back at once because the record is not the test's own.
  record().clientWidth = width + 50;
  postDrawRefresh(record(), false);
  record().clientWidth = width;
  EXPECT_EQ(label->geometry().right() + 1, width + 20);
  EXPECT_EQ(label->geometry().left(), 10);
}

TEST_F(ObjectDisplay, RadioGroupsCheckOneButtonAtATime) {
  const int32_t a = shownControl(13), b = shownControl(13), c = shownControl(13);
  run({kMethodSet, b, {"state"}, {1}, {}});
  // The 3 is the number of buttons and their ids follow. Button b was checked before the group
  // existed, and it must still be checked after the group is hidden and shown.
  const int32_t group = create({4, 0, 1, 3, d(a), d(b), d(c)});
  run({kMethodHide, group, {}, {}, {}});
  EXPECT_EQ(getNumbers(a, {"visible"}), Numbers{0});
  run({kMethodShow, group, {}, {}, {}});
  EXPECT_EQ(getNumbers(c, {"visible"}), Numbers{1});
  EXPECT_TRUE(xp_ctl_get_checked(toolkitControl(b)));
  run({kMethodSet, c, {"state"}, {1}, {}});
  EXPECT_FALSE(xp_ctl_get_checked(toolkitControl(b)));
  EXPECT_TRUE(xp_ctl_get_checked(toolkitControl(c)));
  // The answer is the id of the checked button and its place in the group counted from 0, so c,
  // the third, gives 2.
  EXPECT_EQ(getNumbers(group, {"on"}), (Numbers{c, 2}));
  EXPECT_EQ(getNumbers(b, {"state"}), Numbers{0});
  run({kMethodSet, c, {"state"}, {0}, {}});
  EXPECT_FALSE(xp_ctl_get_checked(toolkitControl(c))) << "turning a button off does not check it";
}

class GraphicDisplay : public ObjectDisplay {
 protected:
  // The base has to run first, since window() and record() read the record it stores. Window and
  // backing pixmap are both made white, so each black pixel counted later comes from the object
  // under test.
  void SetUp() override {
    ObjectDisplay::SetUp();
    xp_dwin_clear(window(), kWhite);
    xp_dwin_clear(record().backingPixmap, kWhite);
  }
};

TEST_F(GraphicDisplay, AShownRectangleIsDrawnOnTheWindowAndAgainAtEveryRefresh) {
  DrawTools before;
  xp_dwin_get_draw_ctools(window(), &before);
  const int32_t id = create({0, 2, -1, -1, 20, 60, 50, 30}, {"graphic type", "brush color", "pen color", "rectangle"});
  run({kMethodShow, id, {}, {}, {}});
  // Rect is written left, top, right, bottom, while the "rectangle" attribute is left, right,
  // bottom, top. The area is 60 - 20 = 40 wide and 50 - 30 = 20 high, so a full rectangle gives
  // 800 black pixels.
  const Rect inside{20, 30, 60, 50};
  EXPECT_EQ(countIn(window(), inside, kBlack), 40 * 20);
  EXPECT_EQ(countIn(record().backingPixmap, inside, kBlack), 0) << "objects stay off the pixmap";
  DrawTools after;
  xp_dwin_get_draw_ctools(window(), &after);
  EXPECT_EQ(after.brushColour, before.brushColour) << "the window's tools are put back";
  EXPECT_EQ(after.penWidth, before.penWidth);
  postDrawRefresh(record(), true);
  EXPECT_EQ(countIn(window(), inside, kBlack), 40 * 20);
  run({kMethodHide, id, {}, {}, {}});
  // The expectation comes after a refresh and not straight after HIDE: it is the refresh, finding
  // the object hidden, that must leave the area white.
  postDrawRefresh(record(), true);
  EXPECT_EQ(countIn(window(), inside, kBlack), 0) << "a hidden object is not drawn again";
}

TEST_F(GraphicDisplay, ALineRunsFromLeftBottomToRightTopAndFollowsABottomRelativeEdge) {
  const int32_t bottomDistance = 10;
  const int32_t id = create({0, 1, 5, 40, d(bottomDistance), 20, 1}, {"graphic type", "rectangle", "bottom relative"});
  run({kMethodShow, id, {}, {}, {}});
  // With "bottom relative" on, the third rectangle number is a distance up from the window's lower
  // edge. The line therefore runs from (5, clientHeight - 10) to (40, 20), and the last two counts
  // check that the opposite corners stay white.
  const int32_t bottom = record().clientHeight - bottomDistance;
  EXPECT_EQ(pixelAt(window(), 5, bottom), kBlack) << "the start is the left bottom corner";
  EXPECT_GT(countIn(window(), Rect{35, 20, 41, 24}, kBlack), 0) << "it ends at the right top corner";
  EXPECT_EQ(countIn(window(), Rect{5, 20, 10, 24}, kBlack), 0) << "not the other diagonal";
  EXPECT_EQ(countIn(window(), Rect{36, bottom - 3, 41, bottom + 1}, kBlack), 0);
}

TEST_F(GraphicDisplay, AFillOfTheWholeWindowHidesItsGraphics) {
  const int32_t id = create({0, 0, 10, 30, 30, 10}, {"graphic type", "rectangle"});
  run({kMethodShow, id, {}, {}, {}});
  // The corners are inclusive, so width - 1 and height - 1 cover the window exactly. No HIDE is
  // called; the fill itself has to turn "visible" to 0.
  fillRectangle(0, 0, record().clientWidth - 1, record().clientHeight - 1, -2);
  EXPECT_EQ(getNumbers(id, {"visible"}), Numbers{0});
}

}  // namespace
}  // namespace korvel

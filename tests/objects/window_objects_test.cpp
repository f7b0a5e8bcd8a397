// Window objects through `object call`: CREATE and its start values, SHOW in its two steps,
// HIDE, SELECT and FREE, the window attributes and their rules, and the errors of window ids.
#include <string>
#include <vector>

#include "objects/object_errors.h"
#include "support/window_objects_testing.h"
#include "toolkit/application.h"
#include "toolkit/window_widget.h"
#include "vm/reentry.h"

namespace korvel {
namespace {

using korvel::testing::raisedBy;
using test::windows::createWindow;
using test::windows::getNumbers;
using test::windows::getTexts;
using test::windows::method;
using test::windows::runCall;
using test::windows::setNumbers;
using test::windows::WindowCall;
using test::windows::WindowObjects;

// Both helpers ask the toolkit at the time of the call, so the expected sizes follow the screen
// the tests run on.
int32_t screenWidth() { return appMetric(AppAttribute::screenWidth); }
int32_t screenHeight() { return appMetric(AppAttribute::screenHeight); }

using Numbers = std::vector<double>;
using Texts = std::vector<std::string>;

// With 1 and 2 in use, freeing 1 leaves a gap below 2. The next CREATE has to fill that gap before
// the one after it goes on to 3.
TEST_F(WindowObjects, CreateTakesTheLowestFreeSlotWithTheStartValues) {
  EXPECT_EQ(createWindow(), 1);
  EXPECT_EQ(createWindow(), 2);
  method(kMethodFree, 1);
  EXPECT_EQ(createWindow(), 1) << "the freed slot is handed out again";
  EXPECT_EQ(createWindow(), 3);
  EXPECT_EQ(getTexts(1, {"title", "font name", "cursor"}), (Texts{"No Title Supplied", "courier", "ARROW"}));
  EXPECT_EQ(getNumbers(1, {"type", "parent", "immune", "visible", "font size", "pen pattern", "brush pattern"}),
            (Numbers{1, -1, 1, 0, 10, 2, 1}));
  // The order is left, right, bottom, top. A screen of 1920 by 1080 would give 40, 1880, 1040, 80.
  EXPECT_EQ(getNumbers(1, {"rectangle"}), (Numbers{40, double(screenWidth() - 40), double(screenHeight() - 40), 80}));
  EXPECT_EQ(getNumbers(1, {"user rectangle"}), (Numbers{0, 1, 0, 1}));
  EXPECT_EQ(windowRecord(1).toolkitWindow, nullptr) << "no toolkit window before SHOW";
}

// Numbers and texts are taken from two separate lists, in the order of the names: "type" takes 3,
// "vscroll" takes 1, and "title" takes the first text without using up a number. The horizontal
// bar is not named and stays at 0.
TEST_F(WindowObjects, CreateSetsItsAttributesFromTheSecondNumber) {
  const int32_t id = createWindow({"type", "vscroll", "title"}, {3, 1}, {"tools"});
  EXPECT_EQ(getNumbers(id, {"type", "vscroll", "hscroll"}), (Numbers{3, 1, 0}));
  EXPECT_EQ(getTexts(id, {"title"}), (Texts{"tools"}));
}

TEST_F(WindowObjects, CreateWithEverySlotInUseIsRefusedWithOutOfMemory) {
  // The count starts at 1 because the default window already holds its own slot, so
  // kWindowTableSize - 1 creations fill the table. The refused one after them must not raise the
  // highest index.
  for (int32_t i = 1; i < kWindowTableSize; ++i) ASSERT_EQ(createWindow(), i);
  EXPECT_EQ(raisedBy([] { createWindow(); }), err::kOutOfMemory);
  EXPECT_EQ(highestWindowIndex(), kWindowTableSize - 1);
}

// The first SHOW builds the toolkit window but obeys the "visible" attribute, which starts at 0.
// Once the toolkit window exists, the next SHOW displays it whatever that attribute was.
TEST_F(WindowObjects, ShowWithTheDefaultAttributesLeavesTheWindowHiddenUntilTheSecondShow) {
  const int32_t id = createWindow();
  method(kMethodShow, id);
  // The reference is held over the later SHOW and HIDE calls, so the record has to stay at its
  // address while they change it.
  const WindowRecord& record = windowRecord(id);
  ASSERT_NE(record.toolkitWindow, nullptr);
  EXPECT_EQ(record.shown, ShownState::kHidden);
  EXPECT_EQ(getNumbers(id, {"visible"}), (Numbers{0}));
  EXPECT_EQ(currentWindowIndex(), id) << "SHOW makes the window current";
  EXPECT_GT(record.font->lineHeight, 0) << "the font is measured on the window";
  method(kMethodShow, id);
  EXPECT_EQ(record.shown, ShownState::kShown);
  EXPECT_TRUE(record.toolkitWindow->window->isVisible());
  EXPECT_EQ(getNumbers(id, {"visible"}), (Numbers{1})) << "exactly one number";
  method(kMethodHide, id);
  EXPECT_EQ(record.shown, ShownState::kHidden);
  EXPECT_FALSE(record.toolkitWindow->window->isVisible());
}

TEST_F(WindowObjects, AWindowSetVisibleIsShownByTheFirstShow) {
  const int32_t id = createWindow({"visible", "resize box", "close box"}, {1, 1, 1});
  method(kMethodShow, id);
  EXPECT_EQ(windowRecord(id).shown, ShownState::kShown);
  // The mask keeps three style bits. Comparing with two of them also proves that kCreatedInvisible
  // is clear, while other style bits are free to vary.
  EXPECT_EQ(windowRecord(id).toolkitWindow->style & (kSizeableFrame | kCaption | kCreatedInvisible),
            kSizeableFrame | kCaption);
}

TEST_F(WindowObjects, InsideACallbackShowLeavesTheCurrentWindowAndNotesTheNewOneForTheReturn) {
  const int32_t id = createWindow();
  // A pushed polling flag together with windowsReady at 0 is the state of a callback. SHOW may not
  // switch windows then; method 99 does the switch later and pops the pushed 1 back into
  // windowsReady.
  pushPollingFlag(1);
  vm.windowsReady = 0;
  method(kMethodShow, id);
  EXPECT_EQ(currentWindowIndex(), kDefaultWindow);
  runCall({99, id, {}, {}, {}});
  EXPECT_EQ(currentWindowIndex(), id) << "method 99 goes to the saved window";
  EXPECT_EQ(vm.windowsReady, 1) << "and takes polling back from the stack";
}

TEST_F(WindowObjects, AttributesBeforeCreationTakeTheirValuesAndChangeNothingAfterwards) {
  const int32_t id = createWindow();
  method(kMethodShow, id);
  // The two box attributes come too late to have an effect, yet each still uses up its number. If
  // they did not, "pen color" would receive the first 1 instead of the 5. The title is not bound
  // to creation, and it reaches the live toolkit window.
  runCall({kMethodSet, id, {"close box", "title", "resize box", "pen color"}, {1, 1, 5}, {"renamed"}});
  EXPECT_EQ(getNumbers(id, {"close box", "resize box", "pen color"}), (Numbers{0, 0, 5}));
  EXPECT_EQ(xp_vobj_get_title(windowRecord(id).toolkitWindow, 100), "renamed");
}

TEST_F(WindowObjects, ColorFindsThePenColourFirst) {
  const int32_t id = createWindow();
  // The short name fits several colour attributes. Just the pen colour takes the 6; the other
  // three still read as they do on a fresh window.
  setNumbers(id, {"color"}, {6});
  EXPECT_EQ(getNumbers(id, {"pen color", "brush color", "background color", "foreground color"}),
            (Numbers{6, -1, -2, -1}));
}

TEST_F(WindowObjects, TheRectangleIsStoredWithRightAndBottomOneFurther) {
  const int32_t id = createWindow();
  // One is added to the right edge, 10 to 11, and to the bottom edge, 20 to 21; left and top stay
  // as given.
  setNumbers(id, {"rectangle"}, {10, 10, 20, 5});
  EXPECT_EQ(getNumbers(id, {"rectangle"}), (Numbers{10, 11, 21, 5}));
  // The addition comes before the sorting: right 100 becomes 101 and bottom 50 becomes 51. Then
  // 300 and 101 change places, as do 51 and 250. Sorting first would give 100, 301, 251, 50.
  setNumbers(id, {"rectangle"}, {300, 100, 50, 250});
  EXPECT_EQ(getNumbers(id, {"rectangle"}), (Numbers{101, 300, 250, 51})) << "the stored edges put in order";
  // Right 9 becomes 10, which equals the left edge, so the width is zero. Below, adding one to
  // 2147483647 must not wrap round to a negative edge; held at the largest value, it meets the
  // left edge and the rectangle is empty again.
  EXPECT_EQ(raisedBy([&] { setNumbers(id, {"rectangle"}, {10, 9, 20, 5}); }), err::kObjectEmptyRectangle);
  EXPECT_EQ(raisedBy([&] {
              setNumbers(id, {"rectangle"}, {2147483647, 2147483647, 2147483647, 0});
            }),
            err::kObjectEmptyRectangle)
      << "the edge past the largest coordinate stays on it";
}

TEST_F(WindowObjects, AShownWindowReportsTheClientSizeItHas) {
  // Left 50 to right 249 is 200 pixels, and top 200 to bottom 300 is 101. Before SHOW the stored
  // edges 250 and 301 would be read back; afterwards the answer comes from the window and its last
  // pixels count as inside. The checks use differences, so they do not depend on where the window
  // was placed.
  const int32_t id = createWindow({"rectangle", "visible"}, {50, 249, 300, 200, 1});
  method(kMethodShow, id);
  const Numbers r = getNumbers(id, {"rectangle"});
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[1] - r[0] + 1, 200) << "left to right, both included";
  EXPECT_EQ(r[2] - r[3] + 1, 101) << "top to bottom, both included";
}

TEST_F(WindowObjects, HostileRectanglesShowAndMoveWithinTheWindowSystemsRange) {
  // The distance from -2000000000 to 2000000000 is 4000000000, more than an int32_t holds, so a
  // size worked out in that type would overflow before it could be limited to the screen.
  const int32_t id = createWindow({"rectangle"}, {-2000000000, 2000000000, 2000000000, -2000000000});
  method(kMethodShow, id);
  ASSERT_NE(windowRecord(id).toolkitWindow, nullptr);
  EXPECT_LE(windowRecord(id).clientWidth, screenWidth()) << "no larger than the screen";
  EXPECT_LE(windowRecord(id).clientHeight, screenHeight());
  // Here the edges are also reversed, and the window already exists, so this goes through the path
  // that moves a window and not the one that creates it. The 100 added below leaves room for the
  // frame.
  setNumbers(id, {"rectangle"}, {2147483647, -2147483648.0, -2147483648.0, 2147483647});
  EXPECT_LE(windowRecord(id).toolkitWindow->window->width(), screenWidth() + 100) << "moved, frame and all";
}

TEST_F(WindowObjects, FontStyleNamesItsWordsAndGivesItsNumber) {
  const int32_t id = createWindow();
  // The words are accepted in another order and with capitals, and come back in a fixed order in
  // small letters. GET answers with a text and a number at once, which is why the whole call is
  // kept here.
  runCall({kMethodSet, id, {"font style"}, {}, {"Bold Italic"}});
  ObjectCall got = runCall({kMethodGet, id, {"font style"}, {}, {}});
  EXPECT_EQ(got.texts.values(), (Texts{"italic bold"}));
  EXPECT_EQ(test::windows::numbersOf(got), (Numbers{3}));
  EXPECT_EQ(raisedBy([&] { runCall({kMethodSet, id, {"font style"}, {}, {"heavy"}}); }), err::kUnknownFontStyle);
}

TEST_F(WindowObjects, AFontChangeOnAShownWindowIsMeasuredAtOnce) {
  const int32_t id = createWindow();
  method(kMethodShow, id);
  // A copy, because the SET below measures the font again and overwrites the value in the record.
  const int32_t small = windowRecord(id).font->lineHeight;
  setNumbers(id, {"font size"}, {30});
  EXPECT_GT(windowRecord(id).font->lineHeight, small);
  const Numbers metrics = getNumbers(id, {"font metrics"});
  ASSERT_EQ(metrics.size(), 6u);
  // The fifth number is the sum of the first three, so the check holds for whatever font the
  // machine supplies.
  EXPECT_EQ(metrics[4], metrics[0] + metrics[1] + metrics[2]);
  EXPECT_EQ(metrics[5], 1);
}

TEST_F(WindowObjects, TheTypeIsCheckedAlwaysAndStoredOnlyBeforeCreation) {
  const int32_t id = createWindow({"type"}, {7});
  EXPECT_EQ(getNumbers(id, {"type"}), (Numbers{7}));
  method(kMethodShow, id);
  // Type 2 is valid, so it is accepted without effect and 7 remains. Type 4 is refused even though
  // it would not have been stored either.
  setNumbers(id, {"type"}, {2});
  EXPECT_EQ(getNumbers(id, {"type"}), (Numbers{7}));
  EXPECT_EQ(raisedBy([&] { setNumbers(id, {"type"}, {4}); }), err::kUnknownWindowType);
}

// The parent attribute is left at its start value of -1, and SHOW then falls back to the default
// window.
TEST_F(WindowObjects, AChildWindowWithoutParentOpensInsideTheDefaultWindow) {
  const int32_t id = createWindow({"type", "visible"}, {7, 1});
  method(kMethodShow, id);
  EXPECT_EQ(windowRecord(id).toolkitWindow->parent, windowRecord(kDefaultWindow).toolkitWindow);
}

TEST_F(WindowObjects, AParentWithoutAToolkitWindowCannotTakeAWindow) {
  const int32_t parent = createWindow();
  const int32_t id = createWindow({"type", "parent"}, {2, static_cast<double>(parent)});
  // The parent has a slot but was not shown, so there is no toolkit window to open inside. The
  // failed SHOW must leave the record at kNeverShown, because the same window is shown
  // successfully further down.
  EXPECT_EQ(raisedBy([&] { method(kMethodShow, id); }), err::kUnableToShowWindow);
  EXPECT_EQ(windowRecord(id).shown, ShownState::kNeverShown);
  // SET takes a parent id without checking it; the refusal comes from SHOW.
  setNumbers(id, {"parent"}, {99});
  EXPECT_EQ(raisedBy([&] { method(kMethodShow, id); }), err::kUnableToShowWindow) << "a slot never used";
  setNumbers(id, {"parent"}, {static_cast<double>(parent)});
  method(kMethodShow, parent);
  method(kMethodShow, id);
  EXPECT_EQ(windowRecord(id).toolkitWindow->parent, windowRecord(parent).toolkitWindow);
}

// One SET on a window that has a vertical bar and was not shown. The entries of set and values
// belong together by position, and expected lists all six settings, so a change to a neighbouring
// one is noticed too.
struct ScrollCase {
  const char* name;
  std::vector<std::string> set;
  Numbers values;
  Numbers expected;  // single, page, position, start, end, proportion
};

class WindowScrollSettings : public WindowObjects, public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(WindowScrollSettings, FollowTheRulesOfEverySet) {
  const ScrollCase& c = GetParam();
  const int32_t id = createWindow({"vscroll"}, {1});
  setNumbers(id, c.set, c.values);
  EXPECT_EQ(getNumbers(id, {"single vertical", "page vertical", "position vertical", "start range vertical",
                            "end range vertical", "proportion vertical"}),
            c.expected);
}

// Values are applied in the order of their names. A start of 150 passes the end of 100 and pulls
// it up to 150. In the next case 40 is accepted first, as it lies below 100; then the end of 20
// pulls the start down to 20. The page of -7 shows that step sizes are not limited as positions
// are.
const ScrollCase kScrollCases[] = {
    {"start_values", {}, {}, {1, 10, 0, 0, 100, 1}},
    {"negatives_become_zero", {"position vertical", "start range vertical"}, {-5, -3}, {1, 10, 0, 0, 100, 1}},
    {"start_past_end_raises_the_end", {"start range vertical"}, {150}, {1, 10, 0, 150, 150, 1}},
    {"end_below_start_lowers_the_start",
     {"start range vertical", "end range vertical"},
     {40, 20},
     {1, 10, 0, 20, 20, 1}},
    {"proportion_below_two_is_one", {"proportion vertical"}, {0}, {1, 10, 0, 0, 100, 1}},
    {"single_and_page_as_given",
     {"single vertical", "page vertical", "proportion vertical"},
     {3, -7, 12},
     {3, -7, 0, 0, 100, 12}},
};

// GoogleTest accepts letters, digits and underscores in these names and wants them unique, so the
// case names have to keep to that.
INSTANTIATE_TEST_SUITE_P(Rules, WindowScrollSettings, ::testing::ValuesIn(kScrollCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowObjects, ScrollSettingsOfABarTheWindowLacksGiveNothing) {
  const int32_t id = createWindow();
  // The two 7s go in as numbers of the call. They must not survive among the answers, where they
  // would look like settings of a bar.
  ObjectCall got = runCall({kMethodGet, id, {"position vertical", "single horizontal", "textedit"}, {7, 7}, {}});
  EXPECT_EQ(test::windows::numbersOf(got), (Numbers{-1})) << "only the text edit answer, -1 without bars";
  // "position vertical" has no bar to act on but uses up the 50; otherwise "pen color" would get
  // 50 instead of 4.
  setNumbers(id, {"position vertical", "pen color"}, {50, 4});
  EXPECT_EQ(getNumbers(id, {"pen color"}), (Numbers{4})) << "the value is taken all the same";
}

TEST_F(WindowObjects, AShownBarKeepsItsThumbInsideTheRange) {
  const int32_t id = createWindow({"vscroll", "visible"}, {1, 1});
  method(kMethodShow, id);
  // The range is still 0 to 100. With a proportion of 10 the highest position is 100 - 10 = 90, so
  // 95 is lowered to 90.
  setNumbers(id, {"proportion vertical", "position vertical"}, {10, 95});
  EXPECT_EQ(getNumbers(id, {"position vertical"}), (Numbers{90})) << "lowered to the end less the proportion";
  EXPECT_EQ(windowRecord(id).verticalScroll.position, 90);
  setNumbers(id, {"textedit"}, {205});
  EXPECT_EQ(getNumbers(id, {"textedit"}), (Numbers{205}));
}

TEST_F(WindowObjects, CursorNamesSelectThePointerOnceTheWindowExists) {
  struct Case {
    const char* set;
    const char* expected;
  };
  const int32_t id = createWindow();
  runCall({kMethodSet, id, {"cursor"}, {}, {"wait"}});
  EXPECT_EQ(getTexts(id, {"cursor"}), (Texts{"ARROW"})) << "taken and ignored before creation";
  method(kMethodShow, id);
  // The cases build on one another. "user" and "Wait" are not accepted and leave the CROSS that
  // "PLUS" set, so changing the order changes what they expect. Names count in all small or all
  // capital letters, not mixed.
  for (Case c : {Case{"ibeam", "IBEAM"}, Case{"PLUS", "CROSS"}, Case{"user", "CROSS"}, Case{"Wait", "CROSS"},
                 Case{"WAIT", "WAIT"}, Case{"arrow", "ARROW"}}) {
    runCall({kMethodSet, id, {"cursor"}, {}, {c.set}});
    EXPECT_EQ(getTexts(id, {"cursor"}), (Texts{c.expected})) << c.set;
  }
  runCall({kMethodSet, id, {"cursor"}, {}, {"cross"}});
  EXPECT_EQ(xp_win_get_cursor(windowRecord(id).toolkitWindow), 32515);
}

TEST_F(WindowObjects, FocusOrderMovesAControlWithinTheList) {
  const int32_t id = createWindow();
  // The list is written straight into the record, since the order of the ids is all that matters
  // here.
  windowRecord(id).controls = {201, 202, 203};
  // The numbers are an id and its new place, counted from 0. GET puts the length of the list
  // first, hence the 3 before the ids.
  setNumbers(id, {"focus order"}, {203, 0});
  EXPECT_EQ(getNumbers(id, {"focus order"}), (Numbers{3, 203, 201, 202}));
  setNumbers(id, {"focus order"}, {203, 99});
  EXPECT_EQ(getNumbers(id, {"focus order"}), (Numbers{3, 201, 202, 203})) << "past the end: the last place";
  setNumbers(id, {"focus order"}, {999, 0});
  EXPECT_EQ(getNumbers(id, {"focus order"}), (Numbers{3, 201, 202, 203})) << "an id not listed changes nothing";
}

TEST_F(WindowObjects, TheScreenAreaTurnsFractionsIntoPixels) {
  const int32_t id = createWindow({"rectangle", "visible"}, {0, 100, 50, 0, 1});
  method(kMethodShow, id);
  ASSERT_EQ(windowRecord(id).clientWidth, 101);
  ASSERT_EQ(windowRecord(id).clientHeight, 51);
  setNumbers(id, {"screen"}, {0, 1, 0, 1});
  EXPECT_EQ(getNumbers(id, {"screen"}), (Numbers{0, 100, 51, 1}));
  // The client area is 101 by 51. Across, a fraction is multiplied by 100: 0.5 gives 50 and 0.75
  // gives 75. Down, it counts from the bottom, as 51 less 50 times the fraction: 0.2 gives 41 and
  // 0.8 gives 11.
  setNumbers(id, {"screen"}, {0.5, 0.75, 0.2, 0.8});
  EXPECT_EQ(getNumbers(id, {"screen"}), (Numbers{50, 75, 41, 11}));
}

TEST_F(WindowObjects, TheUserRectangleKeepsItsNumbersAsGiven) {
  const int32_t id = createWindow();
  // Unlike "rectangle", these numbers keep their fractions and no edge is moved by one.
  setNumbers(id, {"user rectangle"}, {-1.5, 2.25, 0, 1000});
  EXPECT_EQ(getNumbers(id, {"user rectangle"}), (Numbers{-1.5, 2.25, 0, 1000}));
}

TEST_F(WindowObjects, FreeOfTheDefaultWindowHidesItAndKeepsItsSlot) {
  method(kMethodFree, kDefaultWindow);
  EXPECT_FALSE(windowRecord(kDefaultWindow).isFree());
  EXPECT_EQ(windowRecord(kDefaultWindow).shown, ShownState::kHidden);
  method(kMethodShow, kDefaultWindow);
  EXPECT_EQ(windowRecord(kDefaultWindow).shown, ShownState::kShown);
}

TEST_F(WindowObjects, FreeReturnsTheSlotShownOrNotAndLeavesTheDefaultWindowCurrent) {
  const int32_t never = createWindow();
  const int32_t shown = createWindow();
  method(kMethodShow, shown);
  ASSERT_EQ(currentWindowIndex(), shown);
  method(kMethodFree, never);
  // The window being freed is the current one, so drawing must be handed to the default window
  // before the slot goes.
  method(kMethodFree, shown);
  EXPECT_TRUE(windowRecord(never).isFree());
  EXPECT_TRUE(windowRecord(shown).isFree());
  EXPECT_EQ(currentWindowIndex(), kDefaultWindow);
  // Freeing the highest slot does not shrink the range of known ids: the answer is the code for a
  // freed id, not the one for an unknown id.
  EXPECT_EQ(raisedBy([&] { method(kMethodShow, shown); }), err::kFreedObjectId);
}

TEST_F(WindowObjects, FreeFreesTheControlsOfTheWindow) {
  const int32_t id = createWindow();
  // The first number of CREATE chooses the kind of object, 2 for the control and 0 for the
  // graphic.
  const int32_t control = runCall({kMethodCreate, 0, {}, {2}, {}}).newId;
  const int32_t graphic = runCall({kMethodCreate, 0, {}, {0}, {}}).newId;
  // Neither CREATE returned 4321; FREE has to get past such an entry without raising an error.
  windowRecord(id).controls = {control, graphic, 4321};
  method(kMethodFree, id);
  EXPECT_EQ(liveObject(control), nullptr);
  EXPECT_NE(liveObject(graphic), nullptr) << "only controls are freed";
}

TEST_F(WindowObjects, SelectNeedsAWindowThatWasShown) {
  const int32_t id = createWindow();
  EXPECT_EQ(raisedBy([&] { method(kMethodSelect, id, {1}); }), err::kCantSelectUnshown);
  method(kMethodShow, id);
  // The default window is selected first so that the later switch back to the new window can be
  // seen.
  method(kMethodSelect, kDefaultWindow, {1});
  EXPECT_EQ(currentWindowIndex(), kDefaultWindow);
  // The first SHOW left the window hidden. Flag 1 alone makes it current and is allowed; 3 also
  // asks for the front, which a hidden window cannot take.
  EXPECT_EQ(raisedBy([&] { method(kMethodSelect, id, {3}); }), err::kCantSelectUnshown) << "hidden, to the front";
  method(kMethodSelect, id, {1});
  EXPECT_EQ(currentWindowIndex(), id) << "hidden windows may still be drawn in";
}

// The call lists the method, the id, the attribute names, the numbers and the texts, in that
// order.
struct ErrorCase {
  const char* name;
  WindowCall call;
  ErrorCode code;
};

class WindowCallErrors : public WindowObjects, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(WindowCallErrors, RaiseTheirCodes) {
  // This prepares the ids the table relies on: 1 is in use, 2 was used and freed, and 3 was never
  // handed out.
  ASSERT_EQ(createWindow(), 1);
  ASSERT_EQ(createWindow(), 2);
  method(kMethodFree, 2);
  EXPECT_EQ(raisedBy([&] { runCall(GetParam().call); }), GetParam().code);
}

// Rows with id 0 address the default window. The kNotEnoughValues rows fall short by the smallest
// step where they can: "rectangle" gets three of its four numbers. The last row asks for kind 5, a
// printer window, which needs a title text.
const ErrorCase kErrorCases[] = {
    {"id_above_the_highest", {kMethodGet, 3, {"title"}, {}, {}}, err::kUnknownObjectId},
    {"negative_id", {kMethodShow, -5, {}, {}, {}}, err::kUnknownObjectId},
    {"freed_slot", {kMethodGet, 2, {"title"}, {}, {}}, err::kFreedObjectId},
    {"unknown_method", {19, 1, {}, {}, {}}, err::kUnknownWindowMethod},
    {"text_edit_method", {20, 1, {}, {}, {}}, err::kUnknownWindowMethod},
    {"new_page_of_a_window", {17, 1, {}, {}, {}}, err::kUnknownWindowType},
    {"next_band_of_a_window", {18, 0, {}, {}, {}}, err::kUnknownWindowType},
    {"unknown_attribute", {kMethodGet, 1, {"colour"}, {}, {}}, err::kUnknownAttribute},
    {"help_attribute", {kMethodSet, 1, {"help topic"}, {1}, {}}, err::kAttributeNotUsed},
    {"set_font_metrics", {kMethodSet, 1, {"font metrics"}, {1}, {}}, err::kAttributeNotUsed},
    {"font_metrics_before_show", {kMethodGet, 1, {"font metrics"}, {}, {}}, err::kAttributeNotUsed},
    {"font_size_zero", {kMethodSet, 1, {"font size"}, {0}, {}}, err::kFontSizeNotPositive},
    {"pen_pattern_3", {kMethodSet, 1, {"pen pattern"}, {3}, {}}, err::kUnknownPenPattern},
    {"brush_pattern_9", {kMethodSet, 1, {"brush pattern"}, {9}, {}}, err::kUnknownBrushPattern},
    {"rectangle_short", {kMethodSet, 1, {"rectangle"}, {1, 2, 3}, {}}, err::kNotEnoughValues},
    {"title_without_text", {kMethodSet, 1, {"title"}, {}, {}}, err::kNotEnoughValues},
    {"select_without_flags", {kMethodSelect, 0, {}, {}, {}}, err::kNotEnoughValues},
    {"scroll_with_six_numbers", {13, 0, {}, {0, 1, 2, 3, 4, 5}, {}}, err::kNotEnoughValues},
    {"printer_window_without_title", {kMethodCreate, 0, {}, {5}, {}}, err::kNotEnoughValues},
};

INSTANTIATE_TEST_SUITE_P(Windows, WindowCallErrors, ::testing::ValuesIn(kErrorCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvel

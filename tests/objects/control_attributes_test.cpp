// The attributes of controls that are not shown yet, COPY of controls, and groups: what SET
// stores and GET gives, the start values each control type brings, and the errors of each.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "object_call_testing.h"
#include "objects/object_display.h"
#include "objects/object_errors.h"
#include "runtime/runtime.h"

namespace korvel {
namespace {

using namespace korvel::test;
using korvel::testing::raisedBy;
using Numbers = std::vector<int32_t>;
using Texts = std::vector<std::string>;

// Each test starts from an emptied object table, so ids count from 101 again. That is what lets
// the expected values below name ids as plain numbers.
class Controls : public ::testing::Test {
 protected:
  void SetUp() override {
    wireObjectDisplay();
    clearObjectTable();
  }
  // The objects are freed while the table still lists them, and the table is emptied after that,
  // so nothing a test created carries over into the next one.
  void TearDown() override {
    freeAll();
    clearObjectTable();
  }
  // A control of `type`, the rectangle set before the type as CREATE lists allow.
  int32_t control(double type) { return create({2, type}, {"control type"}); }
};

// One row: the row's name, the control type number, the attributes to ask for and the numbers they
// give. The answers of one GET come back as a single flat list in the order of the names.
struct StartValues {
  const char* name;
  int32_t type;
  std::vector<std::string> attributes;
  Numbers expected;
};

// Joining the fixture with the parameter interface gives each row its own SetUp and TearDown, so a
// row never sees the controls of the row before.
class ControlStartValues : public Controls, public ::testing::WithParamInterface<StartValues> {};

// The control is created from its type alone, so the numbers read back are those the type itself
// brings.
TEST_P(ControlStartValues, ComeWithTheType) {
  const StartValues& c = GetParam();
  EXPECT_EQ(getNumbers(control(c.type), c.attributes), c.expected);
}

// Types differ in what they start with: "text justify" is 1 for type 12 but 0 for type 14, and
// type 18 is not sensitive while type 22 is. The cid 101 in the last row is the first id handed
// out after the table was emptied.
const StartValues kStartValues[] = {
    {"push_button_centres", 12, {"text justify", "state", "default", "button group"}, {1, 0, 0, 0}},
    {"check_box_left", 14, {"text justify", "state"}, {0, 0}},
    {"horizontal_bar",
     15,
     {"single increment", "page increment", "position", "start range", "end range", "proportion", "textedit"},
     {1, 10, 1, 0, 100, 1, 0}},
    {"vertical_bar_without_a_height_pages_by_10", 16, {"page increment"}, {10}},
    {"static_text_is_not_sensitive", 18, {"sensitive", "control type"}, {0, 18}},
    {"list_box_single_selection", 19, {"selection mode", "selection"}, {0, 0}},
    {"group_box_keeps_sensitivity", 22, {"sensitive", "cid"}, {1, 101}},
};
// The row's name becomes part of the test's name, so it must be unique in its table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Types, ControlStartValues, ::testing::ValuesIn(kStartValues),
                         [](const auto& info) { return std::string(info.param.name); });

// The rectangle numbers run left, right, bottom, top. From 10 to 110 is about 100 high, which is
// five lines of 20, so the page increment is 5. From 10 to 15 is less than one line, and the value
// falls back to 10.
TEST_F(Controls, AVerticalBarPagesByTheLinesOfTheOwnerWindowsFontItIsHigh) {
  WindowRecord& owner = currentWindowRecord();
  // The record belongs to the current window, not to this test, so its font is set aside and put
  // back at the end. The checks in between are EXPECTs, which carry on after a failure and so
  // still reach the restore.
  auto saved = std::move(owner.font);
  owner.font = std::make_unique<FontRecord>();
  owner.font->lineHeight = 20;
  const int32_t tall = create({2, 10, 30, 110, 10, 16}, {"rectangle", "control type"});
  const int32_t low = create({2, 10, 30, 15, 10, 16}, {"rectangle", "control type"});
  EXPECT_EQ(getNumbers(tall, {"page increment"}), Numbers{5});
  EXPECT_EQ(getNumbers(low, {"page increment"}), Numbers{10}) << "less than a line pages by 10";
  owner.font = std::move(saved);
}

// 11 and 24 lie directly outside the accepted range. -1 is refused as an input although GET gives
// it for a control that has no type.
TEST_F(Controls, ControlTypesOutside12To23AreRefused) {
  for (double type : {11.0, 24.0, -1.0}) {
    EXPECT_EQ(raisedBy([&] { create({2, type}, {"control type"}); }), err::kUnknownControlType) << type;
  }
  // CREATE accepts a control without a type: GET then gives -1 for the type, and the cid is the
  // object's own id. Only SHOW insists on a type and raises the same code as a type out of range.
  const int32_t untyped = create({2});
  EXPECT_EQ(getNumbers(untyped, {"control type", "cid"}), (Numbers{-1, untyped}));
  EXPECT_EQ(raisedBy([&] { run({kMethodShow, untyped, {}, {}, {}}); }), err::kUnknownControlType);
}

struct NotUsed {
  const char* name;
  int32_t type;
  int32_t method;
  std::string attribute;
};

class AttributesNotUsed : public Controls, public ::testing::WithParamInterface<NotUsed> {};

// Four numbers and two texts go with every call, whatever the attribute, so a shortage of values
// cannot be the reason for the error.
TEST_P(AttributesNotUsed, RaiseForTheType) {
  const NotUsed& c = GetParam();
  const int32_t id = control(c.type);
  EXPECT_EQ(raisedBy([&] { run({c.method, id, {c.attribute}, {1, 1, 1, 1}, {"a", "b"}}); }), err::kAttributeNotUsed);
}

// Being refused can depend on the method and on the type. "button group" can be read, as the start
// values show, but not set, and "selection mode" belongs to type 19 but not to type 20.
const NotUsed kNotUsed[] = {
    {"state_of_a_scroll_bar", 15, kMethodSet, "state"},
    {"text_of_a_list_box", 19, kMethodGet, "text"},
    {"position_of_a_button", 12, kMethodGet, "position"},
    {"title_of_a_push_button", 12, kMethodSet, "title"},
    {"format_of_static_text", 18, kMethodSet, "format"},
    {"selection_get_of_an_edit_field", 17, kMethodGet, "selection"},
    {"selection_mode_of_a_list_button", 20, kMethodSet, "selection mode"},
    {"list_of_an_edit_field", 17, kMethodSet, "list"},
    {"exit_char_of_a_list_edit", 21, kMethodSet, "exit char"},
    {"button_group_set", 13, kMethodSet, "button group"},
    {"text_edit_attribute_on_a_button", 12, kMethodSet, "font size"},
    {"visible_set", 12, kMethodSet, "visible"},
    {"graphic_only_number_on_a_control", 12, kMethodGet, "margin"},
};
INSTANTIATE_TEST_SUITE_P(Types, AttributesNotUsed, ::testing::ValuesIn(kNotUsed),
                         [](const auto& info) { return std::string(info.param.name); });

// The three numbers go to "state", "default" and "text justify" in turn. Had "up icon" taken one,
// "default" would have received 2 instead of -3. State and default keep only the sign, so 7 reads
// back as 1 and -3 as -1, while the justification 2 is stored as given.
TEST_F(Controls, ButtonsKeepSignsTextsAndTakeTheIconsWithoutValues) {
  const int32_t id = control(14);
  ObjectCall set = run(
      {kMethodSet, id, {"state", "up icon", "default", "text", "down icon", "text justify"}, {7, -3, 2}, {"~Check"}});
  EXPECT_FALSE(set.numbers.answered());
  EXPECT_EQ(getNumbers(id, {"state", "default", "text justify"}), (Numbers{1, -1, 2}));
  EXPECT_EQ(getTexts(id, {"text"}), Texts{"~Check"});
  run({kMethodSet, id, {"state"}, {0}, {}});
  EXPECT_EQ(getNumbers(id, {"state"}), Numbers{0});
}

// Texts are handed out in the order of the names. In the second SET "name" takes "other" and
// nothing is left for "format", which is then emptied instead of keeping "###" or raising an
// error.
TEST_F(Controls, FormatWithoutATextLeftSetsNoneAndTakesNothing) {
  for (double type : {17.0, 21.0}) {
    const int32_t id = control(type);
    run({kMethodSet, id, {"format", "name"}, {}, {"###", "field"}});
    ObjectCall nothingLeft = run({kMethodSet, id, {"name", "format"}, {}, {"other"}});
    EXPECT_EQ(getTexts(id, {"format", "name"}), (Texts{"", "other"})) << type;
    EXPECT_FALSE(nothingLeft.texts.answered()) << type;
    // The format is filled again so that the SET with no texts at all has something to clear.
    run({kMethodSet, id, {"format"}, {}, {"###"}});
    EXPECT_EQ(raisedBy([&] { run({kMethodSet, id, {"format"}, {}, {}}); }), 0) << "an empty list is no error";
    EXPECT_EQ(getTexts(id, {"format"}), Texts{""}) << type;
  }
}

struct ScrollCase {
  const char* name;
  std::vector<std::string> attributes;
  std::vector<double> values;
  Numbers expected;  // position, start range, end range, proportion
};

class ScrollRules : public Controls, public ::testing::WithParamInterface<ScrollCase> {};

// Only the attributes of the row are set, so the other expected numbers are the start values:
// position 1, range 0 to 100, proportion 1.
TEST_P(ScrollRules, KeepTheRangeInOrder) {
  const ScrollCase& c = GetParam();
  const int32_t id = control(16);
  run({kMethodSet, id, c.attributes, c.values, {}});
  EXPECT_EQ(getNumbers(id, {"position", "start range", "end range", "proportion"}), c.expected);
}

// Attributes act one after the other. In the third row the start becomes 50 while the end is still
// 100, then the end 20 pulls the start down to 20. The position is not moved into the new range:
// it stays 1 even when the range becomes 150 to 150.
const ScrollCase kScrollCases[] = {
    {"negatives_become_0", {"position", "start range", "end range"}, {-5, -1, -2}, {0, 0, 0, 1}},
    {"a_start_past_the_end_raises_the_end", {"start range"}, {150}, {1, 150, 150, 1}},
    {"an_end_before_the_start_lowers_the_start", {"start range", "end range"}, {50, 20}, {1, 20, 20, 1}},
    {"proportion_below_2_is_1", {"proportion"}, {0}, {1, 0, 100, 1}},
    {"proportion_kept_from_2", {"proportion", "position"}, {8, 40}, {40, 0, 100, 8}},
};
INSTANTIATE_TEST_SUITE_P(Settings, ScrollRules, ::testing::ValuesIn(kScrollCases),
                         [](const auto& info) { return std::string(info.param.name); });

// "list" takes a count from the numbers and then that many texts, so in {3, 2} the 3 counts the
// items and the 2 is the selection mode.
TEST_F(Controls, ListsReplaceTheirItemsAndNeedAllTheirTexts) {
  const int32_t id = control(19);
  run({kMethodSet, id, {"list", "selection mode"}, {3, 2}, {"one", "", "three"}});
  EXPECT_EQ(getTexts(id, {"list"}), (Texts{"one", "", "three"})) << "an empty text is an empty item";
  EXPECT_EQ(getNumbers(id, {"selection mode"}), Numbers{2});
  run({kMethodSet, id, {"selection mode"}, {5}, {}});
  EXPECT_EQ(getNumbers(id, {"selection mode"}), Numbers{2}) << "other modes are ignored";
  // Three items are announced and two texts given. The call must fail before the old items are
  // dropped, which the size check after it proves.
  EXPECT_EQ(raisedBy([&] { run({kMethodSet, id, {"list"}, {3}, {"a", "b"}}); }), err::kNotEnoughValues);
  EXPECT_EQ(getTexts(id, {"list"}).size(), 3u) << "a short list changes nothing";
  run({kMethodSet, id, {"list"}, {-4}, {}});
  EXPECT_TRUE(getTexts(id, {"list"}).empty()) << "a negative count is no items";
}

// A positive number adds a key and a negative one removes the key of the same size. GET lists the
// keys in slot order and skips empty slots, so 8, added last, comes first because it took the slot
// that 13 left.
TEST_F(Controls, ExitKeysAreKeptOnceAndFillRemovedSlots) {
  const int32_t id = control(17);
  for (int key : {13, 27, 9}) run({kMethodSet, id, {"exit char"}, {static_cast<double>(key)}, {}});
  run({kMethodSet, id, {"exit char"}, {27}, {}});
  EXPECT_EQ(getNumbers(id, {"exit char"}), (Numbers{13, 27, 9})) << "a key present is not added twice";
  run({kMethodSet, id, {"exit char"}, {-13}, {}});
  EXPECT_EQ(getNumbers(id, {"exit char"}), (Numbers{27, 9}));
  run({kMethodSet, id, {"exit char"}, {8}, {}});
  EXPECT_EQ(getNumbers(id, {"exit char"}), (Numbers{8, 27, 9})) << "the removed slot is reused";
  // This number has no positive counterpart in 32 bits, so turning its sign around would overflow.
  // It has to count as a key that is not there.
  run({kMethodSet, id, {"exit char"}, {-2147483648.0}, {}});
  EXPECT_EQ(getNumbers(id, {"exit char"}), (Numbers{8, 27, 9})) << "removing a key not present changes nothing";
}

struct FullFieldSet {
  const char* name;
  double key;
};

class ExitKeysOfAFullField : public Controls, public ::testing::WithParamInterface<FullFieldSet> {};

// Once ten slots have been used, a removal is refused as well as an eleventh key.
TEST_P(ExitKeysOfAFullField, RefuseEverySet) {
  // The keys 100 to 109 fill the ten slots, so 104 and -100 in the table below refer to keys that
  // are present.
  const int32_t id = control(17);
  for (int key = 100; key < 110; ++key) run({kMethodSet, id, {"exit char"}, {static_cast<double>(key)}, {}});
  const Numbers ten = getNumbers(id, {"exit char"});
  ASSERT_EQ(ten.size(), 10u);
  EXPECT_EQ(raisedBy([&] { run({kMethodSet, id, {"exit char"}, {GetParam().key}, {}}); }), err::kTooManyExitChars);
  EXPECT_EQ(getNumbers(id, {"exit char"}), ten);
}

// With a slot still unused these calls would add a key, change nothing or remove one. In a full
// field each raises the same code and leaves the ten keys as they were.
const FullFieldSet kFullFieldSets[] = {
    {"a_new_key", 200},
    {"a_key_present", 104},
    {"removing_a_key", -100},
    {"removing_a_key_not_present", -13},
    {"the_most_negative_number", -2147483648.0},
};
INSTANTIATE_TEST_SUITE_P(Keys, ExitKeysOfAFullField, ::testing::ValuesIn(kFullFieldSets),
                         [](const auto& info) { return std::string(info.param.name); });

// For type 19 the numbers are a count followed by the items, so {1, 3} selects item 3 and {1}
// alone lacks its item. Type 20 takes just the item number, with no count before it.
TEST_F(Controls, AListSelectionIsStoredUntilShownAndGetGivesNoneBefore) {
  const int32_t box = control(19);
  const int32_t button = control(20);
  run({kMethodSet, box, {"selection"}, {1, 3}, {}});
  run({kMethodSet, button, {"selection"}, {2}, {}});
  EXPECT_EQ(getNumbers(box, {"selection"}), Numbers{0});
  EXPECT_EQ(raisedBy([&] { run({kMethodSet, box, {"selection"}, {1}, {}}); }), err::kNotEnoughValues);
}

TEST_F(Controls, CopyTakesTheSettingsOfTheType) {
  const int32_t list = control(19);
  // The numbers are shared out in turn: 2 items for "list", then for "selection" a count of 1 and
  // the item 1. "name" takes the third text, after the two items.
  run({kMethodSet, list, {"list", "selection", "name"}, {2, 1, 1}, {"a", "b", "named"}});
  const int32_t bar = control(15);
  run({kMethodSet, bar, {"end range", "position"}, {50, 7}, {}});
  // COPY answers with the id of the new object. Using at(0) makes a missing answer throw, which
  // fails the test, instead of reading past the end of the list.
  const int32_t listCopy = integers(run({kMethodCopy, list, {}, {}, {}}).numbers).at(0);
  const int32_t barCopy = integers(run({kMethodCopy, bar, {}, {}, {}}).numbers).at(0);
  EXPECT_EQ(getTexts(listCopy, {"list", "name"}), (Texts{"a", "b", ""})) << "the name stays with the original";
  EXPECT_EQ(getNumbers(listCopy, {"control type"}), Numbers{19});
  EXPECT_EQ(getNumbers(barCopy, {"end range", "position", "cid"}), (Numbers{50, 7, barCopy}));
}

// ---- groups ----

int32_t group(std::vector<double> numbers) { return create(numbers); }

// The numbers that create a group are 4 for a group, its type (0 for a radio group), the add flag,
// a count and that many member ids. SET takes the same list from the add flag on.
TEST_F(Controls, GroupsListTheirMembersAndKnowWhichIsOn) {
  const int32_t a = control(13), b = control(13), c = control(13);
  const int32_t radio = group({4, 0, 1, 2, static_cast<double>(a), static_cast<double>(b)});
  EXPECT_EQ(radio, kFirstGroupId);
  run({kMethodSet, radio, {}, {1, 1, static_cast<double>(c)}, {}});
  run({kMethodSet, radio, {}, {0, 1, static_cast<double>(a)}, {}});
  EXPECT_EQ(getNumbers(radio, {}), (Numbers{0, a, b, c})) << "no names is the group; add flag 0 adds nothing";
  // With no button on, "on" gives id 0 and place -1. Places count from 0, so c as the third member
  // gives 2 further down.
  EXPECT_EQ(getNumbers(radio, {"on"}), (Numbers{0, -1}));
  EXPECT_EQ(getNumbers(b, {"button group"}), Numbers{radio});
  run({kMethodSet, c, {"state"}, {1}, {}});
  EXPECT_EQ(getNumbers(radio, {"group", "on"}), (Numbers{0, a, b, c, c, 2}));
  run({kMethodFree, b, {}, {}, {}});
  EXPECT_EQ(getNumbers(radio, {"group"}), (Numbers{0, a, c})) << "a freed member leaves the group";
  // Freeing a group leaves its members alive but outside any group, which is why a can still be
  // asked and answers 0.
  run({kMethodFree, radio, {}, {}, {}});
  EXPECT_EQ(getNumbers(a, {"button group"}), Numbers{0});
  EXPECT_EQ(group({4, 3}), radio) << "the freed id is handed out again";
}

// An object is in one group at a time: adding the shape to the second group takes it out of the
// first. The type of a plain group, such as 5, is read back as it was given.
TEST_F(Controls, PlainGroupsTakeGraphicsAndControlsAndMoveThemBetweenGroups) {
  const int32_t shape = create({0, 2}, {"graphic type"});
  const int32_t button = control(12);
  const int32_t first = group({4, 1, 1, 2, static_cast<double>(shape), static_cast<double>(button)});
  const int32_t second = group({4, 5});
  run({kMethodSet, second, {}, {1, 1, static_cast<double>(shape)}, {}});
  EXPECT_EQ(getNumbers(first, {"group"}), (Numbers{1, button}));
  EXPECT_EQ(getNumbers(second, {"group"}), (Numbers{5, shape}));
  // The shape was once listed in this group, so freeing it must not clear the membership the shape
  // now has in the second one.
  run({kMethodFree, first, {}, {}, {}});
  EXPECT_EQ(getNumbers(second, {"group"}), (Numbers{5, shape})) << "freeing the old group leaves the mover alone";
}

struct GroupError {
  const char* name;
  Call call;
  ErrorCode code;
};

class GroupErrors : public Controls, public ::testing::WithParamInterface<GroupError> {};

// The order of these calls fixes the ids the table uses. Controls and graphics share one numbering
// from 101, and groups have their own from 15001.
TEST_P(GroupErrors, RaiseTheirCodes) {
  control(12);                       // 101
  create({0, 2}, {"graphic type"});  // 102
  group({4, 0});                     // 15001, a radio group
  group({4, 1});                     // 15002, freed below
  run({kMethodFree, 15002, {}, {}, {}});
  const GroupError& c = GetParam();
  EXPECT_EQ(raisedBy([&] { run(c.call); }), c.code);
}

// A freed id and an id never handed out raise different codes: 15002 was freed, while 15003 and
// 15000 lie directly after and before the ids given so far. {1, 2, 101} announces two members but
// names one, and 102 is refused in a radio group because it is a graphic.
const GroupError kGroupErrors[] = {
    {"select", {kMethodSelect, 15001, {}, {}, {}}, err::kUnknownGroupMethod},
    {"window_method", {8, 15001, {}, {}, {}}, err::kUnknownGroupMethod},
    {"text_edit_method", {20, 15001, {}, {}, {}}, err::kUnknownGroupMethod},
    {"freed", {kMethodGet, 15002, {}, {}, {}}, err::kFreedObjectId},
    {"never_handed_out", {kMethodShow, 15003, {}, {}, {}}, err::kUnknownObjectId},
    {"id_15000", {kMethodGet, 15000, {}, {}, {}}, err::kUnknownObjectId},
    {"set_short_of_ids", {kMethodSet, 15001, {}, {1, 2, 101}, {}}, err::kNotEnoughValues},
    {"set_without_count", {kMethodSet, 15001, {}, {1}, {}}, err::kNotEnoughValues},
    {"create_without_type", {kMethodCreate, 0, {}, {4}, {}}, err::kNotEnoughValues},
    {"radio_member_not_a_button", {kMethodSet, 15001, {}, {1, 1, 102}, {}}, err::kUnknownControlType},
    {"member_never_handed_out", {kMethodSet, 15001, {}, {1, 1, 300}, {}}, err::kUnknownObjectId},
    {"unknown_group_attribute", {kMethodGet, 15001, {"members"}, {}, {}}, err::kUnknownAttribute},
};
INSTANTIATE_TEST_SUITE_P(Calls, GroupErrors, ::testing::ValuesIn(kGroupErrors),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvel

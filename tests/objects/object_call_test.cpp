// The object table through the methods of `object call`: ids handed out and reused, the id
// ranges and their errors, the attribute tables' first-match lookup, and the core and graphic
// attributes with their value conventions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "object_call_testing.h"
#include "objects/attribute_tables.h"
#include "objects/attribute_values.h"
#include "objects/object_errors.h"
#include "objects/object_methods.h"
#include "support/value_testing.h"

namespace korvel {
namespace {

using namespace korvel::test;
using korvel::testing::raisedBy;

// The object table outlives a test, so it is cleared on both sides: before, so that the first id
// is 101 whatever ran earlier, and after, so that nothing is left for the next test.
class ObjectTable : public ::testing::Test {
 protected:
  void SetUp() override { clearObjectTable(); }
  void TearDown() override { clearObjectTable(); }
};

TEST_F(ObjectTable, HandsOutTheLowestFreeIdFirst) {
  EXPECT_EQ(create({2}), 101);
  EXPECT_EQ(create({0}), 102);
  EXPECT_EQ(create({0}), 103);
  // With 101 and 102 freed and 103 still live, the next ids are 101, 102 and then 104. The kind
  // plays no part: 102 was made with kind 0 and comes back for kind 2.
  run({kMethodFree, 101, {}, {}, {}});
  run({kMethodFree, 102, {}, {}, {}});
  EXPECT_EQ(create({2}), 101);
  EXPECT_EQ(create({2}), 102);
  EXPECT_EQ(create({2}), 104);
  freeAll();
}

TEST_F(ObjectTable, CreateHandsTheIdOverAtOnceSoAFailingAttributeLeavesTheObject) {
  // The 0 is the kind; then each name takes its number, so graphic type gets 2 and pen pattern
  // gets 3, which is refused.
  ObjectCall call = makeCall({kMethodCreate, 0, {"graphic type", "pen pattern"}, {0, 2, 3}, {}});
  int32_t stored = 0;
  // Called before the attributes are set, so the caller knows the id even though the CREATE ends
  // in an error, and can still free the object.
  call.storeNewId = [&](int32_t id) { stored = id; };
  EXPECT_EQ(raisedBy([&] { dispatchObjectCall(call); }), err::kUnknownPenPattern);
  EXPECT_EQ(stored, 101);
  EXPECT_EQ(getNumbers(101, {"graphic type"}), (std::vector<int32_t>{2})) << "the attribute before stays set";
  freeAll();
}

// One call that has to fail. The name becomes part of the test's name, so it may hold only
// letters, digits and underscores.
struct ErrorCase {
  const char* name;
  Call call;
  ErrorCode code;
};

class ObjectCallErrors : public ::testing::TestWithParam<ErrorCase> {};

// This class doesn't clear the table itself, so the body does so at both ends. The cases in
// kErrorCases rely on the three objects made here: 101 to 103 mean what the comments below say,
// and 104 is the first id not yet handed out. Another create here would break the case that asks
// for 104.
TEST_P(ObjectCallErrors, RaiseTheirCodes) {
  clearObjectTable();
  create({0, 2}, {"graphic type"});  // 101: a rectangle
  create({2});                       // 102: a control
  create({0, 2}, {"graphic type"});  // 103, freed below
  run({kMethodFree, 103, {}, {}, {}});
  const ErrorCase& c = GetParam();
  EXPECT_EQ(raisedBy([&] { run(c.call); }), c.code);
  clearObjectTable();
}

// Two pairs of codes are easy to mix up. An id that was handed out and released is freed, while
// one not yet given is unknown. An attribute missing from the object's table is unknown, as "pen
// color" for a control, while one that is in the table but doesn't fit the object is not used, as
// "start x" for a rectangle. In the empty rectangle 5, 5, 9, 1 left and right are both 5, so it
// has no width.
const ErrorCase kErrorCases[] = {
    {"id_above_19999", {kMethodGet, 20000, {"type"}, {}, {}}, err::kObjectIdOutOfRange},
    {"id_never_handed_out", {kMethodGet, 104, {"type"}, {}, {}}, err::kUnknownObjectId},
    {"id_100", {kMethodGet, 100, {"type"}, {}, {}}, err::kUnknownObjectId},
    {"id_10000", {kMethodGet, 10000, {"type"}, {}, {}}, err::kUnknownObjectId},
    {"freed_id", {kMethodGet, 103, {"type"}, {}, {}}, err::kFreedObjectId},
    {"create_kind_6", {kMethodCreate, 0, {}, {6}, {}}, err::kUnknownObjectType},
    {"create_kind_negative", {kMethodCreate, 0, {}, {-1}, {}}, err::kUnknownObjectType},
    {"create_without_kind", {kMethodCreate, 0, {}, {}, {}}, err::kNotEnoughValues},
    {"object_method_8", {8, 101, {}, {}, {}}, err::kUnknownObjectMethod},
    {"object_method_19", {19, 101, {}, {}, {}}, err::kUnknownObjectMethod},
    {"menu_select", {kMethodSelect, 10001, {}, {}, {}}, err::kUnknownObjectId},
    {"group_id", {kMethodGet, 15001, {"on"}, {}, {}}, err::kUnknownObjectId},
    {"unknown_attribute", {kMethodGet, 101, {"colour"}, {}, {}}, err::kUnknownAttribute},
    {"attribute_names_keep_their_case", {kMethodGet, 101, {"Name"}, {}, {}}, err::kUnknownAttribute},
    {"text_without_a_value", {kMethodSet, 101, {"name"}, {}, {}}, err::kNotEnoughValues},
    {"rectangle_with_three_numbers", {kMethodSet, 101, {"rectangle"}, {1, 2, 3}, {}}, err::kNotEnoughValues},
    {"set_visible", {kMethodSet, 101, {"visible"}, {1}, {}}, err::kAttributeNotUsed},
    {"pen_pattern_3", {kMethodSet, 101, {"pen pattern"}, {3}, {}}, err::kUnknownPenPattern},
    {"brush_pattern_9", {kMethodSet, 101, {"brush pattern"}, {9}, {}}, err::kUnknownBrushPattern},
    {"brush_pattern_0", {kMethodSet, 101, {"brush pattern"}, {0}, {}}, err::kUnknownBrushPattern},
    {"graphic_type_10", {kMethodSet, 101, {"graphic type"}, {10}, {}}, err::kUnknownGraphicType},
    {"empty_rectangle", {kMethodSet, 101, {"rectangle"}, {5, 5, 9, 1}, {}}, err::kObjectEmptyRectangle},
    {"start_x_of_no_arc", {kMethodSet, 101, {"start x"}, {1}, {}}, err::kAttributeNotUsed},
    {"image_width_of_no_image", {kMethodGet, 101, {"image width"}, {}, {}}, err::kAttributeNotUsed},
    {"no_pen_in_the_control_table", {kMethodGet, 102, {"pen color"}, {}, {}}, err::kUnknownAttribute},
};

INSTANTIATE_TEST_SUITE_P(Cases, ObjectCallErrors, ::testing::ValuesIn(kErrorCases),
                         [](const ::testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

TEST_F(ObjectTable, AnErrorAfterTheFirstAttributeKeepsWhatWasSet) {
  const int32_t id = create({0, 2}, {"graphic type"});
  EXPECT_EQ(raisedBy([&] {
              // Pen color takes the 7 and is set at once; pen pattern then refuses the 4. A SET
              // isn't undone as a whole when a later attribute fails.
              run({kMethodSet, id, {"pen color", "pen pattern"}, {7, 4}, {}});
            }),
            err::kUnknownPenPattern);
  EXPECT_EQ(getNumbers(id, {"pen color"}), (std::vector<int32_t>{7}));
  freeAll();
}

// A rectangle as given and as GET must answer it, for one graphic type.
struct RectangleCase {
  const char* name;
  int32_t graphicType;
  std::vector<double> given;     // left, right, bottom, top
  std::vector<int32_t> gotBack;  // left, right, bottom, top
};

class ObjectRectangles : public ::testing::TestWithParam<RectangleCase> {};

TEST_P(ObjectRectangles, AreStoredInOrderExceptForLines) {
  clearObjectTable();
  const RectangleCase& c = GetParam();
  // The numbers of the CREATE are the kind 0, the graphic type and the four edges, in the order in
  // which the names below take them.
  std::vector<double> numbers{0, static_cast<double>(c.graphicType)};
  numbers.insert(numbers.end(), c.given.begin(), c.given.end());
  const int32_t id = create(numbers, {"graphic type", "rectangle"});
  EXPECT_EQ(getNumbers(id, {"rectangle"}), c.gotBack);
  clearObjectTable();
}

// Bottom is the larger number because y grows downward. So 50, 10, 20, 60 has both pairs reversed
// and is stored as 10, 50, 60, 20. For the line types 1 and 5 the order is the direction from one
// end to the other, so nothing is swapped, and 5, 5, 7, 7 is allowed although another shape with
// no width is an error.
INSTANTIATE_TEST_SUITE_P(
    Cases, ObjectRectangles,
    ::testing::Values(RectangleCase{"in_order", 2, {10, 50, 60, 20}, {10, 50, 60, 20}},
                      RectangleCase{"reversed", 2, {50, 10, 20, 60}, {10, 50, 60, 20}},
                      RectangleCase{"line_keeps_its_direction", 1, {50, 10, 20, 60}, {50, 10, 20, 60}},
                      RectangleCase{"arrow_line_keeps_its_direction", 5, {50, 10, 20, 60}, {50, 10, 20, 60}},
                      RectangleCase{"line_may_be_a_point", 1, {5, 5, 7, 7}, {5, 5, 7, 7}},
                      RectangleCase{"numbers_are_rounded", 2, {10.4, 49.6, 60, 20}, {10, 50, 60, 20}}),
    [](const ::testing::TestParamInfo<RectangleCase>& info) { return std::string(info.param.name); });

TEST_F(ObjectTable, UserUnitsMapOntoTheOwnerWindowsOutputArea) {
  WindowRecord& window = windowRecord(currentWindowIndex());
  const WindowRecord saved = {};
  // Ten user units lie across the 100 steps between the first and the last of 101 pixels, so one
  // unit is 10 pixels as a position.
  window.user = UserRect{0, 10, 0, 10};
  window.outputArea = Rect{0, 0, 101, 101};
  // Positions: x 2.5 is a quarter of the way along 100 pixels; y 2 a fifth of the way up from
  // the bottom row 100, y 7.5 three quarters. With the right edge relative, 4 is a distance:
  // four tenths of the 101-pixel width, 40.4, rounded.
  const int32_t id = create({0, 2, 1, 1, 2.5, 4, 2, 7.5}, {"graphic type", "units", "right relative", "rectangle"});
  // GET answers in pixels and not in the units given: left 25, right 40, bottom 100 - 20 = 80 and
  // top 100 - 75 = 25. Units and right relative are named before rectangle, and names are applied
  // in order, so both hold when the edges are set.
  EXPECT_EQ(getNumbers(id, {"rectangle"}), (std::vector<int32_t>{25, 40, 80, 25}));
  // The mapping belongs to the window's record and not to the object, so it is put back apart from
  // freeing the objects.
  window.user = saved.user;
  window.outputArea = saved.outputArea;
  freeAll();
}

TEST_F(ObjectTable, PointsReplaceTheListAndEmptyTheRectangle) {
  const int32_t id = create({0, 7, 1, 4, 8, 2}, {"graphic type", "rectangle"});
  // The first number is the count of points and the pairs follow, so 3 points take 1 + 2 * 3 = 7
  // numbers.
  run({kMethodSet, id, {"points"}, {3, 1, 2, 3, 4, 5, 6}, {}});
  EXPECT_EQ(getNumbers(id, {"points"}), (std::vector<int32_t>{3, 1, 2, 3, 4, 5, 6}));
  // The edges 1, 4, 8, 2 from the creation are gone; -1, 0, 0, -1 is how an emptied rectangle
  // reads back.
  EXPECT_EQ(getNumbers(id, {"rectangle"}), (std::vector<int32_t>{-1, 0, 0, -1}));
  // Two points need four coordinates after the count, and only three are given.
  EXPECT_EQ(raisedBy([&] { run({kMethodSet, id, {"points"}, {2, 1, 2, 3}, {}}); }), err::kNotEnoughValues);
  freeAll();
}

TEST_F(ObjectTable, GetAnswersReplaceTheListsAndFollowEachOther) {
  const int32_t id = create({0, 2}, {"graphic type"});
  // Numbers and texts are used up separately: name takes "box", while pen color and relative take
  // 9 and 1.
  run({kMethodSet, id, {"name", "pen color", "relative"}, {9, 1}, {"box"}});
  // The lists start out filled, to show that the answer replaces the four numbers instead of
  // overwriting only the first.
  ObjectCall got = run({kMethodGet, id, {"pen color"}, {1, 2, 3, 4}, {"x", "y"}});
  EXPECT_EQ(integers(got.numbers), (std::vector<int32_t>{9})) << "a single answer leaves one element";
  EXPECT_FALSE(got.texts.answered()) << "no text answered: the list stays";
  got = run({kMethodGet, id, {"name", "type", "relative", "left relative", "sensitive", "visible"}, {}, {}});
  // Five of the six names answer a number and name answers a text, so each list follows the order
  // of its own names. Setting relative has turned on left relative too. Sensitive is 1 from
  // creation, and visible is 0.
  EXPECT_EQ(integers(got.numbers), (std::vector<int32_t>{0, 1, 1, 1, 0}));
  EXPECT_EQ(got.texts.values(), (std::vector<std::string>{"box"}));
  freeAll();
}

// Sensitive is set to 0 because a new object has 1, so a SET that did nothing would be noticed.
// Stop y and background color show that negative numbers come back unchanged.
TEST_F(ObjectTable, FlagsAndPenAndBrushRoundTrip) {
  const int32_t id = create({0, 4}, {"graphic type"});
  run({kMethodSet,
       id,
       {"sensitive", "width", "pen style", "pen pattern", "brush color", "brush pattern", "drawmode", "start x",
        "stop y", "background color"},
       {0, 3, 5, 9, 12, 8, 6, 30, -40, -1},
       {}});
  EXPECT_EQ(getNumbers(id, {"sensitive", "width", "pen style", "pen pattern", "brush color", "brush pattern",
                            "drawmode", "start x", "stop y", "background color"}),
            (std::vector<int32_t>{0, 3, 5, 9, 12, 8, 6, 30, -40, -1}));
  freeAll();
}

TEST_F(ObjectTable, TheFirstMatchInTheTableDecides) {
  const int32_t id = create({0, 2}, {"graphic type"});
  // "color" is also the end of "brush color" and "background color"; the pen's entry stands before
  // them in the table.
  run({kMethodSet, id, {"color"}, {5}, {}});
  EXPECT_EQ(getNumbers(id, {"pen color"}), (std::vector<int32_t>{5})) << "\"color\" names the pen colour";
  freeAll();
}

TEST_F(ObjectTable, CopyTakesTheShapeButNeitherNameNorVisibility) {
  // The edges are 1, 2, 3, 4, with bottom 3 above top 4, so they are stored as 1, 2, 4, 3. The
  // copy must show that stored order.
  const int32_t from = create({0, 6, 1, 2, 3, 4, 7, 8}, {"graphic type", "rectangle", "oval width", "oval height"});
  // Units are changed after the rectangle was set, and the edges read back from the copy are the
  // same pixels: the change doesn't convert what is already stored.
  run({kMethodSet, from, {"name", "units"}, {1}, {"original"}});
  ObjectCall copied = run({kMethodCopy, from, {}, {}, {}});
  // COPY hands the new id back as the only number of the call; the check is fatal because the next
  // line reads it.
  ASSERT_EQ(copied.numbers.size(), 1u);
  const int32_t to = integerValue(copied.numbers.values()[0]);
  EXPECT_NE(to, from);
  EXPECT_EQ(getNumbers(to, {"graphic type", "rectangle", "oval width", "oval height", "units"}),
            (std::vector<int32_t>{6, 1, 2, 4, 3, 7, 8, 1}));
  EXPECT_EQ(run({kMethodGet, to, {"name"}, {}, {}}).texts.values(), (std::vector<std::string>{""}));
  freeAll();
}

TEST_F(ObjectTable, FreeStrikesTheObjectFromItsWindowsList) {
  const int32_t id = create({0, 2}, {"graphic type"});
  ObjectList& list = windowRecord(currentWindowIndex()).objects;
  // The list is filled by hand, with the object in it twice and another entry between, so that
  // FREE has to look past its first find.
  list.entries = {{kGraphicObjectEntry, id}, {kControlEntry, 555}, {kGraphicObjectEntry, id}};
  run({kMethodFree, id, {}, {}, {}});
  // A struck entry gets -1 and stays in the list, so the entries after it keep their places.
  EXPECT_EQ(list.entries[0].object, -1);
  EXPECT_EQ(list.entries[1].object, 555);
  EXPECT_EQ(list.entries[2].object, -1);
  // The list belongs to the window, and the 555 in it is no object made here, so it mustn't stay
  // for later tests.
  list.entries.clear();
}

TEST_F(ObjectTable, AnImageFileMustExist) {
  const int32_t id = create({0, 9}, {"graphic type"});
  // The file is looked for when the attribute is set, so the error comes from the SET and not from
  // a later drawing.
  EXPECT_EQ(raisedBy([&] { run({kMethodSet, id, {"filename"}, {}, {"/nonexistent/picture.bmp"}}); }), err::kNoSuchFile);
  freeAll();
}

// A text to look up in one family's table, and the number of the entry it must find.
struct LookupCase {
  AttributeFamily family;
  const char* name;
  int32_t number;
};

TEST(AttributeLookup, FindsTheFirstNameThatEndsWithTheText) {
  // A name matches when it ends with the text, and the first such entry wins, so short forms work:
  // "color" and "pen color" both give 14 for a window. The same text gives 43 for a control, since
  // each family has a table of its own. The empty text ends every name, so it finds the first
  // entry.
  const LookupCase cases[] = {
      {AttributeFamily::window, "color", 14},
      {AttributeFamily::window, "pen color", 14},
      {AttributeFamily::window, "id", 1},
      {AttributeFamily::window, "plot text opaque", 67},
      {AttributeFamily::window, "vertical", 7},
      {AttributeFamily::window, "end range horizontal", 44},
      {AttributeFamily::graphic, "color", 14},
      {AttributeFamily::graphic, "filetype", 35},
      {AttributeFamily::graphic, "y", 22},
      {AttributeFamily::control, "sensitive", 3},
      {AttributeFamily::control, "visible", 4},
      {AttributeFamily::control, "color", 43},
      {AttributeFamily::control, "lines in par", 52},
      {AttributeFamily::control, "overtype", 67},
      {AttributeFamily::menu, "separator", 6},
      {AttributeFamily::group, "on", 2},
      {AttributeFamily::window, "", 1},
  };
  for (const LookupCase& c : cases) EXPECT_EQ(lookupAttribute(c.family, c.name), c.number) << c.name;
  // Case and spacing count: "Color" and the double space find nothing. "text" fails too, although
  // "plot text opaque" contains it, because only the end of a name is compared.
  for (const char* missing : {"Color", "text", "help", "pen  color"}) {
    EXPECT_EQ(raisedBy([&] { lookupAttribute(AttributeFamily::window, missing); }), err::kUnknownAttribute) << missing;
  }
}

TEST(FontStyles, AreNamedByTheirWords) {
  // The words add up as bits: bold is 1, italic 2, underline 4 and strikeout 128, so "italic BOLD"
  // is 3. Plain adds nothing and doesn't cancel the bold beside it. "bolder" counts as bold, so a
  // word is found inside a longer one, in either case.
  const std::pair<const char*, uint32_t> named[] = {{"plain", 0},     {"Bold", 1},        {"italic BOLD", 3},
                                                    {"underline", 4}, {"strikeout", 128}, {"plain bold", 1},
                                                    {"bolder", 1}};
  for (auto [text, style] : named) EXPECT_EQ(fontStyleNamed(text), style) << text;
  EXPECT_EQ(raisedBy([] { fontStyleNamed("heavy"); }), err::kUnknownFontStyle);
  // An empty text names no style and is an error; it isn't taken as plain.
  EXPECT_EQ(raisedBy([] { fontStyleNamed(""); }), err::kUnknownFontStyle);
  // The way back writes the words in a fixed order with italic before bold, whatever order was
  // read. 135 is 1 + 2 + 4 + 128, so all four appear, and plain is written only when no bit is
  // set.
  const std::pair<uint32_t, const char*> names[] = {
      {0, "plain"}, {3, "italic bold"}, {4, "underline"}, {135, "italic bold underline strikeout"}};
  for (auto [style, text] : names) EXPECT_EQ(fontStyleName(style), text) << style;
}

}  // namespace
}  // namespace korvel

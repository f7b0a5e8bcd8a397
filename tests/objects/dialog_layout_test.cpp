// The dialog boxes' layout from the dialog metrics and the reading of their options. The metrics
// are round numbers so that each expected rectangle can be worked out by hand from the rules.
#include "objects/dialog_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objects/dialog_options.h"
#include "objects/object_errors.h"
#include "objects/value_lists.h"
#include "support/value_testing.h"
#include "toolkit/controls.h"
#include "toolkit/font.h"

namespace korvel {
namespace {

using korvel::testing::raisedBy;
using Texts = std::vector<std::string>;

// L 20, B 25, G 20, E 24, w 8, so M 16 and W 72; the current window is 600 × 400 at (100, 200).
DialogSurroundings around(int32_t screenWidth = 1920) {
  DialogSurroundings s;
  s.metrics = DialogMetrics{20, 25, 20, 24, 2, 72, 16, 8};
  s.currentWindow = Rect{100, 200, 700, 600};
  s.screenWidth = screenWidth;
  return s;
}

// The request most tests start from: one message line and two buttons, the second being the
// default. Sizes are left automatic until a test sets a rectangle.
DialogLayoutRequest twoButtons(int32_t justify = 1) {
  DialogLayoutRequest r;
  r.title = "Question";
  r.messageLines = {"Hello"};
  r.buttonLabels = {"Yes", "No"};
  r.defaultButton = 2;
  r.buttonJustify = justify;
  return r;
}

// Each side is compared on its own, so a failure shows which side is off and, through `what`, of
// which control.
void expectRect(const WindowDef& def, Rect expected, const char* what) {
  EXPECT_EQ(def.rect.left, expected.left) << what;
  EXPECT_EQ(def.rect.top, expected.top) << what;
  EXPECT_EQ(def.rect.right, expected.right) << what;
  EXPECT_EQ(def.rect.bottom, expected.bottom) << what;
}

// A piece is cut after the last blank or punctuation mark within the limit. With limit 5, "one,two
// three" first offers "one,t" and is cut to "one,", then "two t" becomes "two ", and "three"
// remains. The blank broken after stays at the end of its piece, and a limit of 0 turns wrapping
// off.
TEST(DialogWrap, LinesBreakAfterBlanksOrPunctuationThatFit) {
  struct Case {
    std::string line;
    int32_t chars;
    Texts expected;
  };
  const Case cases[] = {
      {"hello world", 8, {"hello ", "world"}},
      {"abcdefghij", 4, {"abcd", "efgh", "ij"}},  // nothing to break after: cut at the limit
      {"one,two three", 5, {"one,", "two ", "three"}},
      {"a   b", 2, {"a ", "b"}},  // blanks starting a piece are skipped
      {"abc   ", 3, {"abc"}},     // and make no line of their own
      {"", 5, {""}},              // an empty line stays a line
      {"short", 10, {"short"}},
      {"no wrapping at all", 0, {"no wrapping at all"}},
  };
  for (const Case& c : cases) EXPECT_EQ(wrapMessageLines({c.line}, c.chars), c.expected) << c.line;
}

TEST(MessageDialogLayout, AutomaticSizeCentredOnTheCurrentWindow) {
  // 5M + 4W is 80 + 288 = 368, so the 60w = 480 decides the width. The height leaves (400 - 105) /
  // 2 = 147.5 above the box, which is rounded down to 147.
  const std::vector<WindowDef> defs = layoutMessageDialog(twoButtons(), around());
  ASSERT_EQ(defs.size(), 5u) << "dialog, one text line, two buttons, the end";
  // width max(60w, 5M + 4W) = 480; height 3G + L + B = 105; centred: 100 + 60, 200 + 147.
  EXPECT_EQ(defs[0].type, ObjectKind::modalDialog);
  EXPECT_EQ(defs[0].title, "Question");
  expectRect(defs[0], {160, 347, 640, 452}, "dialog");
  EXPECT_EQ(defs[1].type, ObjectKind::staticText);
  // The text runs from margin to margin, 16 to 480 - 16, and is one line of 20 high below a gap of
  // 20.
  expectRect(defs[1], {16, 20, 464, 40}, "text line");
  EXPECT_EQ(defs[1].flags, kControlLeft);
  // Centred row of 2W + M = 160 starts at 160; y = 105 - G - B.
  expectRect(defs[2], {160, 60, 232, 85}, "button 1");
  expectRect(defs[3], {248, 60, 320, 85}, "button 2");
  EXPECT_EQ(defs[2].controlId, 1);
  EXPECT_EQ(defs[3].controlId, 2);
  EXPECT_EQ(defs[2].flags, kControlCentred);
  EXPECT_EQ(defs[3].flags, kDefaultButton | kControlCentred) << "the default button";
  // The list is closed by an entry of kind none, so its size is one more than the dialog and its
  // controls.
  EXPECT_EQ(defs[4].type, ObjectKind::none);
}

TEST(MessageDialogLayout, ButtonRowJustification) {
  struct Case {
    int32_t justify;
    int32_t firstLeft;
  };
  // From the margin; centred; against the right: 480 - 2 (M + W).
  for (Case c : {Case{0, 16}, Case{1, 160}, Case{3, 160}, Case{2, 304}}) {
    const std::vector<WindowDef> defs = layoutMessageDialog(twoButtons(c.justify), around());
    EXPECT_EQ(defs[2].rect.left, c.firstLeft) << c.justify;
    // 88 is one button and one margin, W + M = 72 + 16. The distance between the buttons stays the
    // same wherever the row starts.
    EXPECT_EQ(defs[3].rect.left, c.firstLeft + 88) << c.justify;
  }
}

TEST(MessageDialogLayout, EditFieldsBelowTheTextWithTheirLabels) {
  DialogLayoutRequest r = twoButtons();
  r.editLabels = {"Name", "Town"};
  r.editTexts = {"Ann", "Leeds"};
  const std::vector<WindowDef> defs = layoutMessageDialog(r, around());
  // The five entries of the plain dialog grow by a label and an edit field for each edit.
  ASSERT_EQ(defs.size(), 9u);
  // 105 + 2E + 2G.
  EXPECT_EQ(defs[0].rect.height(), 193);
  // The first row starts at G + L + G = 60. The label sits 2 lower and is one text line high, and
  // its field begins one margin after it, at 120 + 16.
  expectRect(defs[4], {16, 62, 120, 82}, "label 1");
  EXPECT_EQ(defs[4].title, "Name");
  expectRect(defs[5], {136, 60, 464, 84}, "edit 1");
  EXPECT_EQ(defs[5].type, ObjectKind::editField);
  EXPECT_EQ(defs[5].controlId, 5);
  EXPECT_EQ(defs[5].title, "Ann");
  // The second field starts where the first ends, 60 + E = 84, with no gap between the rows.
  expectRect(defs[7], {136, 84, 464, 108}, "edit 2");
  // Control ids of edit fields follow each other, 5 and 6, although a label stands between their
  // entries. The id is therefore not the place in the list.
  EXPECT_EQ(defs[7].controlId, 6);
}

TEST(MessageDialogLayout, GivenRectangleScreenLimitAndWrapping) {
  DialogLayoutRequest given = twoButtons();
  // The sides are given as left, right, bottom, top and include their last pixel. The definition's
  // right and bottom lie one past it, so 309 becomes 310 and 209 becomes 210.
  given.rect = DialogBoxRect{10, 309, 209, 10};
  expectRect(layoutMessageDialog(given, around())[0], {10, 10, 310, 210}, "given rectangle");

  // The automatic 480 does not fit a screen of 400, so the limit applies.
  EXPECT_EQ(layoutMessageDialog(twoButtons(), around(400))[0].rect.width(), 390) << "screen width - 10";

  DialogLayoutRequest wrapped = twoButtons();
  wrapped.rect = DialogBoxRect{-1, 100, -1, -1};  // width 102: text width 70, 8 characters
  // With 0 the limit comes from the box instead of a number of characters: 102 less two margins of
  // 16 is 70, and 70 / 8 gives 8 whole characters, just enough for "one two ". The second line
  // adds L = 20 to the height of 105.
  wrapped.maxLength = 0;
  wrapped.messageLines = {"one two three"};
  const std::vector<WindowDef> defs = layoutMessageDialog(wrapped, around());
  EXPECT_EQ(defs[1].title, "one two ");
  EXPECT_EQ(defs[2].title, "three");
  EXPECT_EQ(defs[0].rect.height(), 125) << "two text lines";
}

TEST(ListDialogLayout, ButtonColumnAndListBox) {
  DialogLayoutRequest r = twoButtons();
  r.multiple = true;
  const std::vector<WindowDef> defs = layoutListDialog(r, around());
  // The entries are the dialog, one text line, two buttons, the list box and the end.
  ASSERT_EQ(defs.size(), 6u);
  // width max(60w, 36w + 3M + W = 408) = 480; height 3G + (1 + 10) L = 280.
  EXPECT_EQ(defs[0].rect.width(), 480);
  EXPECT_EQ(defs[0].rect.height(), 280);
  // x = 480 - M - W; the n-th button at 280 - (G + B)(5 - n).
  expectRect(defs[2], {392, 100, 464, 125}, "button 1");
  expectRect(defs[3], {392, 145, 464, 170}, "button 2");
  EXPECT_EQ(defs[4].type, ObjectKind::listBox);
  EXPECT_EQ(defs[4].controlId, 99);
  // The list box is 36w = 288 wide and 10L = 200 high, and starts below the text line at G + L + G
  // = 60.
  expectRect(defs[4], {16, 60, 304, 260}, "list box");
  EXPECT_EQ(defs[4].flags, kListMultiple);
  r.multiple = false;
  EXPECT_EQ(layoutListDialog(r, around())[4].flags, 0u);
}

// Right minus left is 4294967294 here, too large for 32 bits, as is bottom minus top. The width
// must still come out between 0 and 32767.
TEST(DialogLayout, HostileNumbersGiveADialogThatCanBePlaced) {
  DialogLayoutRequest r = twoButtons();
  r.rect = DialogBoxRect{-2147483647, 2147483647, 2147483647, -2147483647};
  r.maxLength = 0;
  const std::vector<WindowDef> defs = layoutMessageDialog(r, around());
  EXPECT_GE(defs[0].rect.width(), 0);
  EXPECT_LE(defs[0].rect.width(), 32767);
  DialogSurroundings unmeasured = around();
  unmeasured.metrics = DialogMetrics{};
  // Reaching the closing entry shows that the layout runs to its end even with metrics that were
  // never filled in.
  EXPECT_EQ(layoutListDialog(r, unmeasured).back().type, ObjectKind::none) << "no metrics measured yet";
}

std::vector<NumericValue> numbers(const std::vector<int32_t>& values) {
  std::vector<NumericValue> out;
  for (int32_t v : values) out.push_back(integerNumber(v));
  return out;
}

// The numbers are taken in the order of the names, and the empty name is passed over without using
// one: 0, 2 and 0 go to the three real options.
TEST(DialogOptions, NamesFoldedAndValuesTakenInTurn) {
  DialogOptions o =
      readDialogOptions(kMessageDialogType, {"maxlength", "", "Message Justify", "BUTTON JUSTIFY"}, numbers({0, 2, 0}));
  EXPECT_EQ(o.maxLength, 0);
  EXPECT_EQ(o.messageJustify, 2);
  EXPECT_EQ(o.buttonJustify, 0);
  // A justification out of range raises no error but gives the option's own fallback, 0 for the
  // message and 1 for the buttons.
  o = readDialogOptions(kMessageDialogType, {"MESSAGE JUSTIFY", "BUTTON JUSTIFY"}, numbers({7, -1}));
  EXPECT_EQ(o.messageJustify, 0) << "outside 0..3";
  EXPECT_EQ(o.buttonJustify, 1) << "outside 0..3";
  // MULTIPLE takes no number in a list dialog. SELECTIONS takes the count 2 and then the items 1
  // and 3.
  o = readDialogOptions(kListDialogType, {"MULTIPLE", "SELECTIONS"}, numbers({2, 1, 3}));
  EXPECT_TRUE(o.multiple);
  EXPECT_EQ(o.selections, (std::vector<int32_t>{1, 3}));
  // FONT uses up the two names after it as family and style, and one number as the size.
  o = readDialogOptions(kMessageDialogType, {"FONT", "Arial", "bold italic"}, numbers({12}));
  ASSERT_TRUE(o.font.has_value());
  EXPECT_EQ(o.font->family, "Arial");
  EXPECT_EQ(o.font->style, kFontBold | kFontItalic);
  EXPECT_EQ(o.font->size, 12);
  EXPECT_TRUE(readDialogOptions(kOpenFileDialogType, {"multiple"}, {}).multiple);
}

TEST(DialogOptions, OptionsTheTypeDoesNotTakeAndMissingValues) {
  struct Case {
    int32_t type;
    Texts names;
    std::vector<int32_t> values;
    ErrorCode expected;
  };
  // Order matters for SELECTIONS: it is refused when it stands before MULTIPLE, even though
  // MULTIPLE follows. In the later rows a value is missing: a third item after the count 3, the
  // font's style, or its size.
  const Case cases[] = {
      {kMessageDialogType, {"MULTIPLE"}, {}, err::kAttributeNotUsed},
      {kListDialogType, {"BUTTON JUSTIFY"}, {1}, err::kAttributeNotUsed},
      {kListDialogType, {"SELECTIONS", "MULTIPLE"}, {1, 1}, err::kAttributeNotUsed},
      {kOpenFileDialogType, {"MAXLENGTH"}, {0}, err::kAttributeNotUsed},
      {kDirectoryDialogType, {"MULTIPLE"}, {}, err::kAttributeNotUsed},
      {kMessageDialogType, {"NO SUCH OPTION"}, {}, err::kAttributeNotUsed},
      {kMessageDialogType, {"MAXLENGTH"}, {}, err::kNotEnoughValues},
      {kListDialogType, {"MULTIPLE", "SELECTIONS"}, {3, 1, 2}, err::kNotEnoughValues},
      {kMessageDialogType, {"FONT", "Arial"}, {10}, err::kNotEnoughValues},
      {kMessageDialogType, {"FONT", "Arial", "bold"}, {}, err::kNotEnoughValues},
  };
  for (const Case& c : cases) {
    // The reader is called for its error alone. The type and first name are printed because
    // several rows expect the same code.
    EXPECT_EQ(raisedBy([&] { readDialogOptions(c.type, c.names, numbers(c.values)); }), c.expected)
        << c.type << " " << c.names.front();
  }
}

}  // namespace
}  // namespace korvel

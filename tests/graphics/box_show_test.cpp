// Box show: the function each raster mode names, the image placed upwards from its bottom-left
// pixel on the window and its backing pixmap, the clip it is given and the clip put back, the
// older device-dependent strings, strings that hold no image, the stretched form, and a kept box
// shown back where it came from.
#include "graphics/box_show.h"

#include <gtest/gtest.h>

#include <climits>

#include "graphics/box_keep.h"
#include "support/box_testing.h"
#include "support/drawing_testing.h"
#include "toolkit/raster_operation.h"

namespace korvel {
namespace {

using test::Bytes;
using test::countIn;
using test::kBlue;
using test::kGreen;
using test::kRed;
using test::pixelAt;

TEST(RasterMode, EachModeIsTheFunctionItsBitsName) {
  // k = f(1,1) + 2·f(1,0) + 4·f(0,1) + 8·f(0,0), every colour bit on its own.
  for (int32_t k = 0; k < 16; k++) {
    for (int s = 0; s <= 1; s++) {
      for (int d = 0; d <= 1; d++) {
        const int bit = s == 1 ? (d == 1 ? 0 : 1) : (d == 1 ? 2 : 3);
        const Colour expected = (k >> bit) & 1 ? kWhite : kBlack;
        EXPECT_EQ(applyRasterOperation(rasterOperationOfMode(k), s ? kWhite : kBlack, d ? kWhite : kBlack), expected)
            << "mode " << k << " S " << s << " D " << d;
      }
    }
  }
}

TEST(RasterMode, OtherModesCopy) {
  for (int32_t mode : {-1, 16, 1000, INT32_MIN}) EXPECT_EQ(rasterOperationOfMode(mode), rop::kSrcCopy) << mode;
  EXPECT_EQ(rasterOperationOfMode(3), rop::kSrcCopy);
}

class BoxShow : public test::DrawingTest {
 protected:
  void show(int32_t x, int32_t y, const Bytes& text, int32_t mode, Rect clip = Rect{0, 0, 10000, 10000}) {
    showBoxOnWindow(record(), x, y, clip, text, mode);
  }
  // The pixels of `area` on both targets as letters; '?' for colours without one.
  std::vector<std::string> lettersOn(ToolkitObject* target, const Rect& area) {
    const std::map<Colour, char> legend = test::letterLegend();
    std::vector<std::string> lines;
    for (int y = area.top; y < area.bottom; y++) {
      std::string line;
      for (int x = area.left; x < area.right; x++) {
        const auto found = legend.find(pixelAt(target, x, y));
        line += found != legend.end() ? found->second : '?';
      }
      lines.push_back(line);
    }
    return lines;
  }
  void expectOnBoth(const Rect& area, const std::vector<std::string>& expected) {
    EXPECT_EQ(lettersOn(window(), area), expected) << "window";
    EXPECT_EQ(lettersOn(pixmap(), area), expected) << "pixmap";
  }
};

TEST_F(BoxShow, PlacesTheImageUpwardsFromItsBottomLeftPixel) {
  ASSERT_NE(pixmap(), nullptr);
  for (const bool topDown : {false, true}) {
    clearToWhite();
    show(10, 20, test::recordOfRows({"RG", "B#", "YC"}, topDown), 3);
    // The top row lands at y - 3 + 1.
    expectOnBoth(Rect{9, 17, 13, 22}, {"....", ".RG.", ".B#.", ".YC.", "...."});
  }
}

TEST_F(BoxShow, CopyModesCopyAndExclusiveOrTwiceRestores) {
  const Bytes image = test::recordOfRows({"RGB#"});
  const Rect area{0, 5, 4, 6};
  for (int32_t mode : {3, 16}) {
    clearToWhite();
    show(0, 5, test::recordOfRows({"####"}), 3);
    show(0, 5, image, mode);
    expectOnBoth(area, {"RGB#"});
  }
  show(0, 5, test::recordOfRows({"R#.B"}), 3);
  show(0, 5, image, 6);
  // Red on red cancels out, green on black stays green, blue on white leaves yellow.
  expectOnBoth(area, {"#GYB"});
  show(0, 5, image, 6);
  expectOnBoth(area, {"R#.B"});
}

TEST_F(BoxShow, ModesWithoutTheSourceStillCoverOnlyTheImage) {
  const Bytes image = test::recordOfRows({"RG"});
  const Rect area{0, 0, 4, 1};
  show(1, 0, image, 10);
  expectOnBoth(area, {".##."});
  show(1, 0, image, 15);
  expectOnBoth(area, {"...."});
  show(1, 0, image, 0);
  expectOnBoth(area, {".##."});
  show(1, 0, image, 5);
  expectOnBoth(area, {".##."});
}

TEST_F(BoxShow, DrawsInsideTheGivenClipAndPutsTheWindowsClipBack) {
  const Rect windowClip{5, 5, 200, 100};
  const Rect pixmapClip{0, 0, 50, 50};
  xp_dwin_set_clip(window(), &windowClip);
  xp_dwin_set_clip(pixmap(), &pixmapClip);
  const Bytes image = test::recordOfRows({"RRRR", "RRRR", "RRRR"});
  // The clip's right and bottom are the first column and row left out.
  show(20, 32, image, 3, Rect{21, 31, 23, 32});
  expectOnBoth(Rect{20, 30, 24, 33}, {"....", ".RR.", "...."});
  Rect clip;
  xp_dwin_get_clip(window(), &clip);
  EXPECT_EQ(clip, windowClip);
  xp_dwin_get_clip(pixmap(), &clip);
  EXPECT_EQ(clip, windowClip) << "the pixmap clips as the window did";
}

TEST_F(BoxShow, AnEmptyStringChangesNothingNotEvenTheClip) {
  const Rect windowClip{5, 5, 200, 100};
  const Rect pixmapClip{0, 0, 50, 50};
  xp_dwin_set_clip(window(), &windowClip);
  xp_dwin_set_clip(pixmap(), &pixmapClip);
  show(20, 32, Bytes{}, 10);
  Rect clip;
  xp_dwin_get_clip(pixmap(), &clip);
  EXPECT_EQ(clip, pixmapClip);
  EXPECT_EQ(countIn(window(), whole(), kWhite), whole().width() * whole().height());
}

TEST_F(BoxShow, OlderStringsLoadTheBytesTheyHoldAndLeaveTheRestBlack) {
  const Rect area{30, 30, 32, 32};
  show(30, 31, test::deviceStringOfRows({"RG", "B."}, 16), 3);
  expectOnBoth(area, {"RG", "B."});
  show(30, 31, test::deviceStringOfRows({"GR", "YC"}, 8), 3);  // the first row only
  expectOnBoth(area, {"GR", "##"});
  Bytes shortOfBits = test::deviceStringOfRows({"RR", "RR"}, 1000);
  shortOfBits.resize(12 + 12);  // three pixels held, a thousand bytes claimed
  show(30, 31, shortOfBits, 3);
  expectOnBoth(area, {"RR", "R#"});
  show(30, 31, test::deviceStringOfRows({"GG", "GG"}, 16), 6);
  expectOnBoth(area, {"YY", "YG"});
}

TEST_F(BoxShow, StringsWithoutAnImageDrawNothing) {
  Bytes claimsMore = test::recordOfRows({"RR", "RR"});
  claimsMore.resize(claimsMore.size() - 1);
  Bytes hugeRecord = test::recordOfRows({"R"});
  test::putWord(hugeRecord, 8, INT32_MAX);
  test::putWord(hugeRecord, 28, INT32_MAX);
  const Bytes cases[] = {
      claimsMore,
      hugeRecord,
      Bytes(64, 0),                         // no information header
      Bytes{1, 0, 0, 0, 1, 0, 0},           // too short for two words
      Bytes{1, 0, 0, 0, 1, 0, 0, 0, 4, 0},  // too short for the older header
      test::deviceStringOfRows({"RR"}, 8),  // fine so far: made hostile below
  };
  Bytes noWidth = cases[5];
  test::putWord(noWidth, 0, 0);
  Bytes negativeWidth = cases[5];
  test::putWord(negativeWidth, 0, 0xFFFFFFFE);
  for (const Bytes& text : {cases[0], cases[1], cases[2], cases[3], cases[4], noWidth, negativeWidth}) {
    show(0, 1, text, 10);
    EXPECT_EQ(countIn(window(), Rect{0, 0, 3, 3}, kWhite), 9) << text.size();
  }
}

TEST_F(BoxShow, FarCoordinatesDrawNothingVisible) {
  const Bytes image = test::recordOfRows({"RR", "RR"});
  for (const Point at : {Point{INT32_MIN, INT32_MIN}, Point{INT32_MAX, INT32_MAX}, Point{INT32_MIN, INT32_MAX}}) {
    show(at.x, at.y, image, 10);
  }
  EXPECT_EQ(countIn(window(), whole(), kWhite), whole().width() * whole().height());
}

TEST_F(BoxShow, StretchedShowReadsFromTheSourceBottomAndFillsTheTarget) {
  const Bytes image = test::recordOfRows({"RG", "B#"});
  showImageStretched(window(), StretchedShow{0, 1, 40, 43, 4, 4}, image, 3);
  EXPECT_EQ(lettersOn(window(), Rect{40, 40, 44, 44}), (std::vector<std::string>{"RRGG", "RRGG", "BB##", "BB##"}));
  // From (1, 0): the right column and, beyond the image, black; onto 4 by 1 at the bottom 50.
  clearToWhite();
  showImageStretched(window(), StretchedShow{1, 1, 40, 50, 4, 1}, image, 3);
  EXPECT_EQ(lettersOn(window(), Rect{40, 49, 44, 51}), (std::vector<std::string>{"....", "GG##"}));
}

TEST_F(BoxShow, AKeptBoxShownAtItsBottomLeftCornerRestoresTheWindow) {
  show(12, 14, test::recordOfRows({"RGBY", "C#M.", "YYRR"}), 3);
  const std::vector<std::string> before = lettersOn(window(), Rect{10, 10, 18, 16});
  const Bytes kept = keepBox(pixmap(), 11, 11, 16, 15, displayBoxFormat());
  clearToWhite();
  show(11, 15, kept, 3);
  EXPECT_EQ(lettersOn(window(), Rect{10, 10, 18, 16}), before);
  EXPECT_EQ(lettersOn(pixmap(), Rect{10, 10, 18, 16}), before);
}

}  // namespace
}  // namespace korvel

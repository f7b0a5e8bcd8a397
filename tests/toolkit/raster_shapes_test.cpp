// The rasterizer's pixel rules, checked on tiny coverages.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "toolkit/raster.h"

namespace korvel {
namespace {

// Draws one character per pixel over the coverage's own area, so column 0 of the text is
// `area().left`, not x = 0. Right and bottom are exclusive: a 10 by 5 area gives five lines of ten
// characters, each closed by a newline.
std::string picture(const Coverage& c) {
  std::string rows;
  for (int y = c.area().top; y < c.area().bottom; y++) {
    for (int x = c.area().left; x < c.area().right; x++) rows += c.covers(x, y) ? '#' : '.';
    rows += '\n';
  }
  return rows;
}

// Ends the last line with a newline too, because picture() does; the two strings could not be
// equal otherwise.
std::string rows(const std::vector<std::string>& lines) {
  std::string joined;
  for (const std::string& line : lines) joined += line + '\n';
  return joined;
}

const Rect kTen{0, 0, 10, 10};

// `expected` must hold five strings of ten characters, the size of the coverage that LineTest
// draws on.
struct LineCase {
  const char* name;
  Point from, to;
  std::vector<std::string> expected;
};

// Halves go to the smaller coordinate in both directions. From (0,0) to (8,2) the line rises a
// quarter row per column: x = 2 lies at 0.5 and stays in row 0, x = 6 lies at 1.5 and stays in row
// 1. Drawn back, the same columns keep the same rows, and only the left-out end changes from (8,2)
// to (0,0).
const LineCase kLineCases[] = {
    {"horizontal leaves out its last pixel",
     {1, 2},
     {6, 2},
     {"..........", "..........", ".#####....", "..........", ".........."}},
    {"right to left leaves out the left end",
     {6, 2},
     {1, 2},
     {"..........", "..........", "..#####...", "..........", ".........."}},
    {"vertical", {3, 0}, {3, 4}, {"...#......", "...#......", "...#......", "...#......", ".........."}},
    {"diagonal", {0, 0}, {4, 4}, {"#.........", ".#........", "..#.......", "...#......", ".........."}},
    {"shallow slope: halves go up",
     {0, 0},
     {8, 2},
     {"###.......", "...####...", ".......#..", "..........", ".........."}},
    {"the same line drawn back",
     {8, 2},
     {0, 0},
     {".##.......", "...####...", ".......##.", "..........", ".........."}},
    {"steep slope", {0, 0}, {2, 4}, {"#.........", "#.........", ".#........", ".#........", ".........."}},
    {"zero length draws nothing",
     {4, 2},
     {4, 2},
     {"..........", "..........", "..........", "..........", ".........."}},
};

class LineTest : public testing::TestWithParam<LineCase> {};

TEST_P(LineTest, PixelsFollowBresenhamWithoutTheLastOne) {
  Coverage c(Rect{0, 0, 10, 5});
  int64_t phase = 0;
  strokeLine(c, GetParam().from, GetParam().to, PenDash::kSolid, phase);
  EXPECT_EQ(picture(c), rows(GetParam().expected));
}

// GoogleTest accepts only letters, digits and underscores in these names and wants them unique, so
// two cases must still differ after the replacement.
INSTANTIATE_TEST_SUITE_P(Raster, LineTest, testing::ValuesIn(kLineCases), [](const auto& info) {
  std::string name = info.param.name;
  // The cast matters because `isalnum` is undefined for negative values, which a plain `char` may
  // hold.
  for (char& ch : name) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return name;
});

TEST(RasterLine, WithLastIncludesTheEndPoint) {
  Coverage c(Rect{0, 0, 6, 1});
  int64_t phase = 0;
  strokeLine(c, {1, 0}, {4, 0}, PenDash::kSolid, phase, true);
  EXPECT_EQ(picture(c), ".####.\n");
  // Four pixels are drawn, but the phase moves only by the distance from 1 to 4. A segment that
  // goes on from (4,0) thus starts with the phase its shared pixel already had.
  EXPECT_EQ(phase, 3);
}

// Clipping must not move a pixel: the visible part of a line is the same whether the coverage
// holds all of it or only a window onto it.
TEST(RasterLine, ClippedLinesKeepTheirPixels) {
  // Shallow and steep lines in several directions. Four start and end outside the 10 by 10 window;
  // the last starts inside it and leaves. All end points lie within the 80 by 80 area of `whole`,
  // so that one is never cut.
  const std::pair<Point, Point> lines[] = {
      {{-7, 3}, {25, 9}}, {{12, -4}, {-3, 14}}, {{5, -20}, {6, 30}}, {{-30, 0}, {30, 11}}, {{9, 9}, {-9, -8}}};
  for (const auto& [from, to] : lines) {
    Coverage whole(Rect{-40, -40, 40, 40});
    Coverage window(kTen);
    int64_t phase = 0;
    strokeLine(whole, from, to, PenDash::kSolid, phase);
    phase = 0;
    strokeLine(window, from, to, PenDash::kSolid, phase);
    for (int y = 0; y < 10; y++) {
      for (int x = 0; x < 10; x++) {
        EXPECT_EQ(window.covers(x, y), whole.covers(x, y)) << from.x << "," << from.y << " at " << x << "," << y;
      }
    }
  }
}

TEST(RasterLine, HugeCoordinatesDrawOnlyTheVisiblePart) {
  Coverage diagonal(kTen);
  int64_t phase = 0;
  // The ends are 4294967294 apart on each axis, which does not fit in an `int`, and a walk over
  // every pixel would take billions of steps.
  strokeLine(diagonal, {INT_MIN + 1, INT_MIN + 1}, {INT_MAX, INT_MAX}, PenDash::kSolid, phase);
  Coverage across(kTen);
  strokeLine(across, {INT_MIN, 4}, {INT_MAX, 4}, PenDash::kSolid, phase);
  for (int i = 0; i < 10; i++) {
    EXPECT_TRUE(diagonal.covers(i, i)) << i;
    EXPECT_TRUE(across.covers(i, 4)) << i;
  }
  EXPECT_EQ(diagonal.bounds(), kTen);
  // The bounds show that nothing outside row 4 was touched, which the loop over covers() does not
  // check.
  EXPECT_EQ(across.bounds(), (Rect{0, 4, 10, 5}));
}

TEST(RasterLine, DashPatternsRunAcrossSegments) {
  struct Case {
    PenDash dash;
    const char* expected;
  };
  // Dotted is 3 on and 3 off, dashed is 18 on and 6 off. The break at x = 10 falls inside a gap of
  // the dotted pattern and inside the first dash of the dashed one, so a phase that restarted
  // there would change both pictures.
  for (const Case& c : {Case{PenDash::kDotted, "###...###...###...###...###."},
                        Case{PenDash::kAlternate, "#.#.#.#.#.#.#.#.#.#.#.#.#.#."},
                        Case{PenDash::kDashed, "##################......####"}}) {
    Coverage line(Rect{0, 0, 28, 1});
    // One phase serves both segments: the first leaves it at 10, and the second starts from there
    // with the pixel at x = 10 that the first left out.
    int64_t phase = 0;
    strokeLine(line, {0, 0}, {10, 0}, c.dash, phase);
    strokeLine(line, {10, 0}, {28, 0}, c.dash, phase);
    EXPECT_EQ(picture(line), std::string(c.expected) + "\n");
  }
}

TEST(RasterLine, WideLineHasRoundEnds) {
  Coverage c(Rect{0, 0, 10, 5});
  // Unlike a thin line, this one includes its end point: the centres run from x = 2 to 7, and one
  // pixel more on each side gives columns 1 to 8 and rows 1 to 3. A 3-pixel disc fills its whole
  // square, so the ends look straight at this width.
  strokeWideLine(c, {2, 2}, {7, 2}, 3);
  // The ends are 3-pixel discs around the end points.
  EXPECT_EQ(picture(c), rows({"..........", ".########.", ".########.", ".########.", ".........."}));
}

TEST(RasterEllipse, TenByTenOutline) {
  Coverage c(Rect{0, 0, 12, 12});
  // The box spans columns and rows 1 to 10, which leaves a free border of one pixel where anything
  // drawn too far out would show.
  outlineShape(c, EllipseShape(Box{1, 1, 11, 11}));
  EXPECT_EQ(picture(c),
            rows({"............", "....####....", "..##....##..", "..#......#..", ".#........#.", ".#........#.",
                  ".#........#.", ".#........#.", "..#......#..", "..##....##..", "....####....", "............"}));
}

// An ellipse covers exactly its box's columns and rows, never the right or bottom edge, and its
// outline is part of it; for every small size, even and odd.
TEST(RasterEllipse, FillsItsBoxAndNoMore) {
  for (int w = 1; w <= 12; w++) {
    for (int h = 1; h <= 12; h++) {
      const Box box{2, 3, 2 + w, 3 + h};
      // The largest box ends before column 14 and row 15, so the area never clips a shape and
      // hides a pixel that is too far out.
      Coverage fill(Rect{0, 0, 16, 16});
      Coverage outline(Rect{0, 0, 16, 16});
      fillShape(fill, EllipseShape(box));
      outlineShape(outline, EllipseShape(box));
      EXPECT_EQ(fill.bounds(), (Rect{2, 3, 2 + w, 3 + h})) << w << "x" << h;
      EXPECT_EQ(outline.bounds(), fill.bounds()) << w << "x" << h;
      for (int y = 0; y < 16; y++) {
        for (int x = 0; x < 16; x++) {
          if (outline.covers(x, y)) {
            EXPECT_TRUE(fill.covers(x, y)) << w << "x" << h << " at " << x << "," << y;
          }
          // Symmetric about both axes of the box.
          EXPECT_EQ(fill.covers(x, y), fill.covers(2 + (2 + w - 1) - x, y)) << w << "x" << h;
          // Mirrored rows add up to the first plus the last: for h = 5 the rows are 3 to 7, the
          // sum is 10, and row 3 pairs with row 7. The mirrored point can lie outside the area, as
          // with h = 1 and y = 15, which asks for row -9; covers() has to answer false there.
          EXPECT_EQ(fill.covers(x, y), fill.covers(x, 3 + (3 + h - 1) - y)) << w << "x" << h;
        }
      }
    }
  }
}

TEST(RasterEllipse, EmptyAndHugeBoxes) {
  Coverage empty(kTen);
  // A box of zero width and one with its edges reversed both draw nothing.
  outlineShape(empty, EllipseShape(Box{3, 3, 3, 8}));
  fillShape(empty, EllipseShape(Box{5, 5, 2, 2}));
  EXPECT_TRUE(empty.bounds().isEmpty());

  // The outline of an ellipse around the whole coordinate range is far outside the area.
  const Box huge{INT_MIN, INT_MIN, INT_MAX, INT_MAX};
  Coverage outline(kTen);
  outlineShape(outline, EllipseShape(huge));
  EXPECT_TRUE(outline.bounds().isEmpty());
  Coverage fill(kTen);
  // The area lies near the middle of the huge ellipse, so the fill covers it although the outline
  // never comes near.
  fillShape(fill, EllipseShape(huge));
  EXPECT_EQ(fill.bounds(), kTen);
}

// A styled pen draws a subset of the solid outline, as many pixels as its pattern allows, and in
// the same places whether or not the coverage is clipped.
TEST(RasterEllipse, DashedOutlines) {
  const Box box{1, 2, 15, 12};
  Coverage solid(Rect{0, 0, 16, 14});
  outlineShape(solid, EllipseShape(box));
  // Number of pixels in the solid outline, and so the number of pattern steps in one trip around
  // it.
  int total = 0;
  for (int y = 0; y < 14; y++) {
    for (int x = 0; x < 16; x++) total += solid.covers(x, y);
  }
  for (PenDash dash : {PenDash::kDotted, PenDash::kDashed, PenDash::kAlternate}) {
    Coverage dashed(Rect{0, 0, 16, 14});
    dashedOutline(dashed, EllipseShape(box), box, dash);
    // This area cuts through the ellipse. The pattern must also advance over the outline pixels
    // outside it, or the dashes inside would shift.
    Coverage clipped(Rect{3, 4, 9, 14});
    dashedOutline(clipped, EllipseShape(box), box, dash);
    int drawn = 0;
    int expected = 0;
    // Assumes that the walk meets each outline pixel once, with phases 0 to total - 1. A pixel
    // visited twice or skipped could make the count differ.
    for (int i = 0; i < total; i++) expected += dashCovers(dash, i);
    for (int y = 0; y < 14; y++) {
      for (int x = 0; x < 16; x++) {
        drawn += dashed.covers(x, y);
        if (dashed.covers(x, y)) {
          EXPECT_TRUE(solid.covers(x, y)) << x << "," << y;
        }
        if (clipped.area().contains(x, y)) {
          EXPECT_EQ(clipped.covers(x, y), dashed.covers(x, y)) << x << "," << y;
        }
      }
    }
    EXPECT_EQ(drawn, expected);
    EXPECT_LT(drawn, total);
  }
}

TEST(RasterRoundRect, CornersAreQuarterEllipses) {
  Coverage c(Rect{0, 0, 12, 8});
  // The 10 and 6 are the full width and height of the corner ellipse, so each corner takes 5 by 3
  // pixels: row 0 starts at column 2, row 1 at column 1, and row 2 reaches the edge.
  outlineShape(c, RoundRectShape(Box{0, 0, 12, 8}, 10, 6));
  EXPECT_EQ(picture(c), rows({"..########..", ".#........#.", "#..........#", "#..........#", "#..........#",
                              "#..........#", ".#........#.", "..########.."}));
}

TEST(RasterBand, WidePenLiesInsideTheFrame) {
  Coverage c(Rect{0, 0, 8, 6});
  // The band is the outer shape without the inner one: 48 pixels less the 4 by 2 hole leave a
  // frame two pixels thick.
  bandShape(c, RectShape(Box{0, 0, 8, 6}), RectShape(Box{2, 2, 6, 4}));
  EXPECT_EQ(picture(c), rows({"########", "########", "##....##", "##....##", "########", "########"}));
}

TEST(RasterPolygon, SquareCoversLeftAndTopEdgesOnly) {
  Coverage c(Rect{0, 0, 12, 12});
  // The last point is joined to the first without being repeated. Columns and rows 1 to 8 are
  // filled, while 9 is already outside.
  const PointF square[] = {{1, 1}, {9, 1}, {9, 9}, {1, 9}};
  fillPolygon(c, square);
  EXPECT_EQ(c.bounds(), (Rect{1, 1, 9, 9}));
}

TEST(RasterPolygon, AlternateRuleLeavesOverlapEmpty) {
  // Two squares in one outline; where they overlap the even-odd rule leaves a hole.
  Coverage c(Rect{0, 0, 8, 8});
  // Row 3 crosses edges at x = 0, 3, 5 and 8. Counted in pairs, that fills 0 to 2, leaves 3 and 4
  // empty and fills 5 to 7.
  const PointF path[] = {{0, 0}, {5, 0}, {5, 5}, {3, 5}, {3, 3}, {8, 3}, {8, 8}, {0, 8}};
  fillPolygon(c, path);
  EXPECT_EQ(picture(c),
            rows({"#####...", "#####...", "#####...", "###..###", "###..###", "########", "########", "########"}));
}

TEST(RasterPolygon, HugeTriangleStaysInItsArea) {
  Coverage c(kTen);
  // These coordinates exceed the range of `int`, so they cannot be converted before they are
  // clipped. The triangle contains the whole area.
  const PointF triangle[] = {{-3e9, -3e9}, {3e9, -3e9}, {0, 3e9}};
  fillPolygon(c, triangle);
  EXPECT_EQ(c.bounds(), kTen);
}

TEST(RasterSector, KeepsTheCounterClockwiseSweep) {
  // From the right-hand radial counter-clockwise to the top one: the upper right quarter.
  Coverage c(Rect{0, 0, 10, 10});
  fillShape(c, EllipseShape(Box{0, 0, 10, 10}));
  // The arguments are the centre, then a point on the starting radial, then one on the ending
  // radial. As y grows downwards, counter-clockwise on the screen goes from the right to the top.
  keepSector(c, {4, 4}, {9, 4}, {4, 0});
  for (int y = 0; y < 10; y++) {
    for (int x = 0; x < 10; x++) {
      if (c.covers(x, y)) {
        EXPECT_TRUE(x >= 4 && y <= 4) << x << "," << y;
      }
    }
  }
  // Without this check an empty coverage would pass the loop above.
  EXPECT_TRUE(c.covers(8, 2));
  EXPECT_FALSE(c.covers(1, 7));

  // The other way round keeps the other three quarters.
  Coverage rest(Rect{0, 0, 10, 10});
  fillShape(rest, EllipseShape(Box{0, 0, 10, 10}));
  keepSector(rest, {4, 4}, {4, 0}, {9, 4});
  EXPECT_FALSE(rest.covers(8, 2));
  EXPECT_TRUE(rest.covers(1, 7));
}

struct ModeCase {
  int32_t mode;
  Colour expected;  // of 0x00FF0F drawn over 0x0F0FF0
};

TEST(RasterModes, EachModeCombinesPenAndDestination) {
  // The two colours bring together all four pairs of a pen bit and a destination bit, so two
  // different bitwise rules cannot give the same result. Mode 1 is AND, 2 XOR, 4 the inverted pen,
  // 5 the destination AND the inverted pen, 6 the inverted XOR; 3 and 7 set and clear every bit.
  // Codes outside 0 to 7, here 8 and -1, draw the plain pen like mode 0.
  const ModeCase cases[] = {{0, 0x00FF0F}, {1, 0x000F00}, {2, 0x0FF0FF}, {3, 0xFFFFFF}, {4, 0xFF00F0},
                            {5, 0x0F00F0}, {6, 0xF00F00}, {7, 0x000000}, {8, 0x00FF0F}, {-1, 0x00FF0F}};
  for (const ModeCase& c : cases) {
    EXPECT_EQ(applyDrawingMode(drawingModeOf(c.mode), 0x00FF0F, 0x0F0FF0), c.expected) << "mode " << c.mode;
  }
}

TEST(RasterHatch, EachHatchDrawsItsLines) {
  struct Case {
    int hatch;
    std::vector<std::string> expected;  // one 8 by 8 cell
  };
  const Case cases[] = {
      {kBrushHorizontal,
       {"########", "........", "........", "........", "........", "........", "........", "........"}},
      {kBrushVertical,
       {"#.......", "#.......", "#.......", "#.......", "#.......", "#.......", "#.......", "#......."}},
      {kBrushForwardDiagonal,
       {"#.......", ".#......", "..#.....", "...#....", "....#...", ".....#..", "......#.", ".......#"}},
      {kBrushBackwardDiagonal,
       {"#.......", ".......#", "......#.", ".....#..", "....#...", "...#....", "..#.....", ".#......"}},
      {kBrushCross, {"########", "#.......", "#.......", "#.......", "#.......", "#.......", "#.......", "#......."}},
      {kBrushDiagonalCross,
       {"#.......", ".#.....#", "..#...#.", "...#.#..", "....#...", "...#.#..", "..#...#.", ".#.....#"}},
  };
  for (const Case& c : cases) {
    std::string cell;
    for (int y = 8; y < 16; y++) {  // any cell: the pattern repeats every 8 pixels
      // Negative x is chosen on purpose: `%` gives a negative remainder in C++, so -7 must still
      // count as column 1 of its cell.
      for (int x = -8; x < 0; x++) cell += hatchCovers(c.hatch, x, y) ? '#' : '.';
      cell += '\n';
    }
    EXPECT_EQ(cell, rows(c.expected)) << "hatch " << c.hatch;
  }
}

}  // namespace
}  // namespace korvel

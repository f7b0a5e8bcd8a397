// The drawing primitives of the current window: where thin-pen lines end, lines, filled
// rectangles and the whole-window fill, ellipses with their clip, the clip rectangle, point sets,
// and text justified at a pixel.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "graphics/drawing.h"
#include "graphics/pixel_text.h"
#include "support/drawing_testing.h"
#include "toolkit/draw_realise.h"
#include "toolkit/raster.h"

namespace korvel {
namespace {

using test::countIn;
using test::pixelAt;
using test::raisedBy;

constexpr Colour kRed = 0xFF0000;
// Fills are asked for by this number and their pixels counted as kRed, so the two must stay the
// same colour or the fill tests fail.
constexpr int32_t kRedNumber = 12;  // of the 16 default colours

// The toolkit leaves out the last pixel of a line, so a thin line is sent one pixel further.
// Slopes from -0.5 up to but not including 0.5 move x alone, slopes of 2 and more either way move
// y alone, and those between move both: (0,0) to (10,5) has slope 0.5 and ends at (11,6), while
// (10,4) ends at (11,4).
TEST(ThinPenLine, EndMovesOnePixelAlongTheMainDirection) {
  struct Case {
    // A coordinate has to hold one more than INT32_MAX and one less than INT32_MIN, which the last
    // two cases expect as ends; 32 bits would overflow there.
    LinePoint from, to, end;
  } cases[] = {
      {{10, 10}, {10, 10}, {11, 10}},  // no length: one pixel
      {{0, 0}, {10, 0}, {11, 0}},
      {{10, 0}, {0, 0}, {-1, 0}},
      {{0, 0}, {0, 10}, {0, 11}},
      {{0, 10}, {0, 0}, {0, -1}},
      {{0, 0}, {10, 4}, {11, 4}},    // slope 0.4
      {{0, 0}, {10, 5}, {11, 6}},    // 0.5 moves both
      {{0, 0}, {10, -5}, {11, -5}},  // -0.5 is still shallow
      {{0, 0}, {10, -6}, {11, -7}},
      {{0, 0}, {10, 19}, {11, 20}},
      {{0, 0}, {5, 10}, {5, 11}},  // 2 is steep
      {{0, 0}, {5, -10}, {5, -11}},
      {{0, 0}, {-5, -9}, {-6, -10}},
      // 0.5 - 2^-27 in double, but 0.5 once held in single precision.
      {{0, 0}, {134217728, 67108863}, {134217729, 67108864}},
      {{INT32_MAX, INT32_MAX}, {INT32_MAX, INT32_MAX}, {int64_t{INT32_MAX} + 1, INT32_MAX}},
      {{INT32_MAX, 0}, {INT32_MIN, 0}, {int64_t{INT32_MIN} - 1, 0}},
  };
  for (const Case& c : cases) {
    const LinePoint end = thinPenLineEnd(c.from, c.to);
    EXPECT_EQ(end, c.end) << c.to.x << "," << c.to.y << " gives " << end.x << "," << end.y;
  }
}

// The point word carries x in its high half and y in its low half, so (3, 4) is 0x00030004. What
// lies above 16 bits is dropped: -1 becomes 0xFFFF and 65543 becomes 7.
TEST(ToolkitPoints, KeepTheLow16BitsOfEachCoordinate) {
  EXPECT_EQ(toolkitPointWord(LinePoint{3, 4}), 0x00030004u);
  EXPECT_EQ(toolkitPointWord(LinePoint{-1, 65536 + 7}), 0xFFFF0007u);
  // A single coordinate is clamped to the 32-bit range, not cut down: one past INT32_MAX stays
  // INT32_MAX instead of wrapping to a negative number.
  EXPECT_EQ(toolkitCoordinate(int64_t{INT32_MAX} + 1), INT32_MAX);
  EXPECT_EQ(toolkitCoordinate(int64_t{INT32_MIN} - 1), INT32_MIN);
}

class Drawing : public test::DrawingTest {};

TEST_F(Drawing, AOnePixelPenLightsBothEndsOfALine) {
  struct Case {
    int32_t x1, y1, x2, y2;
    // Both ends count, so this is the longer of the two distances plus one: (2,2) to (12,12)
    // lights 11 pixels, and a line of no length lights 1.
    int lit;
  } cases[] = {{10, 10, 10, 10, 1}, {0, 0, 10, 0, 11}, {10, 0, 0, 0, 11}, {3, 2, 3, 12, 11}, {2, 2, 12, 12, 11}};
  const Rect around{0, 0, 30, 30};
  for (const Case& c : cases) {
    clearToWhite();
    drawLine(c.x1, c.y1, c.x2, c.y2);
    for (ToolkitObject* target : {window(), pixmap()}) {
      EXPECT_EQ(countIn(target, around, kBlack), c.lit) << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2;
      EXPECT_EQ(pixelAt(target, c.x1, c.y1), kBlack);
      EXPECT_EQ(pixelAt(target, c.x2, c.y2), kBlack);
    }
  }
}

TEST_F(Drawing, AWidePenDrawsTheLineToItsEndAsGiven) {
  DrawTools tools = toolsOf(window());
  tools.penWidth = 2;
  setTools(tools);
  // The width is held both in the surfaces' tools and in the window record's own pen; the two are
  // set alike here so that they agree on a wide pen.
  record().pen->width = 2;
  drawLine(5, 5, 15, 5);
  // The same line drawn by the toolkit straight to (15, 5): moving the end would reach further.
  xp_dwin_clear(pixmap(), kWhite);
  // drawLine has drawn on both surfaces. The pixmap, cleared again, now serves as the reference,
  // while the window keeps what drawLine made.
  xp_dwin_draw_set_pos(pixmap(), toolkitPointWord({5, 5}));
  xp_dwin_draw_line(pixmap(), toolkitPointWord({15, 5}));
  const Rect around{0, 0, 30, 12};
  // Two blank surfaces would also compare equal, so the window must hold some ink before the
  // pixels are compared.
  ASSERT_GT(countIn(window(), around, kBlack), 0);
  for (int y = around.top; y < around.bottom; y++) {
    for (int x = around.left; x < around.right; x++)
      EXPECT_EQ(pixelAt(window(), x, y), pixelAt(pixmap(), x, y)) << x << "," << y;
  }
}

TEST_F(Drawing, AFillCoversBothCornersAndPutsTheToolsBack) {
  const DrawTools before = toolsOf(window());
  fillRectangle(2, 3, 5, 6, kRedNumber);
  for (ToolkitObject* target : {window(), pixmap()}) {
    // The corners given are inclusive and a Rect's right and bottom are not: columns 2 to 5 by
    // rows 3 to 6 are 4 x 4 = 16 pixels. The same count over the larger area shows that nothing
    // was painted outside.
    EXPECT_EQ(countIn(target, Rect{2, 3, 6, 7}, kRed), 16);
    EXPECT_EQ(countIn(target, Rect{0, 0, 20, 20}, kRed), 16);
    const DrawTools after = toolsOf(target);
    EXPECT_EQ(after.penColour, before.penColour);
    EXPECT_EQ(after.foregroundColour, before.foregroundColour);
    EXPECT_EQ(after.brushPattern, before.brushPattern);
    EXPECT_EQ(after.brushColour, before.penColour) << "the brush takes the pen's colour back";
  }
}

// Whatever pen the window has (of one pixel or wider, dashed, hollow, a stock pen in place of the
// tools' own) and whatever the drawing mode, a fill in a colour number is the rectangle in that
// colour by the mode, every pixel once, and both surfaces are left with the tools the fill gives
// back, realised as their pen and brush.
TEST_F(Drawing, AFillIsOneColourByTheModeWhateverThePenAndLeavesTheToolsRealised) {
  struct Pens {
    const char* name;
    int32_t width, pattern, style, stock;  // stock: a stock pen selected first, 0 for none
  } pens[] = {{"thin", 1, kPenSolid, kPenStyleSolid, 0},       {"hollow", 1, kPenHollow, kPenStyleSolid, 0},
              {"wide", 3, kPenSolid, kPenStyleSolid, 0},       {"dashed", 1, kPenSolid, kPenStyleDashed, 0},
              {"alternate", 1, kPenDotted, kPenStyleSolid, 0}, {"stock white", 1, kPenSolid, kPenStyleSolid, 8}};
  const DrawingMode modes[] = {DrawingMode::kCopy, DrawingMode::kAnd, DrawingMode::kXor, DrawingMode::kNotXor};
  for (const Pens& p : pens) {
    for (DrawingMode mode : modes) {
      clearToWhite();
      DrawTools tools = toolsOf(window());
      tools.penWidth = p.width;
      tools.penPattern = p.pattern;
      tools.penStyle = p.style;
      tools.drawingMode = static_cast<int32_t>(mode);
      // The fill leaves the pen's colour in the brush, so each round starts again from green;
      // otherwise the brush would already hold the colour expected afterwards.
      tools.brushColour = 0x00FF00;
      setTools(tools);
      // The stock pen is selected after the tools are set, so it is the pen in force when the fill
      // starts, although the tools still describe a solid pen one pixel wide.
      if (p.stock != 0) drawOnWindowAndPixmap(record(), [&](ToolkitObject* t) { xp_dwin_set_std_cpen(t, p.stock); });
      fillRectangle(2, 3, 5, 6, kRedNumber);
      DrawTools left = tools;
      left.brushColour = tools.penColour;
      // Exclusive-or shows a pixel painted twice: red on white gives 0xFF0000 ^ 0xFFFFFF =
      // 0x00FFFF, and a second pass turns it back to white. An outline laid over the filled inside
      // would therefore make the count fall below 16.
      const Colour painted = applyDrawingMode(mode, kRed, kWhite);
      for (ToolkitObject* target : {window(), pixmap()}) {
        const std::string where = std::string(p.name) + " pen, mode " + std::to_string(static_cast<int>(mode)) +
                                  (target == window() ? ", window" : ", pixmap");
        EXPECT_EQ(countIn(target, Rect{2, 3, 6, 7}, painted), 16) << where;
        EXPECT_EQ(countIn(target, Rect{0, 0, 20, 20}, kWhite), 400 - 16) << where;
        EXPECT_EQ(toolsOf(target), left) << where;
        // Equal tools are not enough, since the selected pen and brush are state of their own.
        // After the stock pen case, the pen must again be the one the tools describe.
        const DrawState& state = drawableOf(target)->drawState();
        EXPECT_EQ(state.pen, penFromTools(left)) << where;
        EXPECT_EQ(state.brush, brushFromTools(left)) << where;
      }
    }
  }
}

TEST_F(Drawing, TheKeepBrushMarkerFillsInTheBrushColour) {
  DrawTools tools = toolsOf(window());
  tools.brushColour = kRed;
  tools.penColour = kRed;
  setTools(tools);
  // The marker stands in the place of a colour number and leaves the brush colour as it is.
  // Columns 4 to 8 by rows 4 to 6 are 5 x 3 = 15 pixels.
  fillRectangle(4, 4, 8, 6, kKeepBrushColour);
  for (ToolkitObject* target : {window(), pixmap()}) {
    EXPECT_EQ(countIn(target, Rect{0, 0, 20, 20}, kRed), 15);
    EXPECT_EQ(toolsOf(target).brushPattern, tools.brushPattern) << "only the pattern was changed";
    EXPECT_EQ(toolsOf(target).brushColour, kRed);
  }
}

// The handler is a plain function with nowhere to keep a count, so the count lives outside it and
// is zeroed before each case.
int coveredCalls = 0;
void countCovered(WindowRecord&) { ++coveredCalls; }

// A fill counts as whole when it reaches from 0 or less to at least the last column and row. Going
// past the edges, even to the ends of the 32-bit range, still counts; missing one column or one
// row does not.
TEST_F(Drawing, OnlyAFillOfTheWholeWindowTellsTheObjectLayer) {
  setWindowCoveredHandler(countCovered);
  const WindowRecord& r = record();
  struct Case {
    int32_t x1, y1, x2, y2;
    int calls;
  } cases[] = {
      {0, 0, r.clientWidth - 1, r.clientHeight - 1, 1}, {-5, INT32_MIN, INT32_MAX, r.clientHeight + 3, 1},
      {1, 0, r.clientWidth - 1, r.clientHeight - 1, 0}, {0, 0, r.clientWidth - 2, r.clientHeight - 1, 0},
      {0, 0, r.clientWidth - 1, r.clientHeight - 2, 0},
  };
  for (const Case& c : cases) {
    coveredCalls = 0;
    fillRectangle(c.x1, c.y1, c.x2, c.y2, kRedNumber);
    EXPECT_EQ(coveredCalls, c.calls) << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2;
  }
  EXPECT_EQ(countIn(window(), whole(), kRed), whole().width() * whole().height()) << "the whole window is painted";
  // The handler is taken off again so that fills in later tests do not reach it.
  setWindowCoveredHandler(nullptr);
}

TEST_F(Drawing, AFillWithAColourNumberNoTableHasRaisesAndDrawsNothing) {
  for (int32_t number : {highestColourNumber() + 1, -16, -98, -100, INT32_MIN, INT32_MAX}) {
    EXPECT_EQ(raisedBy([&] { fillRectangle(0, 0, 10, 10, number); }), err::kBadColourNumber) << number;
  }
  // The fill would have covered 11 x 11 pixels. All 12 x 12 = 144 are still white, so the number
  // is refused before anything is painted.
  EXPECT_EQ(countIn(window(), Rect{0, 0, 12, 12}, kWhite), 144);
}

TEST_F(Drawing, AnEllipseOfNoWidthOrHeightRaises) {
  const Rect clip = whole();
  for (Rect bounds : {Rect{5, 5, 5, 20}, Rect{5, 5, 20, 5}, Rect{0, 0, 0, 0}}) {
    EXPECT_EQ(raisedBy([&] { drawEllipse(bounds, clip); }), err::kEmptyRectangle)
        << bounds.left << "," << bounds.top << "," << bounds.right << "," << bounds.bottom;
  }
  // One pixel each way is the smallest box accepted; 0 means that no error was raised.
  EXPECT_EQ(raisedBy([&] { drawEllipse(Rect{5, 5, 6, 6}, clip); }), 0);
}

TEST_F(Drawing, AnEllipseIsDrawnOnlyInsideItsClipWhichIsThenUndone) {
  const Rect before{3, 3, 300, 300};
  drawOnWindowAndPixmap(record(), [&](ToolkitObject* target) { xp_dwin_set_clip(target, &before); });
  // The bounds are given with their corners swapped, which still draws the ellipse between 0 and
  // 20. Its clip starts at x = 0, left of the window's clip at 3, so ink in columns 0 to 2 shows
  // that the clip was replaced and not intersected.
  drawEllipse(Rect{20, 20, 0, 0}, Rect{0, 0, 10, 30});
  for (ToolkitObject* target : {window(), pixmap()}) {
    EXPECT_GT(countIn(target, Rect{0, 0, 10, 20}, kBlack), 0);
    EXPECT_EQ(countIn(target, Rect{10, 0, 30, 30}, kBlack), 0) << "right of the clip";
    EXPECT_GT(countIn(target, Rect{0, 0, 3, 30}, kBlack), 0) << "the ellipse's clip replaces the window's";
    Rect clip;
    xp_dwin_get_clip(target, &clip);
    EXPECT_EQ(clip, before);
  }
}

TEST_F(Drawing, TheClipRectangleIncludesItsRightAndBottom) {
  // The arguments run left, right, top, bottom, unlike a Rect. With 99 and 49 included, 100 x 50
  // pixels of the larger fill remain.
  setClipRectangle(0, 99, 0, 49);
  fillRectangle(0, 0, 150, 80, kRedNumber);
  for (ToolkitObject* target : {window(), pixmap()}) {
    EXPECT_EQ(countIn(target, Rect{0, 0, 160, 90}, kRed), 100 * 50);
    EXPECT_EQ(pixelAt(target, 99, 49), kRed);
    EXPECT_EQ(pixelAt(target, 100, 0), kWhite);
    EXPECT_EQ(pixelAt(target, 0, 50), kWhite);
  }
}

std::vector<NumericValue> coordinates(std::initializer_list<double> values) {
  std::vector<NumericValue> cells;
  for (double v : values) {
    NumericValue cell;
    // Whole values become integer cells and others real ones, so that both kinds are tried. Values
    // must lie in the 32-bit range, as the cast is undefined beyond it.
    if (v == static_cast<int32_t>(v)) {
      SetInteger(&cell, static_cast<int32_t>(v));
    } else {
      setReal(&cell, v);
    }
    cells.push_back(cell);
  }
  return cells;
}

TEST_F(Drawing, PointSetsDrawPixelsPolylinesOrPolygons) {
  struct Case {
    int32_t kind;
    std::vector<NumericValue> cells;
    // A negative count means the total is not checked, as for the polygon. The polyline's 10 is 5
    // pixels for each of its two sides, with the very last point left out.
    int lit;
    std::vector<Point> on, off;
  };
  const Case cases[] = {
      // Single pixels; a real coordinate is rounded, an odd last element is left out.
      {0, coordinates({3, 4, 6.6, 1, 9}), 2, {{3, 4}, {7, 1}}, {{9, 0}, {4, 4}}},
      // A polyline leaves out its last pixel and does not close.
      {1, coordinates({0, 0, 5, 0, 5, 5}), 10, {{0, 0}, {5, 0}, {5, 4}}, {{5, 5}, {0, 1}}},
      // A polygon closes back to its first point.
      {2, coordinates({0, 0, 6, 0, 0, 6}), -1, {{0, 0}, {6, 0}, {0, 3}}, {{6, 6}}},
      {3, coordinates({0, 0, 6, 0, 0, 6}), 0, {}, {{0, 0}}},
      {0, coordinates({}), 0, {}, {}},
  };
  for (const Case& c : cases) {
    clearToWhite();
    drawPoints(c.kind, c.cells);
    for (ToolkitObject* target : {window(), pixmap()}) {
      if (c.lit >= 0) {
        EXPECT_EQ(countIn(target, Rect{0, 0, 20, 20}, kBlack), c.lit) << "kind " << c.kind;
      }
      for (Point p : c.on)
        EXPECT_EQ(pixelAt(target, p.x, p.y), kBlack) << "kind " << c.kind << " at " << p.x << "," << p.y;
      for (Point p : c.off)
        EXPECT_EQ(pixelAt(target, p.x, p.y), kWhite) << "kind " << c.kind << " at " << p.x << "," << p.y;
    }
  }
}

TEST_F(Drawing, HostileCoordinatesDoNotFail) {
  const int32_t extremes[] = {INT32_MIN, -1, 0, INT32_MAX};
  for (int32_t a : extremes) {
    for (int32_t b : extremes) {
      drawLine(a, b, b, a);
      fillRectangle(a, b, b, a, kRedNumber);
      // Equal corners would raise the empty rectangle error, so when a and b are the same the far
      // corner takes a ^ 1. That differs from a by one and cannot overflow, where a + 1 would at
      // INT32_MAX.
      drawEllipse(Rect{a, a, b == a ? a ^ 1 : b, b == a ? a ^ 1 : b}, Rect{b, a, a, b});
      drawTextAtPixel(a, b, a, "far");
      // The clip stays in force for the next rounds, so their drawing also runs under extreme
      // clips.
      setClipRectangle(a, b, a, b);
      drawPoints(1, coordinates({double{1.0} * a, double{1.0} * b, double{1.0} * b, double{1.0} * a}));
    }
  }
  // The sanitizer build checks that nothing overflowed; the window still draws as it should.
  drawOnWindowAndPixmap(record(), [](ToolkitObject* target) { xp_dwin_set_clip(target, nullptr); });
  clearToWhite();
  drawLine(0, 0, 3, 0);
  EXPECT_EQ(countIn(window(), Rect{0, 0, 10, 10}, kBlack), 4);
}

constexpr CellMetrics kMetrics{8, 15, 11, 3, 1};

TEST(PixelText, JustificationPlacesTheTextAroundThePixel) {
  struct Case {
    // The remainder of j by 4 moves x left by that many half widths, and the quotient chooses y.
    // For j = 9 and width 40 the remainder 1 gives 100 - 20 = 80 and the quotient 2 gives 54.
    // Quotient 0 gives 50 - 3 = 47, quotients 3 and 4 give 50 + 11 = 61, and 1, 5 and -1 leave y
    // at 50.
    int32_t justification, width;
    Point at;
  } cases[] = {
      {0, 40, {100, 47}},                                                              // left end, y the bottom
      {5, 40, {80, 50}},                                                               // centred on x, y the baseline
      {9, 40, {80, 54}},                                                               // centred on x and on y
      {2, 40, {60, 47}},                                                               // right end, y the bottom
      {12, 40, {100, 61}},                                                             // y the top
      {16, 40, {100, 61}}, {20, 40, {100, 50}}, {3, 40, {40, 47}}, {1, 41, {80, 47}},  // the half width truncates
      {-1, 40, {120, 47}},  // the remainder takes the sign of j
      {-5, 40, {120, 50}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(justifiedTextPosition(100, 50, c.justification, c.width, kMetrics), c.at) << c.justification;
  }
}

// The box around the pixels of `rect` that are not `background`.
Rect inkBox(ToolkitObject* target, Rect rect, Colour background) {
  // The box starts empty and grows by one-pixel rectangles, so its right and bottom lie one past
  // the last ink. Without ink it stays empty, which the caller must check before using its edges.
  Rect box;
  for (int y = rect.top; y < rect.bottom; y++) {
    for (int x = rect.left; x < rect.right; x++) {
      if (pixelAt(target, x, y) != background) box = unite(box, Rect{x, y, x + 1, y + 1});
    }
  }
  return box;
}

TEST_F(Drawing, TextJustifiedRightAtTheBottomEndsAtThePixel) {
  const CellMetrics m = cellMetricsOf(record());
  const Rect area{100, 50, 300, 150};
  fillRectangle(area.left, area.top, area.right - 1, area.bottom - 1, kRedNumber);
  // Justification 2 puts the right end at x = 200 and the bottom at y = 100, so the ink must fit
  // in two character widths to the left and one line height above.
  drawTextAtPixel(200, 100, 2, "WW");
  for (ToolkitObject* target : {window(), pixmap()}) {
    const Rect ink = inkBox(target, area, kRed);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_LE(ink.right, 200);
    EXPECT_GE(ink.left, 200 - 2 * m.characterWidth);
    EXPECT_LE(ink.bottom, 100);
    EXPECT_GE(ink.top, 100 - m.lineHeight);
    EXPECT_EQ(countIn(target, area, kWhite), 0) << "transparent: no background of its own";
  }
}

TEST_F(Drawing, TheWindowsOpaqueFlagDecidesAndTheToolsFlagIsKept) {
  const CellMetrics m = cellMetricsOf(record());
  const Rect area{100, 50, 300, 150};
  fillRectangle(area.left, area.top, area.right - 1, area.bottom - 1, kRedNumber);
  DrawTools tools = toolsOf(window());
  tools.opaqueText = 0;
  setTools(tools);
  // The window's flag and the tools' flag are set against each other: a filled cell shows that the
  // window's decides, and the tools must still hold 0 afterwards.
  record().flags |= kWindowOpaqueText;
  drawTextAtPixel(150, 100, 5, "W");
  for (ToolkitObject* target : {window(), pixmap()}) {
    EXPECT_GT(countIn(target, area, kWhite), 0) << "the text cell is filled";
    // White and black together may not exceed one character cell, so the background reaches no
    // further than the single letter's own cell.
    EXPECT_LE(countIn(target, area, kWhite) + countIn(target, area, kBlack), m.characterWidth * m.lineHeight);
    EXPECT_EQ(toolsOf(target).opaqueText, 0);
  }
}

}  // namespace
}  // namespace korvel

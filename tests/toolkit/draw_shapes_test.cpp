// The drawing operations on a pixmap, pixel by pixel: the tools, lines, arrows and shapes.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>

#include "support/draw_test_helpers.h"
#include "support/error_capture.h"
#include "toolkit/draw_realise.h"

namespace korvel {
namespace {

using test::Canvas;
using test::rows;

// Drives the drawing calls on small canvases and checks them from two sides: the drawable's draw
// state after tools are set, and the pixels after something is drawn. The pixels are mostly
// compared as text pictures, one character per pixel, with '#' for black, '.' for the white of a
// new canvas and the legend's letters for other colours. Tools go in before the shapes that use
// them, while lines and arrows also depend on the pen position left by the call before. Later
// tests turn from exact pictures to limits: the clip, extreme coordinates, and the error codes for
// bad objects and parameters.
constexpr Colour kRed = 0xFF0000;
constexpr Colour kGreen = 0x00FF00;
const std::map<Colour, char> kLegend = {{kRed, 'r'}, {kGreen, 'g'}};

TEST(DrawTools, NewObjectsHaveTheDefaultTools) {
  Canvas canvas;
  DrawTools tools;
  // A value that is not among the expected words, so the test fails if the call leaves the
  // caller's record untouched.
  tools.penWidth = 99;
  xp_dwin_get_draw_ctools(canvas.object(), &tools);
  const int32_t expected[] = {1, 2, 0, 0, 2, 0xFFFFFF, 0, 0, 0xFFFFFF, 1};
  // Comparing raw 32-bit words pins the layout of the record as well as its values: a widened
  // field, or one moved among unequal neighbours, fails here even if reading it by name still
  // works.
  const auto* words = reinterpret_cast<const int32_t*>(&tools);
  for (int i = 0; i < 10; i++) EXPECT_EQ(words[i], expected[i]) << "word " << i;
}

// One call has to update two things, the record that can be read back and the pen, brush, colours
// and mode realised from it. Both are checked, since either could change without the other.
TEST(DrawTools, SetReplacesTheRecordAndTheNativePenAndBrush) {
  Canvas canvas;
  DrawTools tools;
  tools.penColour = kRed;
  tools.brushColour = kGreen;
  tools.drawingMode = 2;
  tools.backgroundColour = 0x123456;
  canvas.setTools(tools);
  DrawTools read;
  xp_dwin_get_draw_ctools(canvas.object(), &read);
  EXPECT_EQ(read.penColour, kRed);
  EXPECT_EQ(read.drawingMode, 2);
  const DrawState& state = drawableOf(canvas.object())->drawState();
  EXPECT_EQ(state.pen.colour, kRed);
  // The text colour is taken from the pen colour, so setting a red pen also turns text red.
  EXPECT_EQ(state.textColour, kRed);
  EXPECT_EQ(state.brush.colour, kGreen);
  EXPECT_EQ(state.backColour, 0x123456u);
  EXPECT_EQ(state.mode, DrawingMode::kXor);
}

// Tools given again are left as they stand only while nothing else changed the pen, the brush or
// the colours in between: after each of these, giving the same tools again realises them again.
TEST(DrawTools, TheSameToolsGivenAgainAreRealisedAfterAnyOtherChange) {
  // Each entry disturbs the realised state in a different way. The lambdas capture nothing, which
  // is what lets them convert to a plain function pointer, and the name tells which entry failed.
  struct Change {
    const char* name;
    void (*apply)(ToolkitObject* object);
  } changes[] = {
      {"stock white pen", [](ToolkitObject* o) { xp_dwin_set_std_cpen(o, 8); }},
      {"stock hollow pen", [](ToolkitObject* o) { xp_dwin_set_std_cpen(o, 2); }},
      {"stock black brush", [](ToolkitObject* o) { xp_dwin_set_std_cbrush(o, 0); }},
      {"background colour", [](ToolkitObject* o) { xp_dwin_set_back_color(o, kGreen); }},
      {"other tools",
       [](ToolkitObject* o) {
         DrawTools other;
         other.drawingMode = 2;
         other.penWidth = 3;
         xp_dwin_set_draw_ctools(o, &other);
       }},
      {"other tools realised, the record kept",
       [](ToolkitObject* o) {
         // The hardest entry to notice: the pen becomes hollow and the brush green while the
         // record still holds the earlier tools. A shortcut that only compared the new tools with
         // the record would find them equal and leave the wrong pen in place.
         DrawTools other;
         other.penPattern = kPenHollow;
         other.brushColour = kGreen;
         realiseDrawTools(*drawableOf(o), other);
       }},
  };
  // These values differ from the defaults and from what the changes above set, so after each
  // change at least one of the checks below would fail if the second call did nothing.
  DrawTools tools;
  tools.penColour = kRed;
  tools.brushColour = 0x123456;
  tools.backgroundColour = 0x654321;
  tools.drawingMode = 6;
  Canvas canvas;
  for (const Change& change : changes) {
    canvas.setTools(tools);
    change.apply(canvas.object());
    // The second call gets exactly the tools of the first. It may skip its work only if the
    // realised state still matches them, which the change in between has just prevented.
    canvas.setTools(tools);
    const DrawState& state = drawableOf(canvas.object())->drawState();
    EXPECT_EQ(state.pen, penFromTools(tools)) << change.name;
    EXPECT_EQ(state.brush, brushFromTools(tools)) << change.name;
    EXPECT_EQ(state.textColour, kRed) << change.name;
    EXPECT_EQ(state.backColour, 0x654321u) << change.name;
    EXPECT_EQ(state.mode, DrawingMode::kNotXor) << change.name;
    DrawTools read;
    xp_dwin_get_draw_ctools(canvas.object(), &read);
    EXPECT_EQ(read, tools) << change.name;
  }
}

// Pins how pattern and style combine. Pattern 1 is a hollow pen; pattern 2 takes its dash from the
// style, 0 solid, 1 dotted, 2 dashed; pattern 9 alternates at style 0, but style 2 wins over it
// and gives dashes. For brushes, 0, 1 and 10 are hollow, 2 is solid, and 3 and 8 carry their own
// number on as the hatch.
TEST(DrawTools, PenAndBrushPatterns) {
  struct Case {
    int32_t penPattern, penStyle, brushPattern;
    Pen pen;
    Brush brush;
  };
  const Case cases[] = {
      {1, 0, 0, Pen{true, 1, PenDash::kSolid, 0}, Brush{true, 0, kWhite}},
      {2, 1, 1, Pen{false, 1, PenDash::kDotted, 0}, Brush{true, 0, kWhite}},
      {2, 2, 10, Pen{false, 1, PenDash::kDashed, 0}, Brush{true, 0, kWhite}},
      {9, 0, 3, Pen{false, 1, PenDash::kAlternate, 0}, Brush{false, 3, kWhite}},
      {9, 2, 8, Pen{false, 1, PenDash::kDashed, 0}, Brush{false, 8, kWhite}},
      {2, 0, 2, Pen{false, 1, PenDash::kSolid, 0}, Brush{false, 0, kWhite}},
  };
  Canvas canvas;
  for (const Case& c : cases) {
    DrawTools tools;
    tools.penPattern = c.penPattern;
    tools.penStyle = c.penStyle;
    tools.brushPattern = c.brushPattern;
    canvas.setTools(tools);
    const DrawState& state = drawableOf(canvas.object())->drawState();
    EXPECT_EQ(state.pen, c.pen) << c.penPattern << "/" << c.penStyle;
    EXPECT_EQ(state.brush, c.brush) << c.brushPattern;
  }
}

TEST(DrawTools, StockPensAndBrushes) {
  Canvas canvas;
  test::ErrorCapture errors;
  // The reference is taken once and read after each call below, so it has to stay bound to the
  // live state and not to a snapshot.
  const DrawState& state = drawableOf(canvas.object())->drawState();
  xp_dwin_set_std_cbrush(canvas.object(), 0);
  EXPECT_EQ(state.brush, (Brush{false, 0, kBlack}));
  xp_dwin_set_std_cbrush(canvas.object(), 1);
  EXPECT_EQ(state.brush, (Brush{false, 0, kWhite}));
  xp_dwin_set_std_cpen(canvas.object(), 8);
  EXPECT_EQ(state.pen, (Pen{false, 1, PenDash::kSolid, kWhite}));
  xp_dwin_set_std_cpen(canvas.object(), 2);
  EXPECT_TRUE(state.pen.hollow);
  xp_dwin_set_std_cpen(canvas.object(), 4);
  EXPECT_EQ(state.pen, (Pen{false, 1, PenDash::kAlternate, kBlack}));
  xp_dwin_set_std_cpen(canvas.object(), 1);
  EXPECT_EQ(state.pen, (Pen{false, 1, PenDash::kSolid, kBlack}));
  EXPECT_TRUE(errors.errors().empty());

  // Neither number names a stock tool here. Each call reports an invalid parameter, and the pen
  // set by the last good call stays in force.
  xp_dwin_set_std_cpen(canvas.object(), 3);
  xp_dwin_set_std_cbrush(canvas.object(), 2);
  EXPECT_EQ(errors.codes(), (std::vector<uint32_t>{0x20000007, 0x20000007}));
  EXPECT_EQ(state.pen, (Pen{false, 1, PenDash::kSolid, kBlack}));
  // The stock tools leave the record alone.
  DrawTools tools;
  xp_dwin_get_draw_ctools(canvas.object(), &tools);
  EXPECT_EQ(tools.brushColour, kWhite);
}

TEST(DrawRect, OutlinedWithThePenFilledWithTheBrush) {
  Canvas canvas(8, 6);
  // A red ground makes the white fill visible: on a new canvas, white on white could not be told
  // from no fill at all.
  xp_dwin_clear(canvas.object(), kRed);
  // Left and top belong to the rectangle, right and bottom do not: {1, 1, 6, 5} covers columns 1
  // to 5 and rows 1 to 4, outline included.
  const Rect r{1, 1, 6, 5};
  xp_dwin_draw_rect(canvas.object(), &r);
  EXPECT_EQ(canvas.picture(kLegend), rows({"rrrrrrrr", "r#####rr", "r#...#rr", "r#...#rr", "r#####rr", "rrrrrrrr"}));
}

TEST(DrawRect, PatternsTable) {
  struct Case {
    const char* name;
    int32_t penPattern, penWidth, brushPattern;
    std::vector<std::string> expected;
  };
  // With a hollow pen the fill takes over the outline's pixels too. A pen two wide grows inwards,
  // and two rows from the top plus two from the bottom use up all four rows, so no green is left.
  // The horizontal hatch paints nothing because its lines lie on rows 0 and 8 of the surface while
  // the rectangle covers rows 1 to 4; the gaps between hatch lines keep the red ground.
  const Case cases[] = {
      {"hollow brush: outline only", 2, 1, 0, {"rrrrrrrr", "r#####rr", "r#rrr#rr", "r#rrr#rr", "r#####rr", "rrrrrrrr"}},
      {"hollow pen: fill only", 1, 1, 2, {"rrrrrrrr", "rgggggrr", "rgggggrr", "rgggggrr", "rgggggrr", "rrrrrrrr"}},
      {"wide pen inside the frame", 2, 2, 2, {"rrrrrrrr", "r#####rr", "r#####rr", "r#####rr", "r#####rr", "rrrrrrrr"}},
      {"horizontal hatch", 1, 1, 3, {"rrrrrrrr", "rrrrrrrr", "rrrrrrrr", "rrrrrrrr", "rrrrrrrr", "rrrrrrrr"}},
  };
  for (const Case& c : cases) {
    // A new canvas for each case, so neither pixels nor tools carry over from the one before.
    Canvas canvas(8, 6);
    xp_dwin_clear(canvas.object(), kRed);
    DrawTools tools;
    tools.penPattern = c.penPattern;
    tools.penWidth = c.penWidth;
    tools.brushPattern = c.brushPattern;
    tools.brushColour = kGreen;
    canvas.setTools(tools);
    const Rect r{1, 1, 6, 5};
    xp_dwin_draw_rect(canvas.object(), &r);
    EXPECT_EQ(canvas.picture(kLegend), rows(c.expected)) << c.name;
  }
}

// Hatch lines repeat every 8 pixels, here on rows and columns 0 and 8. The pen is hollow, so the
// green at the edges comes from the hatch and not from an outline.
TEST(DrawRect, HatchIsAlignedToTheSurface) {
  Canvas canvas(10, 10);
  DrawTools tools;
  tools.penPattern = kPenHollow;
  tools.brushPattern = kBrushCross;
  tools.brushColour = kGreen;
  canvas.setTools(tools);
  const Rect r{0, 0, 10, 10};
  xp_dwin_draw_rect(canvas.object(), &r);
  EXPECT_EQ(canvas.picture(kLegend), rows({"gggggggggg", "g.......g.", "g.......g.", "g.......g.", "g.......g.",
                                           "g.......g.", "g.......g.", "g.......g.", "gggggggggg", "g.......g."}));
}

// Exclusive or undoes itself, so a second identical pass must bring back the first pixels. That
// holds only if a shape touches the same pixels with the same colours both times, whatever is
// already on the surface.
TEST(DrawModes, XorTwiceRestoresEveryShape) {
  Canvas canvas(16, 16);
  // A background that is not all one colour, so that a missed or doubled pixel shows.
  for (int y = 0; y < 16; y++) {
    for (int x = 0; x < 16; x++) canvas.surface().setPixel(x, y, static_cast<Colour>(x * 0x101010 + y * 0x050301));
  }
  const std::string before = test::picture(canvas.object(), {});
  // Stored row by row, so pixel (x, y) is at y * 16 + x. The values are read back from the surface
  // and not computed again, which makes them exactly what it holds.
  std::vector<Colour> pixels;
  for (int y = 0; y < 16; y++) {
    for (int x = 0; x < 16; x++) pixels.push_back(canvas.surface().pixel(x, y));
  }
  DrawTools tools;
  tools.drawingMode = 2;
  tools.penColour = 0x00FF80;
  tools.brushColour = 0x8000FF;
  tools.penWidth = 1;
  canvas.setTools(tools);
  const Rect r{2, 3, 13, 12};
  const ToolkitPoint triangle[] = {{1, 1}, {14, 3}, {8, 15}};
  auto drawAll = [&] {
    xp_dwin_draw_rect(canvas.object(), &r);
    xp_dwin_draw_oval(canvas.object(), &r);
    xp_dwin_draw_roundrect(canvas.object(), &r, 5, 4);
    // Points are given vertical first, so the pie runs from the top right to the bottom left. The
    // arc below has the two ends swapped and takes the other half of the ellipse.
    xp_dwin_draw_pie(canvas.object(), &r, ToolkitPoint{0, 15}, ToolkitPoint{15, 0});
    xp_dwin_draw_arc(canvas.object(), &r, ToolkitPoint{15, 0}, ToolkitPoint{0, 15});
    xp_dwin_draw_polygon(canvas.object(), triangle, 3);
    // The arrow moves the pen position to its end, so it has to be set again inside the lambda.
    // Otherwise the second pass would start its line at (15, 0) and not retrace the first.
    xp_dwin_draw_set_pos(canvas.object(), pointWord(0, 15));
    xp_dwin_draw_aline(canvas.object(), pointWord(15, 0), 1, 1);
  };
  drawAll();
  // The rectangle's top-left corner must have changed after one pass; without this check, drawing
  // nothing at all would also pass the comparison below.
  EXPECT_NE(canvas.surface().pixel(2, 3), pixels[3 * 16 + 2]);
  drawAll();
  for (int y = 0; y < 16; y++) {
    for (int x = 0; x < 16; x++) EXPECT_EQ(canvas.surface().pixel(x, y), pixels[y * 16 + x]) << x << "," << y;
  }
}

// Mode 0 stores the tool's colour, 2 combines it with the ground by exclusive or, and 4 stores its
// inverse; 3 and 7 give white and black for both tools. In mode 2, for example, pen 0x00FF0F over
// 0x0F0FF0 gives 0x0FF0FF.
TEST(DrawModes, ModesApplyToPenAndBrush) {
  struct Case {
    int32_t mode;
    Colour outline, inside;  // pen 0x00FF0F and brush 0xF0F000 over 0x0F0FF0
  };
  const Case cases[] = {
      {0, 0x00FF0F, 0xF0F000}, {2, 0x0FF0FF, 0xFFFFF0}, {3, 0xFFFFFF, 0xFFFFFF}, {4, 0xFF00F0, 0x0F0FFF}, {7, 0, 0}};
  for (const Case& c : cases) {
    Canvas canvas(5, 5);
    xp_dwin_clear(canvas.object(), 0x0F0FF0);
    DrawTools tools;
    tools.drawingMode = c.mode;
    tools.penColour = 0x00FF0F;
    tools.brushColour = 0xF0F000;
    canvas.setTools(tools);
    const Rect r{0, 0, 5, 5};
    xp_dwin_draw_rect(canvas.object(), &r);
    // The corner (0, 0) shows the pen and the centre (2, 2) the brush, as the outline is one pixel
    // wide.
    EXPECT_EQ(canvas.surface().pixel(0, 0), c.outline) << "mode " << c.mode;
    EXPECT_EQ(canvas.surface().pixel(2, 2), c.inside) << "mode " << c.mode;
  }
}

// The first line paints x 1 to 5 on row 1, the second y 1 to 3 in column 6, the third x 6 down to
// 2 on row 4. Each joint is therefore painted once, and the final end (1, 4) stays white.
TEST(DrawLine, LinesFromThePenPositionLeaveOutTheirLastPixel) {
  Canvas canvas(8, 5);
  xp_dwin_draw_set_pos(canvas.object(), pointWord(1, 1));
  xp_dwin_draw_line(canvas.object(), pointWord(6, 1));
  xp_dwin_draw_line(canvas.object(), pointWord(6, 4));
  xp_dwin_draw_line(canvas.object(), pointWord(1, 4));
  // Each line starts where the last one left out its end.
  EXPECT_EQ(canvas.picture(), rows({"........", ".######.", "......#.", "......#.", "..#####."}));
  // The position is the end point that was asked for, even though its pixel was not painted.
  EXPECT_EQ(drawableOf(canvas.object())->drawState().penPosition, (Point{1, 4}));
}

// A point word holds x in its high 16 bits and y in its low 16, both signed: 0x0003FFFE splits
// into 3 and 0xFFFE, which is -2. A negative half must not disturb the other one.
TEST(DrawLine, PointWordsCarryNegativeCoordinates) {
  EXPECT_EQ(pointFromWord(0x0003FFFE), (Point{3, -2}));
  EXPECT_EQ(pointFromWord(pointWord(-5, 7)), (Point{-5, 7}));
}

TEST(DrawLine, StyledAndHollowPens) {
  struct Case {
    int32_t pattern, style;
    const char* expected;
  };
  // Dotted means three pixels on and three off, alternate means every second pixel, both starting
  // with a painted one. A hollow pen leaves the row untouched.
  const Case cases[] = {{2, 1, "###...###...###.\n"}, {9, 0, "#.#.#.#.#.#.#.#.\n"}, {1, 0, "................\n"}};
  for (const Case& c : cases) {
    Canvas canvas(16, 1);
    DrawTools tools;
    tools.penPattern = c.pattern;
    tools.penStyle = c.style;
    canvas.setTools(tools);
    xp_dwin_draw_set_pos(canvas.object(), pointWord(0, 0));
    // The end x of 16 is just off the surface, but since the end pixel is left out the line covers
    // exactly columns 0 to 15.
    xp_dwin_draw_line(canvas.object(), pointWord(16, 0));
    EXPECT_EQ(canvas.picture(), c.expected) << c.pattern << "/" << c.style;
  }
}

TEST(DrawShapes, StyledPenOnAnOval) {
  auto blacks = [](int32_t style) {
    Canvas canvas(12, 12);
    DrawTools tools;
    tools.penStyle = style;
    canvas.setTools(tools);
    const Rect r{0, 0, 12, 12};
    xp_dwin_draw_oval(canvas.object(), &r);
    const std::string p = canvas.picture();
    return std::count(p.begin(), p.end(), '#');
  };
  const auto solid = blacks(kPenStyleSolid);
  const auto dotted = blacks(kPenStyleDotted);
  // Three on and three off should paint about half of the outline. The bounds of one third and two
  // thirds leave room for a dash cut short where the outline closes.
  EXPECT_GT(dotted, solid / 3);
  EXPECT_LT(dotted, solid * 2 / 3);
}

// The dash pattern runs clockwise from the top left and does not restart at corners. Of the 20
// outline pixels, 6 to 8 form one dash: the last two of the top row and the first below them on
// the right. Pixels 12 to 14 lie on the bottom row, and 18 and 19 climb the left side back to the
// start.
TEST(DrawLine, DashesRunAroundARectangle) {
  Canvas canvas(8, 4);
  DrawTools tools;
  tools.penStyle = kPenStyleDotted;
  tools.brushPattern = kBrushHollow;
  canvas.setTools(tools);
  const Rect r{0, 0, 8, 4};
  xp_dwin_draw_rect(canvas.object(), &r);
  EXPECT_EQ(canvas.picture(), rows({"###...##", "#......#", "#.......", "...###.."}));
}

TEST(DrawArrow, HeadsAreTwelveLongAndFiveEachSide) {
  Canvas canvas(20, 13);
  xp_dwin_draw_set_pos(canvas.object(), pointWord(2, 6));
  // The last two arguments ask for a head at the start and at the end. Unlike a plain line, the
  // arrow does show its end pixel, column 17, because the head's tip covers it.
  xp_dwin_draw_aline(canvas.object(), pointWord(17, 6), 0, 1);
  // Tip at (17, 6), base at x 5 from y 1 to 11; the outline is drawn with the pen, whose
  // half-way pixels go to the upper row, hence rows 3 and 9 differ by one.
  EXPECT_EQ(canvas.picture(),
            rows({"....................", ".....##.............", ".....####...........", ".....#######........",
                  ".....#########......", ".....###########....", "..################..", ".....###########....",
                  ".....#########......", ".....######.........", ".....####...........", ".....##.............",
                  "...................."}));
  EXPECT_EQ(drawableOf(canvas.object())->drawState().penPosition, (Point{17, 6}));
}

TEST(DrawArrow, StartHeadOnAVerticalLine) {
  Canvas canvas(13, 16);
  xp_dwin_draw_set_pos(canvas.object(), pointWord(6, 1));
  xp_dwin_draw_aline(canvas.object(), pointWord(6, 15), 1, 0);
  // Each row takes 14 characters, 13 pixels and a newline, so row n begins at n * 14. The line
  // ends at y 15 without painting it, which is why the last row is blank.
  const std::string p = canvas.picture();
  // The tip at the start point, the base 12 further on and 5 to each side, then the line alone.
  EXPECT_EQ(p.substr(0, 2 * 14), ".............\n......#......\n") << p;
  EXPECT_EQ(p.substr(13 * 14, 3 * 14), ".###########.\n......#......\n.............\n") << p;
}

TEST(DrawShapes, OvalArcAndPie) {
  struct Case {
    const char* name;
    int kind;  // 0 oval, 1 arc, 2 pie
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"oval", 0, {"..####..", ".#gggg#.", "#gggggg#", "#gggggg#", "#gggggg#", "#gggggg#", ".#gggg#.", "..####.."}},
      // From the right-hand radial counter-clockwise to the top one.
      {"arc", 1, {"....##..", "......#.", ".......#", ".......#", "........", "........", "........", "........"}},
      {"pie", 2, {"....##..", "....#g#.", "...#ggg#", "...#####", "........", "........", "........", "........"}},
  };
  for (const Case& c : cases) {
    Canvas canvas(8, 8);
    DrawTools tools;
    tools.brushColour = kGreen;
    canvas.setTools(tools);
    const Rect r{0, 0, 8, 8};
    // Vertical comes first: right is x 7, y 3 and top is x 4, y 0. The arc paints only the curve
    // between them, while the pie adds both radials and a green fill.
    const ToolkitPoint right{3, 7}, top{0, 4};
    if (c.kind == 0) xp_dwin_draw_oval(canvas.object(), &r);
    if (c.kind == 1) xp_dwin_draw_arc(canvas.object(), &r, right, top);
    if (c.kind == 2) xp_dwin_draw_pie(canvas.object(), &r, right, top);
    EXPECT_EQ(canvas.picture(kLegend), rows(c.expected)) << c.name;
  }
}

// A pie of at most half the ellipse is convex: in every row its pixels, outline and fill, are one
// run, so the fill meets the radial lines without a gap.
TEST(DrawShapes, PieFillMeetsItsRadials) {
  // Start and end are ordered so that the counter-clockwise sweep stays within half a turn. {0,
  // 13} to {0, 0} passes over the top, for instance; swapped, it would take the large remaining
  // sector, whose rows may rightly have a gap.
  const std::pair<ToolkitPoint, ToolkitPoint> radials[] = {{{10, 0}, {10, 13}}, {{0, 13}, {0, 0}},  {{0, 7}, {11, 0}},
                                                           {{2, 13}, {0, 3}},   {{11, 13}, {0, 9}}, {{5, 0}, {11, 2}},
                                                           {{11, 6}, {0, 13}},  {{0, 6}, {4, 0}}};
  for (const auto& [start, end] : radials) {
    Canvas canvas(14, 12);
    DrawTools tools;
    // The fill must not be white, or filled pixels would read as '.' and look like gaps.
    tools.brushColour = kGreen;
    canvas.setTools(tools);
    const Rect r{1, 1, 13, 11};
    xp_dwin_draw_pie(canvas.object(), &r, start, end);
    const std::string p = canvas.picture(kLegend);
    // Steps from one row to the next. The picture ends in a newline, so the step after the last
    // row lands on p.size() and stops the loop; without that newline find would return npos, and
    // adding 1 would wrap back to row 0.
    for (size_t row = 0; row < p.size(); row = p.find('\n', row) + 1) {
      const std::string line = p.substr(row, p.find('\n', row) - row);
      const size_t first = line.find_first_not_of('.');
      // Rows the pie does not reach have no run to check.
      if (first == std::string::npos) continue;
      const size_t last = line.find_last_not_of('.');
      EXPECT_EQ(line.substr(first, last - first + 1).find('.'), std::string::npos)
          << start.h << "," << start.v << " to " << end.h << "," << end.v << "\n"
          << p;
    }
  }
}

// Setting the back colour also updates the record, unlike the stock pens and brushes. The drawn
// text is only searched for a green and a black pixel, so the test does not depend on the exact
// shape of the letter.
TEST(DrawText, BackColourIsTheOpaqueBackground) {
  Canvas canvas(30, 20);
  xp_dwin_set_back_color(canvas.object(), kGreen);
  DrawTools tools;
  xp_dwin_get_draw_ctools(canvas.object(), &tools);
  EXPECT_EQ(tools.backgroundColour, kGreen);
  xp_dwin_draw_text(canvas.object(), 2, 15, "W", -1);
  EXPECT_NE(canvas.picture(kLegend).find('g'), std::string::npos);
  EXPECT_NE(canvas.picture(kLegend).find('#'), std::string::npos);
}

// The polygon closes itself from (6, 5) back to (1, 1) and is filled. The polyline stays open, has
// no fill and, like a single line, leaves out its last pixel, so row 5 is blank.
TEST(DrawShapes, PolygonAndPolyline) {
  const ToolkitPoint corners[] = {{1, 1}, {1, 6}, {5, 6}};  // vertical first: (1, 1), (6, 1), (6, 5)
  Canvas polygon(8, 7);
  DrawTools tools;
  tools.brushColour = kGreen;
  polygon.setTools(tools);
  xp_dwin_draw_polygon(polygon.object(), corners, 3);
  EXPECT_EQ(polygon.picture(kLegend),
            rows({"........", ".######.", "..#ggg#.", "...##g#.", ".....##.", "......#.", "........"}));
  Canvas polyline(8, 7);
  xp_dwin_draw_polyline(polyline.object(), corners, 3);
  EXPECT_EQ(polyline.picture(),
            rows({"........", ".######.", "......#.", "......#.", "......#.", "........", "........"}));
}

TEST(DrawClip, DrawingStaysInsideTheClip) {
  Canvas canvas(8, 8);
  test::ErrorCapture errors;
  Rect clip;
  xp_dwin_get_clip(canvas.object(), &clip);
  EXPECT_EQ(clip, (Rect{0, 0, 8, 8}));
  const Rect set{5, 6, 2, 1};  // corners in either order
  xp_dwin_set_clip(canvas.object(), &set);
  xp_dwin_get_clip(canvas.object(), &clip);
  EXPECT_EQ(clip, (Rect{2, 1, 5, 6}));
  // A black brush makes fill and outline look alike, so the clipped oval shows as a solid block of
  // columns 2 to 4 and rows 1 to 5. The line on row 7 lies wholly outside the clip and must leave
  // no trace.
  xp_dwin_set_std_cbrush(canvas.object(), 0);
  const Rect all{0, 0, 8, 8};
  xp_dwin_draw_oval(canvas.object(), &all);
  xp_dwin_draw_set_pos(canvas.object(), pointWord(0, 7));
  xp_dwin_draw_line(canvas.object(), pointWord(8, 7));
  EXPECT_EQ(canvas.picture(),
            rows({"........", "..###...", "..###...", "..###...", "..###...", "..###...", "........", "........"}));
  // A null rectangle lifts the clip, which goes back to the whole surface.
  xp_dwin_set_clip(canvas.object(), nullptr);
  xp_dwin_get_clip(canvas.object(), &clip);
  EXPECT_EQ(clip, all);
  EXPECT_TRUE(errors.errors().empty());
}

// Nothing may crash, hang or draw outside the surface, whatever the coordinates.
TEST(DrawShapes, HostileCoordinates) {
  Canvas canvas(10, 10);
  test::ErrorCapture errors;
  DrawTools tools;
  tools.brushColour = kGreen;
  tools.penWidth = 1000000;
  canvas.setTools(tools);
  // The width of this rectangle is 2^32 - 1, which does not fit in 32 signed bits, so sizes and
  // centres need wider arithmetic.
  const Rect huge{INT_MIN, INT_MIN, INT_MAX, INT_MAX};
  const Rect inverted{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
  // Small in itself, but so close to the limit that adding a pen width to its edges would overflow
  // 32 bits.
  const Rect far{INT_MAX - 5, INT_MAX - 5, INT_MAX, INT_MAX};
  for (const Rect* r : {&huge, &inverted, &far}) {
    xp_dwin_draw_rect(canvas.object(), r);
    xp_dwin_draw_oval(canvas.object(), r);
    xp_dwin_draw_roundrect(canvas.object(), r, INT_MAX, INT_MIN);
    xp_dwin_draw_arc(canvas.object(), r, ToolkitPoint{INT16_MIN, INT16_MAX}, ToolkitPoint{0, 0});
    xp_dwin_draw_pie(canvas.object(), r, ToolkitPoint{INT16_MAX, INT16_MIN}, ToolkitPoint{0, 0});
  }
  const ToolkitPoint points[] = {{INT16_MIN, INT16_MIN}, {INT16_MAX, INT16_MAX}, {INT16_MIN, INT16_MAX}};
  xp_dwin_draw_polygon(canvas.object(), points, 3);
  xp_dwin_draw_polyline(canvas.object(), points, 3);
  xp_dwin_draw_set_pos(canvas.object(), pointWord(-32768, -32768));
  xp_dwin_draw_aline(canvas.object(), pointWord(32767, 32767), 1, 1);
  // Extreme coordinates are valid input: the calls clip them and report nothing.
  EXPECT_TRUE(errors.errors().empty());

  // A thin pen on the whole coordinate range: the outline is far away, the brush everywhere.
  tools.penWidth = 1;
  canvas.setTools(tools);
  // This fill covers the whole surface, so whatever the wide pen left behind is painted over and
  // the picture has one exact answer.
  xp_dwin_draw_rect(canvas.object(), &huge);
  EXPECT_EQ(canvas.picture(kLegend), rows(std::vector<std::string>(10, "gggggggggg")));
}

// Random shapes with random tools, many of them huge, inverted or degenerate: none may touch a
// pixel outside the clip.
TEST(DrawClip, NoShapeLeavesTheClip) {
  // A fixed seed gives the same sequence of random numbers on each run, so a failure can be
  // reproduced.
  std::mt19937 random(20240601);
  // Mixes four kinds of value: -3 to 12, on or just around the surface; the whole 32-bit range;
  // the 16-bit range; and the two extremes. The first kind makes it likely that some shapes really
  // cross the clip.
  auto coordinate = [&]() -> int32_t {
    switch (random() % 4) {
      case 0: return static_cast<int32_t>(random() % 16) - 3;
      case 1: return static_cast<int32_t>(random());
      case 2: return static_cast<int16_t>(random());
      default: return random() % 2 ? INT_MAX : INT_MIN;
    }
  };
  // Points hold 16 bits, so larger values are cut to their low half: INT_MAX becomes -1 and
  // INT_MIN becomes 0.
  auto point = [&] { return ToolkitPoint{static_cast<int16_t>(coordinate()), static_cast<int16_t>(coordinate())}; };
  Canvas canvas(10, 10);
  const Rect clip{2, 3, 8, 7};
  xp_dwin_set_clip(canvas.object(), &clip);
  // The clip is set once and has to survive each change of tools. With nine kinds of shape in
  // turn, 400 rounds draw each of them at least 44 times.
  for (int round = 0; round < 400; round++) {
    DrawTools tools;
    // Zero is among the widths tried, as are hollow and hatched brushes and modes 0 to 7 below.
    tools.penWidth = static_cast<int32_t>(random() % 5);
    tools.penStyle = static_cast<int32_t>(random() % 3);
    tools.brushPattern = static_cast<int32_t>(random() % 9);
    tools.drawingMode = static_cast<int32_t>(random() % 8);
    tools.penColour = static_cast<Colour>(random()) & 0xFFFFFF;
    tools.brushColour = static_cast<Colour>(random()) & 0xFFFFFF;
    canvas.setTools(tools);
    const Rect r{coordinate(), coordinate(), coordinate(), coordinate()};
    const ToolkitPoint points[] = {point(), point(), point(), point()};
    switch (round % 9) {
      case 0: xp_dwin_draw_rect(canvas.object(), &r); break;
      case 1: xp_dwin_draw_oval(canvas.object(), &r); break;
      case 2: xp_dwin_draw_roundrect(canvas.object(), &r, coordinate(), coordinate()); break;
      case 3: xp_dwin_draw_arc(canvas.object(), &r, points[0], points[1]); break;
      case 4: xp_dwin_draw_pie(canvas.object(), &r, points[0], points[1]); break;
      case 5: xp_dwin_draw_polygon(canvas.object(), points, 4); break;
      case 6: xp_dwin_draw_polyline(canvas.object(), points, 3); break;
      case 7:
        xp_dwin_draw_set_pos(canvas.object(), static_cast<uint32_t>(random()));
        xp_dwin_draw_aline(canvas.object(), static_cast<uint32_t>(random()), 1, 1);
        break;
      default: xp_dwin_draw_text(canvas.object(), coordinate(), coordinate(), "Wg", -1); break;
    }
  }
  int inside = 0;
  for (int y = 0; y < 10; y++) {
    for (int x = 0; x < 10; x++) {
      if (!clip.contains(x, y)) {
        // The surface is not cleared between rounds, so stray pixels add up and one look at the
        // end covers the rounds together.
        EXPECT_EQ(canvas.surface().pixel(x, y), kWhite) << x << "," << y;
      } else {
        inside += canvas.surface().pixel(x, y) != kWhite;
      }
    }
  }
  EXPECT_GT(inside, 0);  // the shapes did draw
}

TEST(DrawErrors, IllegalObjectsAndMissingParameters) {
  {
    test::ErrorCapture errors;
    // Both arguments are missing, yet the one error is about the window: the object is checked
    // before the rectangle.
    xp_dwin_draw_rect(nullptr, nullptr);
    // Stops the test here if the list is empty, as the lines below index its first entry.
    ASSERT_EQ(errors.errors().size(), 1u);
    EXPECT_EQ(errors.errors()[0].operation, "xp_dwin_draw_rect");
    EXPECT_EQ(errors.errors()[0].family, "dwin");
    EXPECT_EQ(errors.errors()[0].code, 0x20000001u);
    EXPECT_EQ(errors.errors()[0].text, "Illegal window.");
  }
  ToolkitObject* freed = xp_pmap_create(4, 4);
  xp_pmap_destroy(freed);
  {
    test::ErrorCapture errors;
    // No other toolkit object is made between the freeing and this call, so a live one cannot have
    // taken over the old address and made the pointer look valid.
    xp_dwin_draw_line(freed, 0);
    EXPECT_EQ(errors.codes(), (std::vector<uint32_t>{0x20000001}));
  }
  Canvas canvas(4, 4);
  test::ErrorCapture errors;
  const ToolkitPoint one[] = {{1, 1}};
  // One point makes neither a line nor a polygon, so the count is refused even though the array is
  // valid. The calls that follow each lack a required pointer, and together the seven calls must
  // give seven errors.
  xp_dwin_draw_polyline(canvas.object(), one, 1);
  xp_dwin_draw_polygon(canvas.object(), one, 1);
  xp_dwin_draw_polygon(canvas.object(), nullptr, 3);
  xp_dwin_draw_oval(canvas.object(), nullptr);
  xp_dwin_draw_arc(canvas.object(), nullptr, {}, {});
  xp_dwin_set_draw_ctools(canvas.object(), nullptr);
  xp_dwin_get_clip(canvas.object(), nullptr);
  EXPECT_EQ(errors.codes(), std::vector<uint32_t>(7, 0x20000007));
  EXPECT_EQ(errors.errors()[0].text, "Invalid parameter.");
  // A refused call must leave the surface as it was, without a partly drawn shape.
  EXPECT_EQ(canvas.picture(), rows(std::vector<std::string>(4, "....")));
}

// The helpers treat edges as the drawing does: left and top are inside, right and bottom outside.
// For {1, 2, 5, 6} the last point inside is (4, 5), and one step right or down from it is out.
TEST(DrawRectHelpers, HasPointAndSet) {
  Rect r;
  xp_rect_set(&r, 1, 2, 5, 6);
  EXPECT_EQ(r, (Rect{1, 2, 5, 6}));
  EXPECT_TRUE(xp_rect_has_point(&r, pointWord(1, 2)));
  EXPECT_TRUE(xp_rect_has_point(&r, pointWord(4, 5)));
  EXPECT_FALSE(xp_rect_has_point(&r, pointWord(5, 5)));
  EXPECT_FALSE(xp_rect_has_point(&r, pointWord(4, 6)));
}

}  // namespace
}  // namespace korvel

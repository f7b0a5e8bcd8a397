// The colours of the drawing built-ins: colour modes and the palettes they load, colour-table
// entries read and set, the drawing colours of a window, colour numbers no table has, the colour
// number nearest a pixel, and reading pixels back.
#include <gtest/gtest.h>

#include <climits>

#include "graphics/drawing.h"
#include "graphics/flood_fill.h"
#include "graphics/pixel_read.h"
#include "support/drawing_testing.h"
#include "toolkit/palette.h"

namespace korvel {
namespace {

using test::pixelAt;
using test::raisedBy;

// Checks the colour-number layer of the drawing built-ins at two ends: what the colour tables
// hold, and what reaches the toolkit's drawing tools and pixels. Numbers from 0 up index the table
// that setColourMode reloads, while negative ones reach a fixed table by absolute value. Tests
// change an entry or a window's colour and then look at the window and its pixmap, since each has
// drawing tools of its own. The tables outlast a test, so TearDown reloads mode 1, and a test that
// writes a fixed entry restores it itself.
constexpr Colour kRed = 0xFF0000;
constexpr Colour kGreen = 0x00FF00;

class DrawingColours : public test::DrawingTest {
 protected:
  void TearDown() override {
    setColourMode(1);
    test::DrawingTest::TearDown();
  }
  // Drops the top byte, where a tag may sit: an entry of 0x1600FF00 compares equal to 0x00FF00.
  static Colour entry(size_t i) { return colourTable()[i] & 0xFFFFFF; }
};

TEST_F(DrawingColours, ModeThreeLoadsTheToolkitsSixteenColoursAndClearsTheRest) {
  setColourMode(3);
  EXPECT_EQ(colourMode(), 3);
  const std::vector<Colour>& standard = standardColours();
  for (size_t i = 0; i < standard.size(); ++i)
    EXPECT_EQ(colourTable()[i], standard[i]) << "entry " << i << ", untagged";
  // Entries past the standard colours must be black, not leftovers of an earlier mode. The bound
  // is inclusive because the highest number is itself valid.
  for (size_t i = standard.size(); i <= static_cast<size_t>(highestColourNumber()); ++i)
    EXPECT_EQ(entry(i), kBlack) << i;
}

TEST_F(DrawingColours, EachPaletteModeLoadsItsPalette) {
  // Mode and palette kind agree except for mode 5, which loads kind 1.
  struct Case {
    int32_t mode, kind;
  } cases[] = {{2, 2}, {3, 3}, {4, 4}, {5, 1}};
  for (const Case& c : cases) {
    setColourMode(c.mode);
    ToolkitPalette* palette = xp_palet_create(c.kind);
    // Palette and table may differ in length, so only their overlap is compared; the + 1 turns the
    // highest number into a count.
    const size_t shared = std::min(palette->colours.size(), static_cast<size_t>(highestColourNumber()) + 1);
    for (size_t i = 0; i < shared; ++i) ASSERT_EQ(entry(i), palette->colours[i]) << "mode " << c.mode << " entry " << i;
    xp_palet_destroy(palette);
  }
}

TEST_F(DrawingColours, OtherModesReloadTheSixteenDefaults) {
  for (int32_t mode : {0, 1, 6, -3}) {
    // Mode 3 overwrites the table first, so the defaults found below must come from the second
    // call.
    setColourMode(3);
    setColourMode(mode);
    EXPECT_EQ(colourMode(), mode);
    for (size_t i = 0; i < 16; ++i)
      EXPECT_EQ(colourTable()[i], defaultColours()[i]) << "mode " << mode << " entry " << i;
    EXPECT_EQ(entry(14), 0xFFFF00u) << "yellow";
  }
}

TEST_F(DrawingColours, EntriesAreReadFromEitherTable) {
  // The fixed lookup ignores the sign, so 3 and -3 name one entry; colourNumberComponents needs
  // the minus sign to reach it and takes 12 from the colour table.
  EXPECT_EQ(fixedColourComponents(-2), (Rgb{255, 255, 255}));
  EXPECT_EQ(fixedColourComponents(3), (Rgb{170, 0, 0})) << "the fixed colour of |index|";
  EXPECT_EQ(colourNumberComponents(-3), (Rgb{170, 0, 0}));
  EXPECT_EQ(colourNumberComponents(12), (Rgb{255, 0, 0}));
  EXPECT_EQ(colourNumberComponents(highestColourNumber()), (Rgb{0, 0, 0}));
}

TEST_F(DrawingColours, ColourNumbersNoTableHasAreRefused) {
  const int32_t beyond = highestColourNumber() + 1;
  // One past the colour table, one past the fixed table, and the extremes; the absolute value of
  // INT32_MIN does not fit in an int32_t.
  for (int32_t n : {beyond, -16, INT32_MIN, INT32_MAX}) {
    EXPECT_EQ(raisedBy([&] { colourNumberComponents(n); }), err::kBadColourNumber) << n;
    EXPECT_EQ(raisedBy([&] { setColourNumber(n, Rgb{1, 2, 3}); }), err::kBadColourNumber) << n;
    EXPECT_EQ(raisedBy([&] { setBackgroundColourNumber(record(), n); }), err::kBadColourNumber) << n;
    EXPECT_EQ(raisedBy([&] { setForegroundColourNumber(record(), n); }), err::kBadColourNumber) << n;
    EXPECT_EQ(raisedBy([&] { floodFillCurrentWindow(1, 1, Rect{0, 0, 10, 10}, n); }), err::kBadColourNumber) << n;
  }
  for (int32_t index : {16, -16, INT32_MIN, INT32_MAX}) {
    EXPECT_EQ(raisedBy([&] { fixedColourComponents(index); }), err::kBadColourNumber) << index;
  }
  // A refused number must not be stored first: the record still holds the colours it began with.
  EXPECT_EQ(record().foregroundColour, -1) << "nothing was changed";
  EXPECT_EQ(record().backgroundColour, -2);
}

TEST_F(DrawingColours, SettingAnEntryMasksEachComponentToEightBits) {
  // 300 is 0x12C and keeps 0x2C, which is 44; -1 keeps 0xFF; 0x1234 keeps 0x34. Packed as red,
  // green and blue they make 0x2CFF34.
  setColourNumber(5, Rgb{300, -1, 0x1234});
  EXPECT_EQ(colourNumberComponents(5), (Rgb{44, 255, 0x34}));
  EXPECT_EQ(colourTable()[5], 0x2CFF34u) << "untagged";
  setColourNumber(-4, Rgb{1, 2, 3});
  EXPECT_EQ(colourNumberComponents(-4), (Rgb{1, 2, 3})) << "a fixed colour";
  // Put back by hand, so that later tests find the usual fixed colour 4.
  fixedColours()[4] = initialFixedColours()[4];
}

TEST_F(DrawingColours, WindowsDrawingInTheNumberGetTheirPenAndBrushAgain) {
  setForegroundColourNumber(record(), 5);
  // The foreground was chosen before the entry changes, so the new green must be pushed into tools
  // that are already set up.
  setColourNumber(5, Rgb{0, 255, 0});
  for (ToolkitObject* target : {window(), pixmap()}) {
    EXPECT_EQ(toolsOf(target).penColour, kGreen);
    EXPECT_EQ(toolsOf(target).brushColour, kGreen);
  }
  drawLine(1, 1, 4, 1);
  EXPECT_EQ(pixelAt(window(), 4, 1), kGreen);
}

TEST_F(DrawingColours, ANearestColourWindowTagsTheEntryAndKeepsItsPen) {
  record().flags |= kWindowNearestColours;
  setForegroundColourNumber(record(), 6);
  // Captured after number 6 is selected, so the comparison below shows the effect of
  // setColourNumber alone.
  const Colour pen = toolsOf(window()).penColour;
  setColourNumber(6, Rgb{0, 255, 0});
  // 22 is 0x16 and fills the top byte, above the colour's own 0x00FF00.
  EXPECT_EQ(colourTable()[6], 0x1600FF00u) << "tag 6 + 16";
  EXPECT_EQ(toolsOf(window()).penColour, pen);
}

TEST_F(DrawingColours, SettingTheBackgroundsEntrySetsTheBackgroundColour) {
  // Unlike the pen, the background follows its entry whether or not the nearest-colour flag is
  // set.
  for (uint32_t flags : {0u, kWindowNearestColours}) {
    record().flags = flags;
    setBackgroundColourNumber(record(), 7);
    setColourNumber(7, Rgb{255, 0, 0});
    EXPECT_EQ(record().backgroundToolkitColour & 0xFFFFFF, kRed) << flags;
    for (ToolkitObject* target : {window(), pixmap()}) EXPECT_EQ(toolsOf(target).backgroundColour, kRed) << flags;
    setBackgroundColourNumber(record(), -2);
  }
}

TEST_F(DrawingColours, TheForegroundColourIsThePensTheBrushsAndTheForegrounds) {
  const DrawTools before = toolsOf(window());
  setForegroundColourNumber(record(), 12);
  for (ToolkitObject* target : {window(), pixmap()}) {
    const DrawTools tools = toolsOf(target);
    // The default colours carry their tags, which the toolkit ignores.
    EXPECT_EQ(tools.penColour & 0xFFFFFF, kRed);
    EXPECT_EQ(tools.brushColour & 0xFFFFFF, kRed);
    EXPECT_EQ(tools.foregroundColour & 0xFFFFFF, kRed);
    EXPECT_EQ(tools.backgroundColour, before.backgroundColour);
    EXPECT_EQ(tools.brushPattern, before.brushPattern);
  }
  EXPECT_EQ(record().foregroundColour, 12);
  // The number is held by the window record, its pen and its brush, and the three must agree.
  EXPECT_EQ(record().pen->colourNumber, 12);
  EXPECT_EQ(record().brush->colourNumber, 12);
}

TEST_F(DrawingColours, TheBackgroundColourIsKeptWithoutRedrawing) {
  setBackgroundColourNumber(record(), 10);
  EXPECT_EQ(record().backgroundColour, 10);
  EXPECT_EQ(record().backgroundToolkitColour & 0xFFFFFF, kGreen);
  for (ToolkitObject* target : {window(), pixmap()}) {
    EXPECT_EQ(toolsOf(target).backgroundColour, kGreen);
    EXPECT_EQ(pixelAt(target, 5, 5), kWhite);
  }
}

TEST_F(DrawingColours, TheNearestColourNumberFollowsTheDepth) {
  // Entries 12 (255, 0, 0) and 7 (170, 170, 170) of the defaults, which carry tags.
  struct Case {
    Colour colour;
    // Depths 16 and 15 allow a small difference: 0xFB0304 is 4, 3 and 4 away from entry 12 and
    // still matches, while 0xFA0000, 5 away in red, does not. Depths 32 and 12 give -1 for the
    // same near miss.
    int32_t depth, number;
  } cases[] = {
      {0xFF0000, 32, 12}, {0xFF0000, 24, 12}, {0xFF0000, 8, 12},  {0xAAAAAA, 32, 7},
      {0xFB0304, 32, -1}, {0xFB0304, 16, 12}, {0xFB0304, 15, 12}, {0xFB0304, 12, -1},
      {0xFA0000, 16, -1}, {0x123456, 32, -1}, {0x000000, 32, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(nearestColourNumber(c.colour, c.depth), c.number)
        << std::hex << c.colour << std::dec << " at " << c.depth;
  }
}

TEST_F(DrawingColours, APixelIsReadFromThePixmapUnlessItIsOutside) {
  // Both corners are inclusive, so this fills the one pixel (5, 5) and leaves (6, 5) white.
  fillRectangle(5, 5, 5, 5, 12);
  xp_dwin_clear(window(), kGreen);  // the pixmap is what is read
  const std::optional<PixelReading> red = readCurrentWindowPixel(5, 5);
  ASSERT_TRUE(red);
  EXPECT_EQ(red->rgb, (Rgb{255, 0, 0}));
  EXPECT_EQ(red->colourNumber, 12);
  EXPECT_EQ(readCurrentWindowPixel(6, 5)->colourNumber, 15) << "white";
  setClipRectangle(0, 99, 0, 49);
  // (99, 49) is the last readable pixel; one step right or down, a negative x and the integer
  // extremes give an empty optional.
  struct Case {
    int32_t x, y;
    bool readable;
  } cases[] = {{99, 49, true}, {100, 0, false}, {0, 50, false}, {-1, 0, false}, {INT32_MAX, INT32_MIN, false}};
  for (const Case& c : cases) EXPECT_EQ(readCurrentWindowPixel(c.x, c.y).has_value(), c.readable) << c.x << "," << c.y;
}

}  // namespace
}  // namespace korvel

// The colour tables the output windows share.
#include <gtest/gtest.h>

#include "graphics/colour_table.h"
#include "graphics/output_window.h"

namespace korvel {
namespace {

struct ClassCase {
  intptr_t colourClass;
  int32_t paletteEntries;
  int32_t highest;
};

TEST(OutputWindowColours, HighestColourNumberFollowsTheColourClass) {
  // In these rows the palette size matters only for class 5: 256 entries give 255 and 20 give 19,
  // but 1 or 0 gives 256.
  const ClassCase cases[] = {
      {0, 256, 1}, {1, 256, 15}, {2, 256, 15}, {3, 0, 255},  {4, 0, 255},   {5, 256, 255},
      {5, 20, 19}, {5, 1, 256},  {5, 0, 256},  {6, 16, 255}, {-1, 16, 255},
  };
  for (const ClassCase& c : cases) {
    EXPECT_EQ(highestColourNumberFor(c.colourClass, c.paletteEntries), c.highest)
        << "class " << c.colourClass << ", " << c.paletteEntries << " palette entries";
  }
}

TEST(OutputWindowColours, SixteenColoursEndInWhiteAndBlackUntilTheDefaultsAreReloaded) {
  ColourTable table = buildColourTable(15, initialDefaultColours());
  ASSERT_EQ(table.size(), 16u);
  // Only the first 14 entries are the defaults; the last two places of a 16-entry table go to
  // white and black.
  for (size_t i = 0; i < 14; ++i) EXPECT_EQ(table[i], initialDefaultColours()[i]) << "entry " << i;
  EXPECT_EQ(table[14], toolkitColour(255, 255, 255));
  EXPECT_EQ(table[15], toolkitColour(0, 0, 0));
}

TEST(OutputWindowColours, TwoColourDisplaysStartWithWhiteThenBlack) {
  ColourTable table = buildColourTable(1, initialDefaultColours());
  // The highest number is 1, yet the table still has 16 entries, with black filling those after
  // the first.
  ASSERT_EQ(table.size(), 16u);
  EXPECT_EQ(table[0], toolkitColour(255, 255, 255));
  for (size_t i = 1; i < table.size(); ++i) EXPECT_EQ(table[i], toolkitColour(0, 0, 0)) << "entry " << i;
}

TEST(OutputWindowColours, LargeTablesKeepTheDefaultsAndPutWhiteAndBlackAtTheTop) {
  for (int32_t highest : {255, 256}) {
    ColourTable table = buildColourTable(highest, initialDefaultColours());
    // The highest number is itself an index, hence one entry more: 255 puts white at 254 and black
    // at 255, while 256 puts them at 255 and 256.
    ASSERT_EQ(table.size(), static_cast<size_t>(highest) + 1);
    EXPECT_EQ(table[12], toolkitColour(255, 0, 0));
    EXPECT_EQ(table[15], toolkitColour(255, 255, 255));
    EXPECT_EQ(table[16], toolkitColour(0, 0, 0));
    EXPECT_EQ(table[static_cast<size_t>(highest) - 1], toolkitColour(255, 255, 255));
    EXPECT_EQ(table[static_cast<size_t>(highest)], toolkitColour(0, 0, 0));
  }
}

TEST(OutputWindowColours, FixedColoursAreReachedByNegativeNumbers) {
  struct Case {
    int32_t number;
    uint32_t rgb;
  };
  const Case cases[] = {{-1, 0x000000}, {-2, 0xFFFFFF}, {-3, 0xAA0000}, {-8, 0xFFFF00}, {-9, 0xAAAA00}, {-15, 0}};
  for (const Case& c : cases) {
    // The number is negated before the cast to give the index, so -3 reads entry 3.
    EXPECT_EQ(initialFixedColours()[static_cast<size_t>(-c.number)], c.rgb) << "colour " << c.number;
  }
}

TEST(OutputWindowColours, TagsLiveAboveTheColour) {
  // The tag replaces the top byte and is not merged with it: 0x12 is dropped and 30, which is
  // 0x1E, takes its place.
  EXPECT_EQ(tagColour(0x12345678, 30), 0x1E345678u);
  EXPECT_EQ(tagColour(toolkitColour(255, 255, 0), 16), 0x10FFFF00u);
}

}  // namespace
}  // namespace korvel

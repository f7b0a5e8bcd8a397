// The text cells kept beside a window's pixels: writes land in their cells, clears blank a block,
// scrolls move a block's rows and leave the rows they uncover, and cells off the grid are not kept.
#include "graphics/text_grid.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace korvel {
namespace {

using Rows = std::map<int32_t, std::string>;

TEST(TextGrid, WritesLandInTheirCellsAndOverwrite) {
  TextGrid grid;
  grid.write(2, 3, "Hello");
  grid.write(2, 5, "LP");
  grid.write(4, 1, "\x80uro");
  EXPECT_EQ(grid.rows(), (Rows{{2, "  HeLPo"}, {4, "\x80uro"}}));
  EXPECT_TRUE(grid.contains("HeLPo"));
  EXPECT_TRUE(grid.contains("\x80u"));
  EXPECT_FALSE(grid.contains("Hello"));
  EXPECT_FALSE(grid.contains("HeLPo\x80")) << "a text does not run on into the next row";
}

TEST(TextGrid, ClearBlanksOnlyTheBlock) {
  TextGrid grid;
  grid.write(1, 1, "abcdef");
  grid.write(2, 1, "ghijkl");
  grid.write(3, 1, "mnopqr");
  grid.clear(3, 5, 1, 2);  // corners in any order
  EXPECT_EQ(grid.rows(), (Rows{{1, "a    f"}, {2, "g    l"}, {3, "m    r"}}));
}

TEST(TextGrid, ScrollMovesTheBlockAndLeavesWhatItUncovers) {
  TextGrid up;
  for (int32_t row = 1; row <= 4; ++row) up.write(row, 1, std::string(3, static_cast<char>('0' + row)));
  up.scroll(1, 2, 4, 3, 1);
  EXPECT_EQ(up.rows(), (Rows{{1, "122"}, {2, "233"}, {3, "344"}, {4, "444"}}));
  TextGrid down;
  for (int32_t row = 1; row <= 4; ++row) down.write(row, 1, std::string(3, static_cast<char>('0' + row)));
  down.scroll(1, 1, 4, 3, -2);
  EXPECT_EQ(down.rows(), (Rows{{1, "111"}, {2, "222"}, {3, "111"}, {4, "222"}}));
  TextGrid whole;
  whole.write(1, 1, "x");
  whole.scroll(1, 1, 2, 1, 2);
  whole.scroll(1, 1, 2, 1, 0);
  EXPECT_EQ(whole.rows(), (Rows{{1, "x"}})) << "a scroll by the block's height or more moves nothing";
}

TEST(TextGrid, CellsOffTheGridAreNotKept) {
  TextGrid grid;
  grid.write(0, 1, "row 0");
  grid.write(kTextGridRows + 1, 1, "too low");
  grid.write(1, -1, "abc");
  grid.write(2, kTextGridColumns - 1, "xyz");
  grid.write(3, 1, "");
  EXPECT_EQ(grid.rows(), (Rows{{1, "c"}, {2, std::string(kTextGridColumns - 2, ' ') + "xy"}}));
  grid.clear(-5, -5, 1, 1);
  grid.scroll(-5, 1, 0, 3, 1);
  EXPECT_EQ(grid.rows().size(), 1u);
}

}  // namespace
}  // namespace korvel

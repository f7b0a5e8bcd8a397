// Flood fill: on a small surface, the 4-connected region of the seed's colour inside the bounds;
// on the default window, into the backing pixmap and from there onto the window, with the clip
// put back.
#include "graphics/flood_fill.h"

#include <gtest/gtest.h>

#include "graphics/drawing.h"
#include "support/draw_test_helpers.h"
#include "support/drawing_testing.h"

namespace korvel {
namespace {

// Checks two entry points. The surface tests draw small pictures from text, call floodFillSurface
// and compare the canvas read back as text, or the returned box. The window tests run
// floodFillCurrentWindow on the default window supplied by the DrawingTest fixture, drain the
// messages, then read pixels back. In both, a rectangle's right and bottom edges lie outside it.
constexpr Colour kRed = 0xFF0000;

// Paints the picture's '#' pixels black on a white canvas.
void paintPicture(test::Canvas& canvas, const std::vector<std::string>& lines) {
  // Any character other than '#' becomes white, so a picture has two colours before the fill.
  for (int y = 0; y < static_cast<int>(lines.size()); y++) {
    for (int x = 0; x < static_cast<int>(lines[y].size()); x++) {
      canvas.surface().setPixel(x, y, lines[y][x] == '#' ? kBlack : kWhite);
    }
  }
}

TEST(FloodFillSurface, FillsTheFourConnectedRegionOfTheSeedsColour) {
  struct Case {
    const char* what;
    Rect bounds;
    Point seed;
    Colour colour;
    std::vector<std::string> before, after;
  };
  // The ring lacks its bottom-right corner, (4, 4). The inside pixel (3, 3) touches that gap
  // diagonally, while (4, 3) and (3, 4) are black, so a fill that stepped diagonally would leak.
  const std::vector<std::string> ring = {
      "......", ".####.", ".#..#.", ".#..#.", ".###..", "......",
  };
  // Bounds 0..3 across admit columns 0, 1 and 2, hence "rrr..." in the fourth case. The last two
  // cases expect the ring back unchanged.
  const Case cases[] = {
      {"inside the ring; the diagonal gap does not let it out",
       Rect{0, 0, 6, 6},
       {2, 2},
       kRed,
       ring,
       {"......", ".####.", ".#rr#.", ".#rr#.", ".###..", "......"}},
      {"outside, around the ring and through the gap's corner",
       Rect{0, 0, 6, 6},
       {0, 0},
       kRed,
       ring,
       {"rrrrrr", "r####r", "r#..#r", "r#..#r", "r###rr", "rrrrrr"}},
      {"the ring itself, black",
       Rect{0, 0, 6, 6},
       {1, 1},
       kRed,
       ring,
       {"......", ".rrrr.", ".r..r.", ".r..r.", ".rrr..", "......"}},
      {"only inside the bounds",
       Rect{0, 0, 3, 6},
       {0, 5},
       kRed,
       ring,
       {"rrr...", "r####.", "r#..#.", "r#..#.", "r###..", "rrr..."}},
      {"a seed outside the bounds fills nothing", Rect{2, 2, 6, 6}, {0, 0}, kRed, ring, ring},
      {"the seed's own colour changes nothing", Rect{0, 0, 6, 6}, {0, 0}, kWhite, ring, ring},
  };
  for (const Case& c : cases) {
    // A fresh canvas for each case keeps one fill from reaching the next.
    test::Canvas canvas(6, 6);
    paintPicture(canvas, c.before);
    floodFillSurface(canvas.surface(), c.bounds, c.seed, c.colour);
    EXPECT_EQ(canvas.picture({{kRed, 'r'}}), test::rows(c.after)) << c.what;
  }
}

TEST(FloodFillSurface, GivesTheBoxOfWhatItPainted) {
  test::Canvas canvas(6, 6);
  paintPicture(canvas, {"......", ".####.", ".#..#.", ".#..#.", ".####.", "......"});
  // The hollow covers columns 2 and 3 of rows 2 and 3, so the box ends at 4, one past the last
  // painted pixel.
  EXPECT_EQ(floodFillSurface(canvas.surface(), Rect{0, 0, 6, 6}, {2, 3}, kRed), (Rect{2, 2, 4, 4}));
  // The first call has turned the seed red, so repeating it paints nothing and gives the empty
  // box.
  EXPECT_EQ(floodFillSurface(canvas.surface(), Rect{0, 0, 6, 6}, {2, 3}, kRed), Rect{}) << "already red";
  // The seed (-1, 0) lies inside these bounds, so the surface's own edge has to stop it.
  EXPECT_EQ(floodFillSurface(canvas.surface(), Rect{-100, -100, 100, 100}, {-1, 0}, kRed), Rect{}) << "off the surface";
}

class FloodFill : public test::DrawingTest {};

TEST_F(FloodFill, FillsThePixmapAndRepaintsTheWindowFromIt) {
  // A black frame 10..20 by 10..20; the fill of its inside in colour 12, red.
  drawPoints(2, [] {
    std::vector<NumericValue> cells(8);
    // Four x, y pairs, going round the frame from its top-left corner.
    const int32_t corners[] = {10, 10, 20, 10, 20, 20, 10, 20};
    for (size_t i = 0; i < 8; ++i) SetInteger(&cells[i], corners[i]);
    return cells;
  }());
  const Rect before{1, 1, 400, 400};
  // Both targets get a clip that differs from the fill's rectangle, so a clip left over from the
  // fill would show below.
  drawOnWindowAndPixmap(record(), [&](ToolkitObject* target) { xp_dwin_set_clip(target, &before); });
  floodFillCurrentWindow(15, 15, Rect{0, 0, 100, 100}, 12);
  test::drainMessages();
  for (ToolkitObject* target : {pixmap(), window()}) {
    // Inside a frame on 10 and 20 lie pixels 11 to 19, 9 each way, so 81 turn red and the frame
    // itself stays black.
    EXPECT_EQ(test::countIn(target, Rect{0, 0, 40, 40}, kRed), 9 * 9) << "the inside of the frame";
    Rect clip;
    xp_dwin_get_clip(target, &clip);
    EXPECT_EQ(clip, before);
  }
}

TEST_F(FloodFill, StopsAtTheEdgeOfItsRectangle) {
  floodFillCurrentWindow(5, 5, Rect{2, 3, 12, 8}, 12);
  test::drainMessages();
  for (ToolkitObject* target : {pixmap(), window()}) {
    // On a blank window the rectangle alone bounds the fill: 12 - 2 = 10 columns by 8 - 3 = 5
    // rows. The last red pixel is therefore (11, 7).
    EXPECT_EQ(test::countIn(target, Rect{0, 0, 40, 40}, kRed), 10 * 5);
    EXPECT_EQ(test::pixelAt(target, 11, 7), kRed);
    EXPECT_EQ(test::pixelAt(target, 12, 7), kWhite);
  }
}

TEST_F(FloodFill, ASeedOutsideItsRectangleFillsNothing) {
  floodFillCurrentWindow(50, 50, Rect{2, 3, 12, 8}, 12);
  test::drainMessages();
  EXPECT_EQ(test::countIn(pixmap(), Rect{0, 0, 100, 100}, kRed), 0);
}

}  // namespace
}  // namespace korvel

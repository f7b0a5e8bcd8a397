// Drawing image records into a window: scaled by whole pixels, bottom-up rows the right way up,
// drawing kept inside the surface whatever the rectangle, and the image's palette selected only
// when asked and the window's objects are not being refreshed.
#include "graphics/image_draw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "graphics/image_files.h"
#include "graphics/image_record.h"
#include "support/default_window_testing.h"
#include "toolkit/draw.h"
#include "toolkit/draw_pixels.h"
#include "toolkit/palette.h"
#include "toolkit/toolkit_object.h"

namespace korvel {
namespace {

using Bytes = std::vector<uint8_t>;

// A 2 × 2 24-bit record, bottom-up: top row red, green; bottom row blue, white.
Bytes twoByTwo() {
  Bytes b(64 + 16, 0);
  auto word = [&](size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); };
  word(8, 2), word(12, 2), word(20, 16), word(24, 40), word(28, 2), word(32, 2);
  b[36] = 1, b[38] = 24;
  const uint8_t bottom[8] = {0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0};
  const uint8_t top[8] = {0, 0, 0xFF, 0, 0xFF, 0, 0, 0};
  std::copy(bottom, bottom + 8, b.begin() + 64);
  std::copy(top, top + 8, b.begin() + 72);
  return b;
}

Colour pixelOf(ToolkitObject* object, int x, int y) { return drawableOf(object)->surface().pixel(x, y) & 0xFFFFFF; }

WindowRecord& clearedWindow() {
  WindowRecord& record = test::shownTextWindow();
  xp_dwin_set_clip(record.toolkitWindow, nullptr);
  xp_dwin_clear(record.toolkitWindow, 0x808080);
  return record;
}

TEST(ImageDraw, StretchesEachPixelOverItsShareOfTheRectangle) {
  WindowRecord& window = clearedWindow();
  const ImageRecord record = imageFromString(twoByTwo());
  drawImage(window, record, false, 10, 20, 13, 23);  // 4 × 4: each pixel 2 × 2
  struct Expected {
    int x, y;
    Colour colour;
  };
  for (const Expected& e : {Expected{10, 20, 0xFF0000}, Expected{11, 21, 0xFF0000}, Expected{12, 20, 0x00FF00},
                            Expected{13, 21, 0x00FF00}, Expected{10, 22, 0x0000FF}, Expected{11, 23, 0x0000FF},
                            Expected{12, 22, 0xFFFFFF}, Expected{13, 23, 0xFFFFFF}, Expected{9, 20, 0x808080},
                            Expected{14, 23, 0x808080}, Expected{10, 19, 0x808080}, Expected{10, 24, 0x808080}}) {
    EXPECT_EQ(pixelOf(window.toolkitWindow, e.x, e.y), e.colour) << e.x << "," << e.y;
  }
}

TEST(ImageDraw, RectanglesBeyondTheSurfaceAndEmptyOnesAreSafe) {
  WindowRecord& window = clearedWindow();
  const ImageRecord record = imageFromString(twoByTwo());
  drawImage(window, record, false, INT_MIN, INT_MIN, INT_MAX, INT_MAX);
  // Each image pixel covers 2^31 × 2^31 destination pixels from INT_MIN: (0, 0) is the first
  // pixel of the bottom-right quarter, which is white.
  EXPECT_EQ(pixelOf(window.toolkitWindow, 0, 0), 0xFFFFFFu);
  EXPECT_EQ(pixelOf(window.toolkitWindow, 5, 5), 0xFFFFFFu);
  xp_dwin_clear(window.toolkitWindow, 0x808080);
  drawImage(window, record, false, 30, 30, 29, 40);  // no width
  drawImage(window, record, false, 30, 30, 40, 29);  // no height
  EXPECT_EQ(pixelOf(window.toolkitWindow, 30, 30), 0x808080u);
}

TEST(ImageDraw, ClipLimitsTheDrawing) {
  WindowRecord& window = clearedWindow();
  const Rect clip{11, 21, 12, 22};
  xp_dwin_set_clip(window.toolkitWindow, &clip);
  drawImage(window, imageFromString(twoByTwo()), false, 10, 20, 13, 23);
  xp_dwin_set_clip(window.toolkitWindow, nullptr);
  EXPECT_EQ(pixelOf(window.toolkitWindow, 11, 21), 0xFF0000u);
  EXPECT_EQ(pixelOf(window.toolkitWindow, 10, 20), 0x808080u);
  EXPECT_EQ(pixelOf(window.toolkitWindow, 12, 22), 0x808080u);
}

TEST(ImageDraw, PaletteIsSelectedOnlyWhenAskedAndNotDuringARefresh) {
  WindowRecord& window = clearedWindow();
  const ImageRecord record = imageFromString(twoByTwo());
  const DrawState& state = drawableOf(window.toolkitWindow)->drawState();
  const auto hasImageColours = [&] {
    return state.palette &&
           std::find(state.palette->begin(), state.palette->end(), 0x00FF00u) != state.palette->end() &&
           state.palette->size() == record.palette()->colours.size();
  };
  drawableOf(window.toolkitWindow)->editDrawState().palette.reset();
  drawImage(window, record, false, 0, 0, 1, 1);
  EXPECT_FALSE(state.palette);
  window.objects.busy = true;
  drawImage(window, record, true, 0, 0, 1, 1);
  window.objects.busy = false;
  EXPECT_FALSE(state.palette);
  drawImage(window, record, true, 0, 0, 1, 1);
  EXPECT_TRUE(hasImageColours());
}

}  // namespace
}  // namespace korvel

// Clearing, scrolling, invalidating, copying pixmaps and drawing text.
#include <gtest/gtest.h>

#include <climits>

#include "support/draw_test_helpers.h"
#include "support/error_capture.h"
#include "toolkit/font.h"

namespace korvel {
namespace {

using test::Canvas;
using test::rows;

// Tests the xp_dwin drawing calls by the pixels they leave, the repaint requests they cause and
// the error codes they report. Pixmap tests draw on a Canvas and compare its picture, one
// character per pixel, with the rows expected. Where a window is needed, RecordingWindow builds a
// toolkit object whose drawable is a RecordingSurface, so calls made on the object end up in lists
// the test can read. Scrolling and partial copies start from paintColumns and are read back with
// columns. Error tests create an ErrorCapture before the failing calls and compare the codes in
// call order.
constexpr Colour kRed = 0xFF0000;
const std::map<Colour, char> kLegend = {{kRed, 'r'}};

// A window-like drawable that records what it is asked to repaint and the caret it is given.
class RecordingSurface : public Drawable {
 public:
  RecordingSurface(ToolkitObject& owner, int width, int height) : owner_(owner), surface_(width, height) {}
  Surface& surface() override { return surface_; }
  DrawTools& toolsRecord() override { return owner_.tools; }
  void changed(const Rect& area) override { changes.push_back(area); }
  bool invalidate(const Rect& area) override {
    invalidated.push_back(area);
    return true;
  }
  void createCaret(int width, int height) override { caret = {width, height}; }

  std::vector<Rect> changes, invalidated;
  // Holds the caret's last size, with x as its width and y as its height, not a position.
  Point caret;

 private:
  ToolkitObject& owner_;
  Surface surface_;
};

// A documentWindow object with a recording drawable. The object owns the drawable and is freed in
// the destructor, so a reference from surface() must not be used after that.
class RecordingWindow {
 public:
  RecordingWindow(int width, int height) : object_(newToolkitObject(ObjectKind::documentWindow)) {
    auto drawable = std::make_unique<RecordingSurface>(*object_, width, height);
    // The plain pointer has to be taken before the move below empties the local unique_ptr.
    surface_ = drawable.get();
    object_->drawable = std::move(drawable);
  }
  ~RecordingWindow() { freeToolkitObject(object_); }
  ToolkitObject* object() const { return object_; }
  RecordingSurface& surface() const { return *surface_; }

 private:
  ToolkitObject* object_;
  RecordingSurface* surface_;
};

// Numbered columns, so that moved pixels can be told apart.
void paintColumns(Surface& s) {
  for (int y = 0; y < s.height(); y++) {
    for (int x = 0; x < s.width(); x++) s.setPixel(x, y, static_cast<Colour>(x + 1));
  }
}

std::string columns(Surface& s) {
  std::string rows;
  for (int y = 0; y < s.height(); y++) {
    // The remainder fits any colour into one character: column values 1 to 8 give '1' to '8', and
    // white, 0xFFFFFF, leaves 63, which added to '0' (48) makes 111, the letter 'o'.
    for (int x = 0; x < s.width(); x++) rows += static_cast<char>('0' + s.pixel(x, y) % 64);
    rows += '\n';
  }
  return rows;
}

TEST(DrawClear, FillsTheSurfaceInsideTheClip) {
  Canvas canvas(6, 4);
  xp_dwin_clear(canvas.object(), kRed);
  EXPECT_EQ(canvas.picture(kLegend), rows(std::vector<std::string>(4, "rrrrrr")));
  // Right and bottom edges are exclusive: this covers columns 1 and 2 of rows 1 and 2, the four
  // pixels that turn white.
  const Rect clip{1, 1, 3, 3};
  xp_dwin_set_clip(canvas.object(), &clip);
  xp_dwin_clear(canvas.object(), kWhite);
  EXPECT_EQ(canvas.picture(kLegend), rows({"rrrrrr", "r..rrr", "r..rrr", "rrrrrr"}));
}

TEST(DrawScroll, MovesThePixelsInsideTheRectangle) {
  Canvas canvas(8, 2);
  paintColumns(canvas.surface());
  // The rectangle spans columns 1 to 6, so the 1 and the 8 at the ends must stay. Moving 2 to the
  // right puts the values 2 to 5 in columns 3 to 6, while columns 1 and 2 keep 2 and 3.
  const Rect r{1, 0, 7, 2};
  xp_dwin_scroll_rect(canvas.object(), &r, 2, 0);
  // Columns 2 to 5 now hold what was in 0 to 3 of the rectangle; the uncovered part is unchanged.
  EXPECT_EQ(columns(canvas.surface()), rows({"12323458", "12323458"}));
  xp_dwin_scroll_rect(canvas.object(), &r, -100, 0);
  EXPECT_EQ(columns(canvas.surface()), rows({"12323458", "12323458"}));
}

TEST(DrawScroll, WindowsInvalidateWhatWasUncovered) {
  struct Case {
    int dx, dy;
    std::vector<Rect> invalidated;
  };
  // A move down uncovers a strip at the top, a move right one at the left. For -2, 1 the top row
  // is reported at full width and the right strip starts at row 1, so the two do not overlap.
  // Distances past the size, up to the ends of int, give the whole rectangle once.
  const Case cases[] = {
      {0, 2, {Rect{0, 0, 10, 2}}},   {0, -3, {Rect{0, 7, 10, 10}}},
      {4, 0, {Rect{0, 0, 4, 10}}},   {-2, 1, {Rect{0, 0, 10, 1}, Rect{8, 1, 10, 10}}},
      {50, 0, {Rect{0, 0, 10, 10}}}, {INT_MAX, INT_MIN, {Rect{0, 0, 10, 10}}},
  };
  for (const Case& c : cases) {
    RecordingWindow window(10, 10);
    const Rect r{0, 0, 10, 10};
    xp_dwin_scroll_rect(window.object(), &r, c.dx, c.dy);
    EXPECT_EQ(window.surface().invalidated, c.invalidated) << c.dx << "," << c.dy;
    EXPECT_EQ(window.surface().changes, std::vector<Rect>{r});
  }
}

TEST(DrawInvalidate, WindowsOnly) {
  RecordingWindow window(10, 8);
  xp_dwin_invalidate_rect(window.object(), nullptr);
  const Rect part{2, 3, 4, 5};
  xp_dwin_invalidate_rect(window.object(), &part);
  EXPECT_EQ(window.surface().invalidated, (std::vector<Rect>{Rect{0, 0, 10, 8}, part}));
  test::ErrorCapture errors;
  Canvas canvas;
  xp_dwin_invalidate_rect(canvas.object(), nullptr);
  EXPECT_EQ(errors.codes(), (std::vector<uint32_t>{0x20000001}));
}

TEST(DrawPixmap, CopiesAndStretchesWhateverTheMode) {
  Canvas source(2, 2);
  source.surface().setPixel(0, 0, kBlack);
  source.surface().setPixel(1, 1, kRed);
  Canvas canvas(7, 5);
  DrawTools tools;
  tools.drawingMode = 2;  // XOR: must not affect the copy
  canvas.setTools(tools);
  xp_dwin_clear(canvas.object(), kRed);
  const Rect all{0, 0, 2, 2};
  const Rect once{0, 0, 2, 2};
  // Four by four pixels from a source of two by two, so each source pixel becomes a block of two
  // by two: the black one shows as ## in rows 1 and 2.
  const Rect twice{3, 1, 7, 5};
  xp_dwin_draw_pmap(canvas.object(), source.object(), &once, &all);
  xp_dwin_draw_pmap(canvas.object(), source.object(), &twice, &all);
  EXPECT_EQ(canvas.picture(kLegend), rows({"#.rrrrr", ".rr##..", "rrr##..", "rrr..rr", "rrr..rr"}));
}

TEST(DrawPixmap, PartsClipsAndErrors) {
  Canvas source(4, 1);
  paintColumns(source.surface());
  Canvas canvas(6, 1);
  const Rect part{1, 0, 3, 1};
  const Rect to{0, 0, 2, 1};
  xp_dwin_draw_pmap(canvas.object(), source.object(), &to, &part);
  const Rect huge{INT_MIN, INT_MIN, INT_MAX, INT_MAX};
  const Rect beyond{2, 0, 40, 1};  // only the source's first 4 columns exist
  // The target is 40 wide for 38 source columns, a slight stretch, yet the two columns that exist
  // still land one to one.
  const Rect wide{2, 0, 42, 1};
  xp_dwin_draw_pmap(canvas.object(), source.object(), &wide, &beyond);
  // Columns 2 and 3 of the source land at 2 and 3; past its edge there is nothing to copy, so
  // the canvas stays white ('o').
  EXPECT_EQ(columns(canvas.surface()), "2334oo\n");
  // The width of this rectangle does not fit in an int. The pixels left by this call and by the
  // copy of the canvas onto itself are not checked; the calls have to return without a crash.
  xp_dwin_draw_pmap(canvas.object(), source.object(), &huge, &huge);
  xp_dwin_draw_pmap(canvas.object(), canvas.object(), &to, &to);

  test::ErrorCapture errors;
  RecordingWindow window(2, 2);
  xp_dwin_draw_pmap(canvas.object(), window.object(), &to, &part);  // not a pixmap
  xp_dwin_draw_pmap(canvas.object(), source.object(), nullptr, &part);
  EXPECT_EQ(errors.codes(), (std::vector<uint32_t>{0x20000001, 0x20000007}));
}

TEST(DrawText, FirstTextIsBlackOnWhiteAndOpaque) {
  Canvas canvas(40, 20);
  xp_dwin_clear(canvas.object(), kRed);
  int32_t leading = 0, ascent = 0, descent = 0;
  ASSERT_TRUE(xp_dwin_get_font_metrics(canvas.object(), &leading, &ascent, &descent));
  const int width = xp_dwin_get_text_width(canvas.object(), "Hi", -1);
  ASSERT_GT(width, 0);
  xp_dwin_draw_text(canvas.object(), 3, 15, "Hi", -1);
  // The cell from baseline − ascent to baseline + descent is black and white only; outside it
  // nothing changed.
  int blacks = 0;
  for (int y = 0; y < 20; y++) {
    for (int x = 0; x < 40; x++) {
      const Colour c = canvas.surface().pixel(x, y);
      const bool inCell = x >= 3 && x < 3 + width && y >= 15 - ascent && y < 15 + descent;
      if (inCell) {
        EXPECT_TRUE(c == kBlack || c == kWhite) << x << "," << y;
        blacks += c == kBlack;
      } else {
        EXPECT_EQ(c, kRed) << x << "," << y;
      }
    }
  }
  // Without this, a cell filled with white but holding no glyphs would pass the loop above.
  EXPECT_GT(blacks, 10);
}

TEST(DrawText, TransparentTextLeavesTheBackground) {
  Canvas canvas(40, 20);
  xp_dwin_clear(canvas.object(), kRed);
  DrawTools tools;
  tools.opaqueText = 0;
  tools.penColour = 0x0000FF;
  canvas.setTools(tools);
  xp_dwin_draw_text(canvas.object(), 3, 15, "Hix", 2);
  int blues = 0;
  for (int y = 0; y < 20; y++) {
    for (int x = 0; x < 40; x++) {
      const Colour c = canvas.surface().pixel(x, y);
      EXPECT_TRUE(c == kRed || c == 0x0000FF) << x << "," << y;
      blues += c == 0x0000FF;
    }
  }
  EXPECT_GT(blues, 10);
  // Only two characters: nothing right of "Hi".
  const int width = xp_dwin_get_text_width(canvas.object(), "Hi", -1);
  for (int y = 0; y < 20; y++) {
    for (int x = 3 + width; x < 40; x++) EXPECT_EQ(canvas.surface().pixel(x, y), kRed) << x << "," << y;
  }
}

TEST(DrawText, FarCoordinatesDrawNothing) {
  Canvas canvas;
  // Adding the text's size to such positions can overflow an int. The last pair has an ordinary x,
  // so there the baseline alone puts the text out of reach.
  const std::pair<int32_t, int32_t> places[] = {{INT_MAX, INT_MAX}, {INT_MIN, INT_MIN}, {-20000000, 5}, {3, INT_MAX}};
  for (const auto& [x, y] : places) xp_dwin_draw_text(canvas.object(), x, y, "Far away", -1);
  EXPECT_EQ(canvas.picture(), rows(std::vector<std::string>(10, "..........")));
}

TEST(DrawText, TextAndFontErrors) {
  Canvas canvas;
  test::ErrorCapture errors;
  xp_dwin_draw_text(canvas.object(), 0, 5, nullptr, -1);
  EXPECT_EQ(xp_dwin_get_text_width(canvas.object(), nullptr, 3), -1);
  EXPECT_EQ(xp_dwin_get_text_width(canvas.object(), "ab", -2), -1);
  int32_t value = 0;
  EXPECT_FALSE(xp_dwin_get_font_metrics(canvas.object(), &value, nullptr, &value));
  xp_dwin_set_font(canvas.object(), nullptr);
  // One code for each failing call, in order. A null text ends in 7 when drawn but in 4 when
  // measured, as does a length below -1; a missing metrics pointer ends in 3 and a null font in 7.
  EXPECT_EQ(errors.codes(), (std::vector<uint32_t>{0x20000007, 0x20000004, 0x20000004, 0x20000003, 0x20000007}));
  EXPECT_EQ(errors.errors()[1].text, "Error returning text width.");
  EXPECT_EQ(errors.errors()[3].text, "Error returning font metrics.");
}

TEST(DrawText, SetFontMapsSelectsAndMakesTheCaret) {
  RecordingWindow window(40, 40);
  ToolkitFont* font = xp_font_create();
  xp_font_set_family(font, "fixed");
  xp_font_set_size(font, 12);
  xp_dwin_set_font(window.object(), font);
  EXPECT_TRUE(font->mapped);
  EXPECT_EQ(font->mappedFor, &window.surface().surface());
  EXPECT_EQ(window.object()->font, font);
  int32_t leading = 0, ascent = 0, descent = 0;
  ASSERT_TRUE(xp_dwin_get_font_metrics(window.object(), &leading, &ascent, &descent));
  EXPECT_EQ(window.surface().caret, (Point{1, ascent + descent}));
  // A fixed-pitch font: every character is as wide.
  EXPECT_EQ(xp_dwin_get_text_width(window.object(), "iiii", -1), xp_dwin_get_text_width(window.object(), "MMMM", 4));
  // With an explicit length the zero byte counts as a character, as wide as the x; with -1 the
  // text ends at it, leaving "ab".
  EXPECT_EQ(xp_dwin_get_text_width(window.object(), "ab\0cd", 5), xp_dwin_get_text_width(window.object(), "abxcd", -1));
  EXPECT_EQ(xp_dwin_get_text_width(window.object(), "ab\0cd", -1), xp_dwin_get_text_width(window.object(), "ab", 2));
  // The window keeps its own copy of the native font.
  xp_font_destroy(font);
  EXPECT_GT(xp_dwin_get_text_width(window.object(), "a", 1), 0);
}

}  // namespace
}  // namespace korvel

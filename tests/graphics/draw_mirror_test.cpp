// Deferred drawing on the default window: drawing done alike on the window and its backing pixmap
// goes to the pixmap alone while the window shows it, and the window takes the pixels when it is
// shown, read or drawn on alone. A seeded run of drawing of every kind, deferred or done on both,
// on either alone, repaints and reads, is checked against two plain surfaces that draw everything
// as the system does: what the window and the pixmap hold is the same at every step.
#include "toolkit/draw_mirror.h"

#include <gtest/gtest.h>

#include <QImage>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "graphics/output_window.h"
#include "support/default_window_testing.h"
#include "toolkit/draw.h"
#include "toolkit/draw_pixels.h"
#include "toolkit/font.h"
#include "toolkit/pixmap.h"
#include "toolkit/raster_operation.h"
#include "toolkit/surface_host.h"
#include "toolkit/toolkit_object.h"

namespace korvel {
namespace {

constexpr Colour kRed = 0xFF0000;
constexpr Colour kBlue = 0x0000FF;

void setTools(ToolkitObject* target, Colour pen, Colour brush, int32_t mode, int32_t brushPattern = kBrushSolid) {
  DrawTools tools;
  tools.penColour = pen;
  tools.brushColour = brush;
  tools.brushPattern = brushPattern;
  tools.penPattern = kPenSolid;
  tools.drawingMode = mode;
  xp_dwin_set_draw_ctools(target, &tools);
}

void fillRect(ToolkitObject* target, Rect rect, Colour colour, int32_t mode = 0) {
  setTools(target, colour, colour, mode);
  xp_dwin_draw_rect(target, &rect);
}

// The window and its pixmap white, drawing alike, and the window just repainted from the pixmap,
// so that it mirrors it.
WindowRecord& repaintedWindow() {
  WindowRecord& record = test::shownTextWindow();
  for (ToolkitObject* o : {record.toolkitWindow, record.backingPixmap}) {
    xp_dwin_set_clip(o, nullptr);
    xp_dwin_draw_set_pos(o, 0);
    xp_dwin_clear(o, kWhite);
    setTools(o, kBlack, kWhite, 0);
  }
  postDrawRefresh(record, true);
  return record;
}

uint32_t storedPixel(ToolkitObject* object, int x, int y) { return drawableOf(object)->storedSurface().pixel(x, y); }
uint32_t shownPixel(ToolkitObject* object, int x, int y) { return drawableOf(object)->surfaceToRead().pixel(x, y); }

TEST(DeferredDrawing, DrawingOnAWindowThatShowsItsPixmapIsPaintedOnThePixmapAlone) {
  WindowRecord& record = repaintedWindow();
  drawPixelwiseOnWindowAndPixmap(record, [](ToolkitObject* target) { fillRect(target, Rect{10, 10, 20, 20}, kRed); });
  EXPECT_EQ(storedPixel(record.backingPixmap, 15, 15), kRed);
  EXPECT_EQ(storedPixel(record.toolkitWindow, 15, 15), kWhite) << "the window's pixels were painted as well";
  EXPECT_EQ(shownPixel(record.toolkitWindow, 15, 15), kRed) << "reading the window shows the drawing";
  EXPECT_EQ(storedPixel(record.toolkitWindow, 15, 15), kRed) << "the window took its pixels when read";
}

TEST(DeferredDrawing, TheWindowTakesItsPixelsBeforeItIsDrawnOnAlone) {
  WindowRecord& record = repaintedWindow();
  drawPixelwiseOnWindowAndPixmap(record, [](ToolkitObject* target) { fillRect(target, Rect{10, 10, 30, 30}, kRed); });
  // Exclusive-or on the window alone, as a graphic object draws: the deferred red is under it.
  fillRect(record.toolkitWindow, Rect{20, 20, 40, 40}, kBlue, static_cast<int32_t>(DrawingMode::kXor));
  EXPECT_EQ(shownPixel(record.toolkitWindow, 25, 25), kRed ^ kBlue);
  EXPECT_EQ(shownPixel(record.toolkitWindow, 35, 35), kWhite ^ kBlue);
  EXPECT_EQ(shownPixel(record.backingPixmap, 25, 25), kRed);
  // No longer mirrored: drawing for both paints both.
  drawPixelwiseOnWindowAndPixmap(record, [](ToolkitObject* target) { fillRect(target, Rect{50, 50, 60, 60}, kBlue); });
  EXPECT_EQ(storedPixel(record.toolkitWindow, 55, 55), kBlue);
}

TEST(DeferredDrawing, APixmapDrawnOnAloneLetsTheWindowTakeItsPixelsFirst) {
  WindowRecord& record = repaintedWindow();
  drawPixelwiseOnWindowAndPixmap(record, [](ToolkitObject* target) { fillRect(target, Rect{10, 10, 30, 30}, kRed); });
  fillRect(record.backingPixmap, Rect{0, 0, 100, 100}, kBlue);
  EXPECT_EQ(shownPixel(record.toolkitWindow, 15, 15), kRed)
      << "the window shows its drawing, not the pixmap's later one";
  EXPECT_EQ(shownPixel(record.toolkitWindow, 50, 50), kWhite);
}

TEST(DeferredDrawing, ToolsThatDifferOnTheWindowAndThePixmapDrawOnBoth) {
  WindowRecord& record = repaintedWindow();
  const Rect clip{0, 0, 15, 15};
  xp_dwin_set_clip(record.toolkitWindow, &clip);
  drawPixelwiseOnWindowAndPixmap(record, [](ToolkitObject* target) { fillRect(target, Rect{10, 10, 20, 20}, kRed); });
  xp_dwin_set_clip(record.toolkitWindow, nullptr);
  EXPECT_EQ(storedPixel(record.toolkitWindow, 12, 12), kRed);
  EXPECT_EQ(storedPixel(record.toolkitWindow, 17, 17), kWhite) << "the window's own clip was left out";
  EXPECT_EQ(storedPixel(record.backingPixmap, 17, 17), kRed);
}

// Whether the window and its pixmap draw alike is worked out once and kept while neither changes:
// a change of any part of either's tools or drawing state is seen by the next drawing for both,
// which draws on both until the other side is given the same.
TEST(DeferredDrawing, EveryChangeOfEitherSideIsSeenByTheNextDrawingForBoth) {
  ToolkitFont* larger = xp_font_create();
  xp_font_set_size(larger, 30);
  struct Change {
    const char* name;
    std::function<void(ToolkitObject*)> apply;
  } changes[] = {
      {"tools", [](ToolkitObject* o) { setTools(o, kRed, kWhite, 0); }},
      {"drawing mode", [](ToolkitObject* o) { setTools(o, kBlack, kWhite, 2); }},
      {"background colour", [](ToolkitObject* o) { xp_dwin_set_back_color(o, kBlue); }},
      {"stock brush", [](ToolkitObject* o) { xp_dwin_set_std_cbrush(o, 0); }},
      {"stock pen", [](ToolkitObject* o) { xp_dwin_set_std_cpen(o, 2); }},
      {"font", [&](ToolkitObject* o) { xp_dwin_set_font(o, larger); }},
      {"clip",
       [](ToolkitObject* o) {
         const Rect clip{0, 0, 15, 15};
         xp_dwin_set_clip(o, &clip);
       }},
      {"pen position", [](ToolkitObject* o) { xp_dwin_draw_set_pos(o, pointWord(5, 7)); }},
  };
  for (const Change& change : changes) {
    for (bool onWindow : {true, false}) {
      const std::string where = std::string(change.name) + (onWindow ? " of the window" : " of the pixmap");
      WindowRecord& record = test::shownTextWindow();
      for (ToolkitObject* o : {record.toolkitWindow, record.backingPixmap}) xp_dwin_set_font(o, record.font->font);
      repaintedWindow();
      ToolkitObject* changed = onWindow ? record.toolkitWindow : record.backingPixmap;
      ToolkitObject* other = onWindow ? record.backingPixmap : record.toolkitWindow;
      {
        MirroredDrawing mirrored(record.toolkitWindow, record.backingPixmap);
        ASSERT_TRUE(mirrored.deferred()) << where;
      }
      change.apply(changed);
      {
        MirroredDrawing mirrored(record.toolkitWindow, record.backingPixmap);
        EXPECT_FALSE(mirrored.deferred()) << where;
      }
      change.apply(other);
      {
        MirroredDrawing mirrored(record.toolkitWindow, record.backingPixmap);
        EXPECT_TRUE(mirrored.deferred()) << where << ", then the same of the other";
      }
    }
  }
  WindowRecord& record = test::shownTextWindow();
  for (ToolkitObject* o : {record.toolkitWindow, record.backingPixmap}) xp_dwin_set_font(o, record.font->font);
  xp_font_destroy(larger);
}

TEST(DeferredDrawing, AWindowWhosePixmapGoesTakesItsPixelsFirst) {
  WindowRecord& record = test::shownTextWindow();
  ToolkitObject* window = record.toolkitWindow;
  const Rect client = xp_vobj_get_client_rect(window);
  ToolkitObject* pixmap = xp_pmap_create(client.width() + 10, client.height() + 10);
  ASSERT_NE(pixmap, nullptr);
  xp_dwin_clear(pixmap, kBlue);
  for (ToolkitObject* o : {window, pixmap}) {
    xp_dwin_set_clip(o, nullptr);
    xp_dwin_draw_set_pos(o, 0);
    xp_dwin_set_font(o, record.font->font);
    setTools(o, kBlack, kWhite, 0);
  }
  const Rect whole{0, 0, client.width(), client.height()};
  xp_dwin_draw_pmap(window, pixmap, &whole, &whole);
  {
    MirroredDrawing mirrored(window, pixmap);
    ASSERT_TRUE(mirrored.deferred());
    fillRect(pixmap, Rect{5, 5, 10, 10}, kRed);
    mirrored.beginWindowPart();
    fillRect(window, Rect{5, 5, 10, 10}, kRed);
  }
  EXPECT_EQ(storedPixel(window, 7, 7), kBlue);
  xp_pmap_destroy(pixmap);
  EXPECT_EQ(storedPixel(window, 7, 7), kRed);
  EXPECT_EQ(storedPixel(window, 20, 20), kBlue);
}

TEST(DeferredDrawing, DrawingAWindowOtherwiseWhileItsDrawingIsDeferredIsAnInternalError) {
  WindowRecord& record = repaintedWindow();
  EXPECT_DEATH(
      {
        MirroredDrawing mirrored(record.toolkitWindow, record.backingPixmap);
        mirrored.beginWindowPart();
        xp_dwin_clear(record.toolkitWindow, kRed);
      },
      "Internal error: a window was drawn on while its drawing was deferred");
}

// The seeded run. The model draws on two plain pixmaps of the window's and the backing pixmap's
// sizes what the system draws on the window and the pixmap: both, one of them, or the pixmap
// copied onto the window.
class Mirrored : public ::testing::Test {
 protected:
  void SetUp() override {
    record_ = &test::shownTextWindow();
    window_ = record_->toolkitWindow;
    pixmap_ = record_->backingPixmap;
    ASSERT_NE(pixmap_, nullptr);
    const Surface& shown = drawableOf(window_)->surfaceToRead();
    modelWindow_ = xp_pmap_create(shown.width(), shown.height());
    const Surface& backing = drawableOf(pixmap_)->surfaceToRead();
    modelPixmap_ = xp_pmap_create(backing.width(), backing.height());
    ASSERT_TRUE(modelWindow_ && modelPixmap_);
    for (ToolkitObject* o : {window_, pixmap_, modelWindow_, modelPixmap_}) {
      xp_dwin_set_clip(o, nullptr);
      xp_dwin_draw_set_pos(o, 0);
      xp_dwin_clear(o, kWhite);
      xp_dwin_set_font(o, record_->font->font);
      setTools(o, kBlack, kWhite, 0);
    }
  }
  void TearDown() override {
    xp_pmap_destroy(modelWindow_);
    xp_pmap_destroy(modelPixmap_);
  }

  template <typename Draw>
  void forBoth(bool deferring, Draw&& draw) {
    if (deferring) {
      drawPixelwiseOnWindowAndPixmap(*record_, draw);
    } else {
      drawOnWindowAndPixmap(*record_, draw);
    }
    draw(modelWindow_);
    draw(modelPixmap_);
  }
  template <typename Draw>
  void forWindow(Draw&& draw) {
    draw(window_);
    draw(modelWindow_);
  }
  template <typename Draw>
  void forPixmap(Draw&& draw) {
    draw(pixmap_);
    draw(modelPixmap_);
  }
  void repaint() {
    postDrawRefresh(*record_, true);
    const Rect whole = xp_vobj_get_client_rect(modelWindow_);
    xp_dwin_draw_pmap(modelWindow_, modelPixmap_, &whole, &whole);
  }

  static bool same(ToolkitObject* a, ToolkitObject* b, bool read) {
    const QImage& left =
        read ? drawableOf(a)->surfaceToRead().host().image : drawableOf(a)->storedSurface().host().image;
    return left == drawableOf(b)->storedSurface().host().image;
  }

  WindowRecord* record_ = nullptr;
  ToolkitObject* window_ = nullptr;
  ToolkitObject* pixmap_ = nullptr;
  ToolkitObject* modelWindow_ = nullptr;
  ToolkitObject* modelPixmap_ = nullptr;
};

// One random drawing on `target`: a shape, a line, a polygon, text or an image shown from pixels,
// in a random drawing mode and colour.
class RandomDrawing {
 public:
  RandomDrawing(std::mt19937& random, ToolkitFont* upright, ToolkitFont* italic)
      : random_(random), upright_(upright), italic_(italic) {}

  std::function<void(ToolkitObject*)> next() {
    const int kind = below(6);
    const Colour colour = static_cast<Colour>(random_() & 0xFFFFFF);
    const int32_t mode = below(3) == 0 ? below(8) : 0;
    const int32_t brush = below(4) == 0 ? kBrushHorizontal + below(6) : kBrushSolid;
    const Rect r{below(760) - 20, below(720) - 20, below(760) - 20, below(720) - 20};
    const Rect clip{below(400), below(400), 300 + below(500), 300 + below(500)};
    const bool clipped = below(3) == 0;
    const int64_t stretchedWidth = 17 + below(2) * 20;
    const bool slanted = below(2) == 0;
    return [=](ToolkitObject* target) {
      setTools(target, colour, colour ^ 0x00FF00, mode, brush);
      if (clipped) xp_dwin_set_clip(target, &clip);
      switch (kind) {
        case 0: xp_dwin_draw_rect(target, &r); break;
        case 1: xp_dwin_draw_oval(target, &r); break;
        case 2:
          xp_dwin_draw_set_pos(target, pointWord(r.left, r.top));
          xp_dwin_draw_line(target, pointWord(r.right, r.bottom));
          break;
        case 3: {
          const ToolkitPoint star[] = {{static_cast<int16_t>(r.top), static_cast<int16_t>(r.left)},
                                       {static_cast<int16_t>(r.bottom), static_cast<int16_t>(r.right)},
                                       {static_cast<int16_t>(r.top), static_cast<int16_t>(r.right)},
                                       {static_cast<int16_t>(r.bottom), static_cast<int16_t>(r.left)}};
          xp_dwin_draw_polygon(target, star, 4);
          break;
        }
        case 4:
          // Now and then in italics, whose glyphs reach out of their cells.
          if (italic_ != nullptr && slanted) xp_dwin_set_font(target, italic_);
          xp_dwin_draw_text(target, r.left, r.top, "jig If, mirror", -1);
          if (italic_ != nullptr && slanted) xp_dwin_set_font(target, upright_);
          break;
        default: {
          const SourceImage image{
              17, 9,
              [](const void*, int32_t x, int32_t y) { return static_cast<uint32_t>(x * 0x0F0F01 + y * 0x10203); },
              nullptr};
          const uint32_t operation = mode == 0 ? rop::kSrcCopy : rop::kSrcInvert;
          xp_dwin_draw_blit(target, image, SourceArea{0, 0, 17, 9}, StretchTarget{r.left, r.top, stretchedWidth, 9},
                            operation);
        }
      }
      if (clipped) xp_dwin_set_clip(target, nullptr);
    };
  }
  int below(int n) { return static_cast<int>(random_() % static_cast<uint32_t>(n)); }

 private:
  std::mt19937& random_;
  ToolkitFont* upright_;
  ToolkitFont* italic_;
};

TEST_F(Mirrored, ASeededRunOfDrawingLeavesWindowAndPixmapAsDrawingBothWould) {
  std::mt19937 random(20240607);
  ToolkitFont* italic = xp_font_create();
  xp_font_set_family(italic, "Times New Roman");
  xp_font_set_size(italic, 16);
  xp_font_set_style(italic, kFontItalic);
  RandomDrawing drawings(random, record_->font->font, italic);
  repaint();
  for (int step = 0; step < 1500; step++) {
    const int what = drawings.below(40);
    if (what < 26) {
      forBoth(true, drawings.next());
    } else if (what < 28) {
      forBoth(false, drawings.next());
    } else if (what < 30) {
      forWindow(drawings.next());
    } else if (what < 32) {
      forPixmap(drawings.next());
    } else if (what < 34) {
      // The window's own clip, set on it alone and put back, as a resized window has.
      const Rect clip{0, 0, 200, 200};
      xp_dwin_set_clip(window_, &clip);
      xp_dwin_set_clip(modelWindow_, &clip);
      forBoth(true, drawings.next());
      xp_dwin_set_clip(window_, nullptr);
      xp_dwin_set_clip(modelWindow_, nullptr);
    } else if (what < 35) {
      repaint();
    } else {
      ASSERT_TRUE(same(window_, modelWindow_, true)) << "the window differs after step " << step;
    }
    ASSERT_TRUE(same(pixmap_, modelPixmap_, false)) << "the pixmap differs after step " << step;
  }
  EXPECT_TRUE(same(window_, modelWindow_, true));
  xp_font_destroy(italic);
}

}  // namespace
}  // namespace korvel

// Text drawn by the toolkit has exactly the pixels of the host painter's own text, whatever the
// toolkit keeps between calls (widths, layouts) and however it fills the background: checked on
// texts drawn from a fixed seed, in the fonts the run-time maps to and in styles with lines, at
// places that cross the clip, opaque and transparent, drawn twice so that the kept layout is used.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <random>
#include <string>

#include "support/draw_test_helpers.h"
#include "support/toolkit_testing.h"
#include "toolkit/font.h"
#include "toolkit/font_host.h"
#include "toolkit/qt_text.h"
#include "toolkit/surface_host.h"

namespace korvel {
namespace {

using test::Canvas;

struct TextCase {
  const char* family;
  int32_t size;
  uint32_t style;
};

// What the host painter draws for the text on a copy of the surface, as the toolkit would.
QImage painted(const QImage& before, const QFont& font, const Rect& clip, int x, int baseline, const QString& text,
               bool opaque, Colour textColour, Colour back) {
  QImage image = before.copy();
  QPainter painter(&image);
  painter.setClipRect(QRect(clip.left, clip.top, clip.width(), clip.height()));
  const QFontMetrics metrics(font);
  if (opaque) {
    painter.fillRect(QRect(x, baseline - metrics.ascent(), metrics.horizontalAdvance(text), metrics.height()),
                     QColor::fromRgb(0xFF000000 | back));
  }
  painter.setFont(font);
  painter.setPen(QColor::fromRgb(0xFF000000 | textColour));
  painter.drawText(QPoint(x, baseline), text);
  return image;
}

template <typename Between>
void drawTexts(const TextCase& c, ToolkitFont* font, Between& between) {
  Canvas canvas(160, 40);
  xp_dwin_set_font(canvas.object(), font);
  const QFont native = selectedFont(*drawableOf(canvas.object()))->font;
  for (int i = 0; i < 60; i++) {
    std::string bytes;
    for (int n = between(1, 24); n > 0; n--) {
      // Mostly printable, now and then a control character, a soft hyphen or any byte.
      const int kind = between(0, 9);
      bytes += static_cast<char>(kind == 0   ? between(1, 0x1F)
                                 : kind == 1 ? 0xAD
                                 : kind == 2 ? between(1, 255)
                                             : between(0x20, 0x7E));
    }
    DrawTools tools;
    tools.penColour = static_cast<Colour>(between(0, 0xFFFFFF));
    tools.backgroundColour = static_cast<Colour>(between(0, 0xFFFFFF));
    tools.opaqueText = between(0, 1);
    canvas.setTools(tools);
    const Rect clip{between(-5, 40), between(-5, 20), between(60, 170), between(20, 45)};
    xp_dwin_set_clip(canvas.object(), &clip);
    const Rect area = intersect(clip, Rect{0, 0, 160, 40});
    const int x = between(-20, 120);
    const int baseline = between(0, 45);
    for (int twice = 0; twice < 2; twice++) {
      const QImage before = canvas.surface().host().image.copy();
      xp_dwin_draw_text(canvas.object(), x, baseline, bytes.data(), static_cast<int32_t>(bytes.size()));
      const QImage expected = painted(before, native, area, x, baseline, toQt(bytes), tools.opaqueText != 0,
                                      tools.penColour, tools.backgroundColour);
      ASSERT_TRUE(canvas.surface().host().image == expected)
          << c.family << " " << c.size << " style " << c.style << " text " << i << " pass " << twice;
    }
  }
}

// The pixels a text covers are kept for each text, in every font and style the run-time maps to,
// so that they are found once; and what drawing them changed, which a window repaints, holds the
// glyphs that reach out of the text's cell.
TEST(DrawText, KeepsThePixelsEachTextCoversAndReportsTheGlyphsOutsideTheCell) {
  const TextCase cases[] = {
      {"Courier New", 10, 0}, {"Times New Roman", 16, kFontItalic}, {"Arial", 12, kFontUnderline}};
  bool reachesOut = false;
  for (const TextCase& c : cases) {
    ToolkitFont* font = xp_font_create();
    xp_font_set_family(font, c.family);
    xp_font_set_size(font, c.size);
    xp_font_set_style(font, c.style);
    test::RecordingWindow window;
    xp_dwin_set_font(window.object(), font);
    presentWindowChanges();
    const std::string text = "jig If";  // in italics the j hooks left of the cell and the f leans out of it
    const int x = 20, baseline = 40;
    xp_dwin_draw_text(window.object(), x, baseline, text.data(), -1);
    const NativeFont& native = *selectedFont(*drawableOf(window.object()));
    const auto kept = native.inks.find(text);
    ASSERT_NE(kept, native.inks.end()) << c.family;
    ASSERT_TRUE(kept->second.has_value()) << c.family << ": the painter drew the text itself";
    const Rect box = kept->second->box;
    ASSERT_FALSE(box.isEmpty());
    const QFontMetrics& metrics = metricsOf(native);
    const Rect placed{x + box.left, baseline - metrics.ascent() + box.top, x + box.right,
                      baseline - metrics.ascent() + box.bottom};
    const Rect cell{x, baseline - metrics.ascent(), x + metrics.horizontalAdvance(toQt(text)),
                    baseline + metrics.descent() + 1};
    reachesOut = reachesOut || intersect(placed, cell) != placed;
    const auto& surface = static_cast<WindowSurface&>(*drawableOf(window.object()));
    EXPECT_EQ(intersect(surface.unpresented(), placed), placed) << c.family << ": glyphs left out of the repaint";
    xp_font_destroy(font);
  }
  EXPECT_TRUE(reachesOut) << "no glyph reached out of its cell: the check above checked nothing";
}

TEST(DrawText, PixelsAreThoseOfThePaintersOwnText) {
  const TextCase cases[] = {{"Courier New", 10, 0},
                            {"Arial", 12, kFontBold},
                            {"Times New Roman", 16, kFontItalic},
                            {"fixed", 8, kFontUnderline},
                            {"DejaVu Sans", 11, kFontStrikeout},
                            {"Arial", 9, 0},
                            {"Courier New", 7, kFontUnderline},
                            {"Arial", 12, kFontUnderline | kFontStrikeout},
                            {"Times New Roman", 10, kFontStrikeout | kFontBold}};
  std::mt19937 random(1234);
  auto between = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  for (const TextCase& c : cases) {
    ToolkitFont* font = xp_font_create();
    xp_font_set_family(font, c.family);
    xp_font_set_size(font, c.size);
    xp_font_set_style(font, c.style);
    drawTexts(c, font, between);
    xp_font_destroy(font);
  }
}

}  // namespace
}  // namespace korvel

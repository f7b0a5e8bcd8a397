// Text on a drawable and the font it is drawn in.
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cstring>
#include <string>

#include "toolkit/draw.h"
#include "toolkit/draw_access.h"
#include "toolkit/font.h"
#include "toolkit/font_host.h"
#include "toolkit/pixel_fill.h"
#include "toolkit/qt_text.h"
#include "toolkit/surface_host.h"
#include "toolkit/toolkit_object.h"

namespace korvel {

namespace {
// The caller's bytes, text in the programs' code page, and the same as Qt's string.
bool textOf(const char* text, int32_t length, QString& result, std::string& bytes) {
  if (text == nullptr || length < -1) return false;
  const size_t count = length == -1 ? std::strlen(text) : static_cast<size_t>(length);
  bytes.assign(text, count);
  result = toQt(std::string_view(bytes));
  return true;
}

// Beyond this many different texts the widths are measured afresh.
constexpr size_t kMostKeptWidths = 4096;
// And beyond this many the covered pixels are found afresh: they take a byte a pixel.
constexpr size_t kMostKeptInks = 512;

// Fills the cell behind opaque text with the background colour, inside the clip.
void fillCell(Surface& surface, const Rect& area, const Rect& cell, Colour colour) {
  const Rect visible = intersect(area, cell);
  if (visible.isEmpty()) return;
  uint32_t* bits = surface.bits();
  const ptrdiff_t stride = surface.stride();
  for (int y = visible.top; y < visible.bottom; y++) {
    uint32_t* row = bits + y * stride;
    fillPixels(row + visible.left, static_cast<size_t>(visible.width()), 0xFF000000 | colour);
  }
}
// Whether a text drawn from a kept layout has the same pixels as one laid out afresh. It has,
// measured over the fonts the run-time maps to, unless a line runs under or through it or it holds
// a control character or a soft hyphen, which a kept layout treats otherwise.
bool drawsFromKeptLayout(const QFont& font, const QString& text) {
  if (font.underline() || font.strikeOut()) return false;
  return std::all_of(text.begin(), text.end(), [](QChar c) {
    const char16_t u = c.unicode();
    return u >= 0x20 && (u < 0x7F || u >= 0xA0) && u != 0xAD;
  });
}

const QStaticText& keptLayout(const NativeFont& font, const std::string& bytes, const QString& text) {
  if (const auto found = font.layouts.find(bytes); found != font.layouts.end()) return found->second;
  if (font.layouts.size() >= kMostKeptWidths) font.layouts.clear();
  QStaticText layout(text);
  layout.setTextFormat(Qt::PlainText);
  layout.prepare(QTransform(), font.font);
  return font.layouts.emplace(bytes, std::move(layout)).first->second;
}

const std::optional<TextInk>& keptInk(const NativeFont& font, const std::string& bytes, const TextDrawing& drawing) {
  if (const auto found = font.inks.find(bytes); found != font.inks.end()) return found->second;
  if (font.inks.size() >= kMostKeptInks) font.inks.clear();
  return font.inks.emplace(bytes, inkOf(drawing)).first->second;
}

// Draws the text with the painter itself, for the texts whose pixels are not kept. It may cover
// any pixel of the area, as far as anyone can tell without drawing it.
Rect paintWithPainter(Surface& surface, const Rect& area, const TextDrawing& drawing, Point cell, Colour colour) {
  QPainter painter(&surface.host().image);
  painter.setClipRect(QRect(area.left, area.top, area.width(), area.height()));
  painter.setFont(*drawing.font);
  painter.setPen(QColor::fromRgb(0xFF000000 | colour));
  if (drawing.layout != nullptr) {
    painter.drawStaticText(QPointF(cell.x, cell.y), *drawing.layout);
  } else {
    painter.drawText(QPoint(cell.x, cell.y + drawing.ascent), *drawing.text);
  }
  painter.end();
  return area;
}
}  // namespace

const QFontMetrics& metricsOf(const NativeFont& font) {
  if (!font.metrics) font.metrics.emplace(font.font);
  return *font.metrics;
}

int32_t textWidthIn(const NativeFont& font, const std::string& bytes, const QString& text) {
  if (const auto found = font.widths.find(bytes); found != font.widths.end()) return found->second;
  if (font.widths.size() >= kMostKeptWidths) font.widths.clear();
  const int32_t width = metricsOf(font).horizontalAdvance(text);
  font.widths.emplace(bytes, width);
  return width;
}

void xp_dwin_draw_text(ToolkitObject* object, int32_t x, int32_t baseline, const char* text, int32_t length) {
  Drawable* drawable = drawableFor(object, "xp_dwin_draw_text");
  if (drawable == nullptr) return;
  QString string;
  std::string bytes;
  if (!textOf(text, length, string, bytes)) return reportInvalidParameter("xp_dwin_draw_text");
  if (!fontsAvailable()) return reportToolkitError("xp_dwin_draw_text", "dwin", ToolkitErrorCode::errorFromSystem);
  const Rect area = clipArea(*drawable);
  // Text that far out cannot reach any surface, and the painter's coordinates would overflow.
  constexpr int32_t kReach = 1 << 24;
  const bool outOfReach = x < -kReach || x > kReach || baseline < -kReach || baseline > kReach;
  if (string.isEmpty() || area.isEmpty() || outOfReach) return;
  const std::shared_ptr<const NativeFont> font = selectedFont(*drawable);
  const QFontMetrics& metrics = metricsOf(*font);
  const QRect cell(x, baseline - metrics.ascent(), textWidthIn(*font, bytes, string), metrics.height());
  if (drawable->paintingDeferred()) return;
  const DrawState& state = drawable->drawState();
  if (drawable->tools().opaqueText != 0) {
    fillCell(drawable->surface(), area,
             Rect{cell.left(), cell.top(), cell.left() + cell.width(), cell.top() + cell.height()}, state.backColour);
  }
  const TextDrawing drawing{
      &font->font,      drawsFromKeptLayout(font->font, string) ? &keptLayout(*font, bytes, string) : nullptr,
      &string,          cell.width(),
      metrics.height(), metrics.ascent()};
  const Point at{cell.left(), cell.top()};
  const std::optional<TextInk>& ink = keptInk(*font, bytes, drawing);
  const Rect inked = ink ? paintInk(drawable->surface(), area, *ink, at, state.textColour)
                         : paintWithPainter(drawable->surface(), area, drawing, at, state.textColour);
  drawable->textDrawn(DrawnText{x, baseline, bytes, font, area});
  // The glyphs may reach out of the cell (italics, accents): what changed holds both.
  const Rect changed = unite(
      intersect(Rect{cell.left(), cell.top(), cell.left() + cell.width(), cell.top() + cell.height()}, area), inked);
  if (!changed.isEmpty()) drawable->changed(changed);
}

void xp_dwin_set_font(ToolkitObject* object, ToolkitFont* font) {
  Drawable* drawable = drawableFor(object, "xp_dwin_set_font");
  if (drawable == nullptr) return;
  if (font == nullptr) return reportInvalidParameter("xp_dwin_set_font");
  if (!font->mapped) xp_font_map(font, object);
  if (!font->native) return;
  drawable->editDrawState().font = font->native;
  object->font = font;
  drawable->createCaret(1, QFontMetrics(font->native->font).height());
}

bool xp_dwin_get_font_metrics(ToolkitObject* object, int32_t* leading, int32_t* ascent, int32_t* descent) {
  Drawable* drawable = drawableFor(object, "xp_dwin_get_font_metrics");
  if (drawable == nullptr) return false;
  if (leading == nullptr || ascent == nullptr || descent == nullptr || !fontsAvailable()) {
    reportToolkitError("xp_dwin_get_font_metrics", "dwin", ToolkitErrorCode::fontMetrics);
    return false;
  }
  const QFontMetrics& metrics = metricsOf(*selectedFont(*drawable));
  *leading = metrics.leading();
  *ascent = metrics.ascent();
  *descent = metrics.descent();
  return true;
}

int32_t xp_dwin_get_text_width(ToolkitObject* object, const char* text, int32_t length) {
  Drawable* drawable = drawableFor(object, "xp_dwin_get_text_width");
  if (drawable == nullptr) return -1;
  QString string;
  std::string bytes;
  if (!textOf(text, length, string, bytes) || !fontsAvailable()) {
    reportToolkitError("xp_dwin_get_text_width", "dwin", ToolkitErrorCode::textWidth);
    return -1;
  }
  return textWidthIn(*selectedFont(*drawable), bytes, string);
}

}  // namespace korvel

// Text on a drawable and the font it is drawn in.
#include <QFontMetrics>
#include <QPainter>
#include <cstring>

#include "toolkit/draw.h"
#include "toolkit/draw_access.h"
#include "toolkit/font.h"
#include "toolkit/font_host.h"
#include "toolkit/qt_text.h"
#include "toolkit/surface_host.h"
#include "toolkit/toolkit_object.h"

namespace korvel {

namespace {
// The caller's bytes, text in the programs' code page, as Qt's string.
bool textOf(const char* text, int32_t length, QString& result) {
  if (text == nullptr || length < -1) return false;
  const size_t bytes = length == -1 ? std::strlen(text) : static_cast<size_t>(length);
  result = toQt(std::string_view(text, bytes));
  return true;
}
}  // namespace

void xp_dwin_draw_text(ToolkitObject* object, int32_t x, int32_t baseline, const char* text, int32_t length) {
  Drawable* drawable = drawableFor(object, "xp_dwin_draw_text");
  if (drawable == nullptr) return;
  QString string;
  if (!textOf(text, length, string)) return reportInvalidParameter("xp_dwin_draw_text");
  if (!fontsAvailable()) return reportToolkitError("xp_dwin_draw_text", "dwin", ToolkitErrorCode::errorFromSystem);
  const Rect area = clipArea(*drawable);
  // Text that far out cannot reach any surface, and the painter's coordinates would overflow.
  constexpr int32_t kReach = 1 << 24;
  const bool outOfReach = x < -kReach || x > kReach || baseline < -kReach || baseline > kReach;
  if (string.isEmpty() || area.isEmpty() || outOfReach) return;
  const std::shared_ptr<const NativeFont> font = selectedFont(*drawable);
  const QFontMetrics metrics(font->font);
  const QRect cell(x, baseline - metrics.ascent(), metrics.horizontalAdvance(string), metrics.height());
  const DrawState& state = drawable->drawState();
  QPainter painter(&drawable->surface().host().image);
  painter.setClipRect(QRect(area.left, area.top, area.width(), area.height()));
  if (drawable->tools().opaqueText != 0) painter.fillRect(cell, QColor::fromRgb(0xFF000000 | state.backColour));
  painter.setFont(font->font);
  painter.setPen(QColor::fromRgb(0xFF000000 | state.textColour));
  painter.drawText(QPoint(x, baseline), string);
  painter.end();
  drawable->textDrawn(DrawnText{x, baseline, string.toLatin1().toStdString(), font, area});
  const Rect changed = intersect(Rect{cell.left(), cell.top(), cell.left() + cell.width(), cell.top() + cell.height()}, area);
  if (!changed.isEmpty()) drawable->changed(changed);
}

void xp_dwin_set_font(ToolkitObject* object, ToolkitFont* font) {
  Drawable* drawable = drawableFor(object, "xp_dwin_set_font");
  if (drawable == nullptr) return;
  if (font == nullptr) return reportInvalidParameter("xp_dwin_set_font");
  if (!font->mapped) xp_font_map(font, object);
  if (!font->native) return;
  drawable->drawState().font = font->native;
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
  const QFontMetrics metrics(selectedFont(*drawable)->font);
  *leading = metrics.leading();
  *ascent = metrics.ascent();
  *descent = metrics.descent();
  return true;
}

int32_t xp_dwin_get_text_width(ToolkitObject* object, const char* text, int32_t length) {
  Drawable* drawable = drawableFor(object, "xp_dwin_get_text_width");
  if (drawable == nullptr) return -1;
  QString string;
  if (!textOf(text, length, string) || !fontsAvailable()) {
    reportToolkitError("xp_dwin_get_text_width", "dwin", ToolkitErrorCode::textWidth);
    return -1;
  }
  return QFontMetrics(selectedFont(*drawable)->font).horizontalAdvance(string);
}

}  // namespace korvel

/*
 * Converts between toolkit fonts and Qt fonts in both directions. The round trip can change the
 * family: "helvetica" goes out as "Liberation Sans" and would come back under that name.
 */
#include "toolkit/font_qt.h"

#include <algorithm>

#include "toolkit/qt_text.h"

namespace korvel {

namespace {

constexpr int32_t kDefaultPoints = 10;
constexpr int kScreenDotsPerInch = 96;

uint32_t styleOf(const QFont& font) {
  uint32_t style = 0;
  if (font.bold()) style |= kFontBold;
  if (font.italic()) style |= kFontItalic;
  if (font.underline()) style |= kFontUnderline;
  if (font.strikeOut()) style |= kFontStrikeout;
  return style;
}

// A font sized in pixels has no point size of its own; the screen's resolution gives it one.
int32_t pointsOf(const QFont& font) {
  // Qt gives -1 here for a font sized in pixels.
  if (font.pointSize() > 0) return font.pointSize();
  // Adding half the divisor rounds to the nearest point: 13 pixels give (936 + 48) / 96 = 10.
  if (font.pixelSize() > 0) return std::max(1, (font.pixelSize() * 72 + kScreenDotsPerInch / 2) / kScreenDotsPerInch);
  return kDefaultPoints;
}

}  // namespace

QFont qtFontOf(const ToolkitFont& font) {
  QFont qt(toQt(installedFamily(font.family)));
  // Qt accepts only point sizes above 0, so an unset size becomes the default.
  qt.setPointSize(font.size > 0 ? font.size : kDefaultPoints);
  qt.setBold((font.style & kFontBold) != 0);
  qt.setItalic((font.style & kFontItalic) != 0);
  qt.setUnderline((font.style & kFontUnderline) != 0);
  qt.setStrikeOut((font.style & kFontStrikeout) != 0);
  return qt;
}

void takeQtFont(ToolkitFont& font, const QFont& chosen) {
  // The same byte limit that xp_font_set_family applies.
  font.family = fromQt(chosen.family()).substr(0, kFontFamilyLimit);
  font.size = pointsOf(chosen);
  font.style = styleOf(chosen);
  font.mapped = false;
}

}  // namespace korvel

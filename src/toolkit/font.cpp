/*
 * Keeps a logical font description apart from the Qt font that draws it. The setters check their
 * arguments, store the value and clear the mapped flag; xp_font_map then builds a new native font
 * from the stored values at the resolution of the object's surface. A drawable without a font gets
 * a default, built the first time it is asked for. Qt needs a running QGuiApplication for fonts:
 * mapping and listing families check for one, makeNativeFont and selectedFont leave that to their
 * callers.
 */
#include "toolkit/font.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "toolkit/draw_access.h"
#include "toolkit/font_host.h"
#include "toolkit/qt_text.h"

namespace korvel {

namespace {
std::string lowerCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

bool checkFont(const ToolkitFont* font, const char* operation) {
  if (font == nullptr) reportToolkitError(operation, "font", ToolkitErrorCode::invalidParameter);
  return font != nullptr;
}

constexpr int32_t kDefaultSize = 10;
constexpr const char* kDefaultFamily = "helvetica";
}  // namespace

// Rounds halves away from zero by working on the magnitude, because integer division only
// truncates. For 10 points at 96 dots per inch: 960 + 36 = 996, divided by 72 is 13, returned as
// -13. The product is taken in 64 bits so it cannot overflow, and the lower clamp stops at
// INT32_MIN + 1 because the negation of INT32_MIN does not fit the result.
int32_t nativeFontHeight(int32_t size, int32_t dotsPerInch) {
  const int64_t product = int64_t{size} * dotsPerInch;
  const int64_t rounded = product >= 0 ? (product + 36) / 72 : -((-product + 36) / 72);
  return static_cast<int32_t>(-std::clamp<int64_t>(rounded, INT32_MIN + 1, INT32_MAX));
}

std::string installedFamily(const std::string& family) {
  const std::string name = lowerCase(family);
  if (name == "courier new" || name == "courier" || name == "fixed") return "Liberation Mono";
  if (name == "arial" || name == "helvetica" || name == "system" || name == "ms sans serif") return "Liberation Sans";
  if (name == "times new roman" || name == "times") return "Liberation Serif";
  return family;
}

bool fontsAvailable() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

std::shared_ptr<const NativeFont> makeNativeFont(const std::string& family, int32_t size, uint32_t style,
                                                 int32_t dotsPerInch) {
  auto native = std::make_shared<NativeFont>();
  // A font that was never given a size holds 0 and is built at 10 points.
  native->height = nativeFontHeight(size > 0 ? size : kDefaultSize, dotsPerInch);
  // The cut comes before the family lookup, so a longer name is both matched and used in its
  // shortened form.
  const std::string face = family.substr(0, kFaceNameLimit);
  QFont& font = native->font;
  font.setFamily(toQt(installedFamily(face)));
  // A negative native height is the character height without internal leading: the em size.
  font.setPixelSize(std::max(1, -native->height));
  font.setWeight((style & kFontBold) != 0 ? QFont::Bold : QFont::Normal);
  font.setItalic((style & kFontItalic) != 0);
  font.setUnderline((style & kFontUnderline) != 0);
  font.setStrikeOut((style & kFontStrikeout) != 0);
  // Text pixels are exact colours, as on the classic display, and the same on every machine.
  font.setStyleStrategy(QFont::NoAntialias);
  font.setHintingPreference(QFont::PreferFullHinting);
  return native;
}

std::shared_ptr<const NativeFont> selectedFont(Drawable& drawable) {
  // The default is stored in the draw state, so later calls return the same object, and what has
  // been measured with it is kept.
  if (!drawable.drawState().font) {
    drawable.editDrawState().font =
        makeNativeFont(kDefaultFamily, kDefaultSize, 0, drawable.storedSurface().dotsPerInch());
  }
  return drawable.drawState().font;
}

ToolkitFont* xp_font_create() { return new ToolkitFont(); }

void xp_font_destroy(ToolkitFont* font) {
  if (!checkFont(font, "xp_font_destroy")) return;
  // The native font is shared, so it outlives this object while something else still holds it.
  delete font;
}

void xp_font_set_family(ToolkitFont* font, const char* family) {
  if (!checkFont(font, "xp_font_set_family")) return;
  if (family == nullptr) return reportToolkitError("xp_font_set_family", "font", ToolkitErrorCode::invalidParameter);
  // strnlen stops at the limit, so a longer name is cut and nothing beyond the limit is read.
  std::string name(family, strnlen(family, kFontFamilyLimit));
  font->family = lowerCase(name) == "fixed" ? "Courier New" : name;
  // Only the flag is cleared: native and mappedFor keep their earlier values until the next
  // xp_font_map.
  font->mapped = false;
}

void xp_font_set_size(ToolkitFont* font, int32_t size) {
  if (!checkFont(font, "xp_font_set_size")) return;
  if (size <= 0) return reportToolkitError("xp_font_set_size", "font", ToolkitErrorCode::invalidParameter);
  font->size = size;
  font->mapped = false;
}

void xp_font_set_style(ToolkitFont* font, uint32_t style) {
  if (!checkFont(font, "xp_font_set_style")) return;
  font->style = style;
  font->mapped = false;
}

int32_t xp_font_get_size(const ToolkitFont* font) { return checkFont(font, "xp_font_get_size") ? font->size : 0; }

uint32_t xp_font_get_style(const ToolkitFont* font) { return checkFont(font, "xp_font_get_style") ? font->style : 0; }

void xp_font_map(ToolkitFont* font, ToolkitObject* object) {
  if (!checkFont(font, "xp_font_map")) return;
  Drawable* drawable = drawableFor(object, "xp_font_map", "font");
  if (drawable == nullptr) return;
  if (!fontsAvailable()) return reportToolkitError("xp_font_map", "font", ToolkitErrorCode::errorFromSystem);
  // The native font is replaced, never edited, so holders of the earlier one keep what they had.
  font->native = makeNativeFont(font->family, font->size, font->style, drawable->storedSurface().dotsPerInch());
  font->mappedFor = &drawable->storedSurface();
  font->mapped = true;
}

int32_t xp_font_get_families(char** names, int32_t capacity) {
  if (names == nullptr || capacity < 0) {
    reportToolkitError("xp_font_get_families", "font", ToolkitErrorCode::invalidParameter);
    return 0;
  }
  // Having no fonts to ask is not reported as an error here, unlike in xp_font_map.
  if (!fontsAvailable()) return 0;
  int32_t count = 0;
  for (const QString& family : QFontDatabase::families()) {
    if (count >= capacity) break;
    // fromQt gives a temporary string, so the caller needs a copy that lives on.
    names[count++] = strdup(fromQt(family).c_str());
  }
  return count;
}

}  // namespace korvel

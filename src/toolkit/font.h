// Toolkit fonts: a logical description (family, size in points, style) that is realised as a
// native font for the surface it is mapped for.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace korvel {

struct ToolkitObject;
class Surface;
struct NativeFont;  // toolkit/font_host.h

// Style bits.
inline constexpr uint32_t kFontBold = 0x01;
inline constexpr uint32_t kFontItalic = 0x02;
inline constexpr uint32_t kFontUnderline = 0x04;
inline constexpr uint32_t kFontStrikeout = 0x80;

inline constexpr size_t kFontFamilyLimit = 255;  // bytes of a family name
inline constexpr size_t kFaceNameLimit = 31;     // bytes of the native face name

struct ToolkitFont {
  std::string family;
  int32_t size = 0;  // points
  uint32_t style = 0;
  bool mapped = false;
  std::shared_ptr<const NativeFont> native;
  const Surface* mappedFor = nullptr;
};

ToolkitFont* xp_font_create();
void xp_font_destroy(ToolkitFont* font);
// The family "fixed", in any case, is stored as "Courier New".
void xp_font_set_family(ToolkitFont* font, const char* family);
// A size of 0 or less is error 0x20000007.
void xp_font_set_size(ToolkitFont* font, int32_t size);
void xp_font_set_style(ToolkitFont* font, uint32_t style);
int32_t xp_font_get_size(const ToolkitFont* font);
uint32_t xp_font_get_style(const ToolkitFont* font);
// Makes the native font for the object's surface.
void xp_font_map(ToolkitFont* font, ToolkitObject* object);

// The installed font families, each a fresh malloc'd copy for the caller to free, at most
// `capacity` of them; returns how many were stored.
int32_t xp_font_get_families(char** names, int32_t capacity);

// The native height of a font: −(size × pixels per inch / 72), rounded to the nearest as the
// system's multiply-divide does.
int32_t nativeFontHeight(int32_t size, int32_t dotsPerInch);

// The installed family that stands for a family name: the classic Windows families resolve to
// the metric-compatible Liberation fonts the setup installs; other names are used as they are.
std::string installedFamily(const std::string& family);

}  // namespace korvel

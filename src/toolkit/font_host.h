// The Qt side of fonts; included only by toolkit implementation files.
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QStaticText>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "toolkit/drawable.h"
#include "toolkit/text_ink.h"

namespace korvel {

struct NativeFont {
  QFont font;
  int32_t height = 0;  // the native height, negative: the character height without leading
  // What measuring found out, kept: measuring a text shapes it, which costs far more than
  // drawing it, and a program writes the same texts over and over.
  mutable std::optional<QFontMetrics> metrics;
  mutable std::unordered_map<std::string, int32_t> widths;
  mutable std::unordered_map<std::string, QStaticText> layouts;
  // The pixels each text covers (toolkit/text_ink.h), or none where the painter draws it itself.
  mutable std::unordered_map<std::string, std::optional<TextInk>> inks;
};

// The font's metrics, made once.
const QFontMetrics& metricsOf(const NativeFont& font);
// The width of the text (the bytes as given, and the same as a string) in the font.
int32_t textWidthIn(const NativeFont& font, const std::string& bytes, const QString& text);

// False while there is no QGuiApplication: without one there are no fonts to ask.
bool fontsAvailable();

std::shared_ptr<const NativeFont> makeNativeFont(const std::string& family, int32_t size, uint32_t style,
                                                 int32_t dotsPerInch);

// The drawable's selected font, or the toolkit's default (10-point "helvetica") when none is.
std::shared_ptr<const NativeFont> selectedFont(Drawable& drawable);

}  // namespace korvel

// The Qt side of fonts; included only by toolkit implementation files.
#pragma once

#include <QFont>
#include <memory>
#include <string>

#include "toolkit/drawable.h"

namespace korvel {

struct NativeFont {
  QFont font;
  int32_t height = 0;  // the native height, negative: the character height without leading
};

// False while there is no QGuiApplication: without one there are no fonts to ask.
bool fontsAvailable();

std::shared_ptr<const NativeFont> makeNativeFont(const std::string& family, int32_t size, uint32_t style,
                                                 int32_t dotsPerInch);

// The drawable's selected font, or the toolkit's default (10-point "helvetica") when none is.
std::shared_ptr<const NativeFont> selectedFont(Drawable& drawable);

}  // namespace korvel

// Between toolkit fonts and the Qt fonts that widgets and the font dialog use. Included only by
// toolkit implementation files.
#pragma once

#include <QFont>

#include "toolkit/font.h"

namespace korvel {

// The font in points, its family resolved to an installed one.
QFont qtFontOf(const ToolkitFont& font);

// Replaces the family, size (points) and style bits with the Qt font's; the font is no longer
// mapped.
void takeQtFont(ToolkitFont& font, const QFont& chosen);

}  // namespace korvel

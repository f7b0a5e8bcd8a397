// Making the native pen and brush from a DrawTools record. A new drawable's state already holds
// those of the default tools; realiseDrawTools() is for a drawable given other tools.
#pragma once

#include "toolkit/drawable.h"

namespace korvel {

Pen penFromTools(const DrawTools& tools);
Brush brushFromTools(const DrawTools& tools);
// The pen, brush, text and background colours and the drawing mode of the tools.
void realiseDrawTools(Drawable& drawable, const DrawTools& tools);

}  // namespace korvel

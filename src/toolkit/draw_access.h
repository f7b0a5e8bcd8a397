// What the drawing operations share: finding the object's drawable (or reporting it), and the
// part of its surface that drawing may touch.
#pragma once

#include <string_view>

#include "toolkit/drawable.h"
#include "toolkit/toolkit_errors.h"

namespace korvel {

struct ToolkitObject;

// The drawable of a drawable object; nullptr, with error 0x20000001 reported, for anything else.
Drawable* drawableFor(ToolkitObject* object, std::string_view operation, std::string_view family = "dwin");
void reportInvalidParameter(std::string_view operation, std::string_view family = "dwin");

// The whole surface as a rectangle.
Rect surfaceRect(Drawable& drawable);
// The surface's part inside the clip rectangle.
Rect clipArea(Drawable& drawable);
// A rectangle with its corners in order: the drawing operations accept either order.
Rect normalised(const Rect& rect);

}  // namespace korvel

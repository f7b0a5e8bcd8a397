/*
 * Holds the first steps that drawing operations have in common: turning an object into its
 * drawable, with an error when there is none, and finding the rectangle of the surface that may be
 * touched.
 */
#include "toolkit/draw_access.h"

#include <algorithm>

#include "toolkit/toolkit_object.h"

namespace korvel {

Drawable* drawableFor(ToolkitObject* object, std::string_view operation, std::string_view family) {
  Drawable* drawable = drawableOf(object);
  if (drawable == nullptr) reportToolkitError(operation, family, ToolkitErrorCode::illegalWindow);
  return drawable;
}

void reportInvalidParameter(std::string_view operation, std::string_view family) {
  reportToolkitError(operation, family, ToolkitErrorCode::invalidParameter);
}

Rect surfaceRect(Drawable& drawable) {
  const Surface& surface = drawable.storedSurface();
  return Rect{0, 0, surface.width(), surface.height()};
}

Rect clipArea(Drawable& drawable) {
  const Rect whole = surfaceRect(drawable);
  const auto& clip = drawable.drawState().clip;
  // The intersection keeps a clip reaching past the surface from leading pixel loops outside its
  // rows.
  return clip ? intersect(*clip, whole) : whole;
}

Rect normalised(const Rect& rect) {
  return Rect{std::min(rect.left, rect.right), std::min(rect.top, rect.bottom), std::max(rect.left, rect.right),
              std::max(rect.top, rect.bottom)};
}

}  // namespace korvel

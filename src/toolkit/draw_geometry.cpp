/*
 * Fills rectangles and tests whether the point packed in a word lies inside one. A null rectangle
 * is reported under the rect family, and the test then answers false.
 */
#include "toolkit/draw.h"
#include "toolkit/draw_access.h"

namespace korvel {

bool xp_rect_has_point(const Rect* rect, uint32_t point) {
  if (rect == nullptr) {
    reportInvalidParameter("xp_rect_has_point", "rect");
    return false;
  }
  const Point p = pointFromWord(point);
  return rect->contains(p.x, p.y);
}

void xp_rect_set(Rect* rect, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (rect == nullptr) {
    reportInvalidParameter("xp_rect_set", "rect");
    return;
  }
  *rect = Rect{left, top, right, bottom};
}

}  // namespace korvel

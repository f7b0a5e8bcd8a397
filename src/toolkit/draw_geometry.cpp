#include <algorithm>

#include "toolkit/draw.h"
#include "toolkit/draw_access.h"

namespace korvel {

Rect intersect(const Rect& a, const Rect& b) {
  Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  return r.isEmpty() ? Rect{} : r;
}

Rect unite(const Rect& a, const Rect& b) {
  if (a.isEmpty()) return b.isEmpty() ? Rect{} : b;
  if (b.isEmpty()) return a;
  return Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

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

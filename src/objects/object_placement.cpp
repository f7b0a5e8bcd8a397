/*
 * Resolves the edges a stored rectangle keeps as distances against the window's present client
 * size, and works out the area around a drawn graphic. graphicArea expects a rectangle that is
 * already placed. Sums run in 64 bits and come back through toolkitCoordinate.
 */
#include "objects/object_placement.h"

#include <algorithm>

#include "graphics/drawing.h"

namespace korvel {

namespace {

// Point shapes leave their rectangle empty: the points themselves say where they lie.
Rect pointsBox(const std::vector<ObjectPoint>& points) {
  // The list must not be empty, since front() needs a first point; graphicArea checks that before
  // calling.
  int64_t left = points.front().x, right = left, top = points.front().y, bottom = top;
  for (const ObjectPoint& p : points) {
    left = std::min<int64_t>(left, p.x);
    right = std::max<int64_t>(right, p.x);
    top = std::min<int64_t>(top, p.y);
    bottom = std::max<int64_t>(bottom, p.y);
  }
  // Right and bottom lie one past the outermost point: x values 10 and 20 give left 10 and right
  // 21.
  return Rect{toolkitCoordinate(left), toolkitCoordinate(top), toolkitCoordinate(right + 1),
              toolkitCoordinate(bottom + 1)};
}

bool isPointShape(const GraphicRecord& g) { return g.type == GraphicType::polygon || g.type == GraphicType::polyline; }

}  // namespace

Rect placedRect(const Rect& rect, int16_t relative, const WindowRecord& window) {
  Rect r = rect;
  // With a client width of 400, a stored right of 30 becomes 370.
  if (relative & kRightRelative) r.right = toolkitCoordinate(int64_t{window.clientWidth} - rect.right);
  if (relative & kBottomRelative) r.bottom = toolkitCoordinate(int64_t{window.clientHeight} - rect.bottom);
  return r;
}

Rect graphicArea(const GraphicRecord& g, const Rect& placedAt) {
  const Rect placed = isPointShape(g) && !g.points.empty() ? pointsBox(g.points) : placedAt;
  // A negative pen width counts as 0; a width of 3 grows each side by 8.
  const int64_t grow = std::max<int64_t>(g.pen.width, 0) + 5;
  // Lines keep the direction of their ends, so either edge may be the smaller one.
  return Rect{toolkitCoordinate(int64_t{std::min(placed.left, placed.right)} - grow),
              toolkitCoordinate(int64_t{std::min(placed.top, placed.bottom)} - grow),
              toolkitCoordinate(int64_t{std::max(placed.left, placed.right)} + grow),
              toolkitCoordinate(int64_t{std::max(placed.top, placed.bottom)} + grow)};
}

}  // namespace korvel

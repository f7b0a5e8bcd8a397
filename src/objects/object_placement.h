// Where a graphic object or control lies in its window at the moment: a right-relative or
// bottom-relative edge is kept as a distance from the window's right or bottom edge.
#pragma once

#include "graphics/window_table.h"
#include "objects/object_table.h"

namespace korvel {

Rect placedRect(const Rect& rect, int16_t relative, const WindowRecord& window);
inline Rect placedRect(const ObjectSlot& slot, const WindowRecord& window) {
  return placedRect(slot.rect, slot.relative, window);
}

// The pixels a graphic object placed at `placed` may have touched: that rectangle (for point
// shapes the box around their points) grown by the pen width and 5 more on every side.
Rect graphicArea(const GraphicRecord& graphic, const Rect& placed);

}  // namespace korvel

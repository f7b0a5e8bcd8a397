/*
 * Draws one graphic object on its window's toolkit window. The window's present tools are read and
 * kept, a copy with the object's own pen, brush, colours and mode laid over it is set, and the
 * shape is drawn by its type. The kept tools go back when the saver leaves scope, so the saver has
 * to be made before the new tools are set.
 */
#include "objects/graphic_drawing.h"

#include <vector>

#include "graphics/colour_table.h"
#include "graphics/image_draw.h"
#include "objects/object_placement.h"
#include "toolkit/draw.h"

namespace korvel {

namespace {

// Puts the window's tools back however the drawing ends.
class ToolsSaver {
 public:
  explicit ToolsSaver(ToolkitObject* window) : window_(window) { xp_dwin_get_draw_ctools(window_, &saved_); }
  ~ToolsSaver() { xp_dwin_set_draw_ctools(window_, &saved_); }
  ToolsSaver(const ToolsSaver&) = delete;
  ToolsSaver& operator=(const ToolsSaver&) = delete;
  const DrawTools& saved() const { return saved_; }

 private:
  ToolkitObject* window_;
  DrawTools saved_;
};

// Starts from the window's tools, so that a field not assigned here keeps the window's value. The
// foreground follows the pen's colour; the background has a number of its own.
DrawTools objectTools(const GraphicRecord& g, const DrawTools& from) {
  DrawTools tools = from;
  tools.penWidth = g.pen.width;
  tools.penPattern = g.pen.pattern;
  tools.penStyle = g.pen.style;
  tools.penColour = colourOfNumber(g.pen.colour);
  tools.brushPattern = g.brush.pattern;
  tools.brushColour = colourOfNumber(g.brush.colour);
  tools.drawingMode = g.drawMode;
  tools.foregroundColour = tools.penColour;
  tools.backgroundColour = colourOfNumber(g.backgroundColour);
  return tools;
}

// The toolkit takes points as two 16-bit words, y first.
ToolkitPoint toolkitPoint(int32_t x, int32_t y) {
  return ToolkitPoint{static_cast<int16_t>(y), static_cast<int16_t>(x)};
}

// The points are used as recorded, without the placed rectangle that the other shapes are drawn
// in.
void drawPoints(ToolkitObject* target, const GraphicRecord& g) {
  if (g.points.empty()) return;
  std::vector<ToolkitPoint> points;
  points.reserve(g.points.size());
  for (const ObjectPoint& p : g.points) points.push_back(toolkitPoint(p.x, p.y));
  const auto count = static_cast<int32_t>(points.size());
  if (g.type == GraphicType::polygon) {
    xp_dwin_draw_polygon(target, points.data(), count);
  } else {
    xp_dwin_draw_polyline(target, points.data(), count);
  }
}

void drawShape(WindowRecord& window, const GraphicRecord& g, const Rect& r) {
  ToolkitObject* target = window.toolkitWindow;
  switch (g.type) {
    case GraphicType::oval: xp_dwin_draw_oval(target, &r); return;
    case GraphicType::line:
      // Runs from left, bottom to right, top. The edges of a line are not put in order when they
      // are set, so this gives its direction and decides which end is the start for the arrows
      // below.
      xp_dwin_draw_set_pos(target, pointWord(r.left, r.bottom));
      xp_dwin_draw_line(target, pointWord(r.right, r.top));
      return;
    case GraphicType::rectangle: xp_dwin_draw_rect(target, &r); return;
    case GraphicType::arc:
      // The rectangle is the placed one, but the start and stop points go in as recorded.
      xp_dwin_draw_arc(target, &r, toolkitPoint(g.startX, g.startY), toolkitPoint(g.stopX, g.stopY));
      return;
    case GraphicType::pie:
      xp_dwin_draw_pie(target, &r, toolkitPoint(g.startX, g.startY), toolkitPoint(g.stopX, g.stopY));
      return;
    case GraphicType::arrowLine:
      xp_dwin_draw_set_pos(target, pointWord(r.left, r.bottom));
      xp_dwin_draw_aline(target, pointWord(r.right, r.top), g.startArrow ? 1 : 0, g.endArrow ? 1 : 0);
      return;
    case GraphicType::roundedRectangle: xp_dwin_draw_roundrect(target, &r, g.ovalWidth, g.ovalHeight); return;
    case GraphicType::polygon:
    case GraphicType::polyline: drawPoints(target, g); return;
    case GraphicType::image:
      // An image object without a picture yet draws nothing.
      if (g.image) drawImage(window, *g.image, g.forcePalette != 0, r.left, r.top, r.right, r.bottom);
      return;
    case GraphicType::none: return;
  }
}

}  // namespace

void drawGraphicObject(WindowRecord& window, const ObjectSlot& slot) {
  // Without a toolkit window or a graphic record there is nothing to draw, and no tools are
  // touched.
  if (window.toolkitWindow == nullptr || !slot.graphic) return;
  const GraphicRecord& g = *slot.graphic;
  ToolsSaver saver(window.toolkitWindow);
  const DrawTools tools = objectTools(g, saver.saved());
  xp_dwin_set_draw_ctools(window.toolkitWindow, &tools);
  drawShape(window, g, placedRect(slot, window));
}

}  // namespace korvel

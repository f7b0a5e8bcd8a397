// What the drawing operations draw on: every drawable toolkit object (window, pixmap, print page)
// is a Drawable with its own surface and its own set of drawing tools.
#pragma once

#include <string>

#include "toolkit/draw_state.h"
#include "toolkit/surface.h"

namespace korvel {

// A line of text as it was drawn on a surface: the start of its baseline, its single-byte text,
// its font and the clip it was drawn in.
struct DrawnText {
  int32_t x = 0, baseline = 0;
  std::string text;  // the program's bytes, in its code page
  std::shared_ptr<const NativeFont> font;
  Rect clip;
};

class Drawable {
 public:
  virtual ~Drawable() = default;
  virtual Surface& surface() = 0;
  virtual DrawTools& tools() = 0;
  // Drawing changed `area` of the surface: a window schedules a repaint of it.
  virtual void changed(const Rect& area) = 0;

  // Marks `area` for repainting without erasing it. Only windows and the screen take part in
  // repainting; everything else answers false and the caller reports an illegal window.
  virtual bool invalidate(const Rect& area) {
    (void)area;
    return false;
  }
  // Text was drawn on the surface. A print page keeps it, so that its document holds the text as
  // text too, which can be searched and copied; other drawables need only the pixels.
  virtual void textDrawn(const DrawnText& text) { (void)text; }
  // Selecting a font gives a window a caret as tall as the font; other drawables have none.
  virtual void createCaret(int width, int height) {
    (void)width;
    (void)height;
  }

  // The realised pen and brush, the selected font, clip and pen position; kept here so that every
  // drawable has them without implementing anything.
  DrawState& drawState() { return drawState_; }

 private:
  DrawState drawState_;
};

}  // namespace korvel

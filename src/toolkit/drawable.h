// What the drawing operations draw on: every drawable toolkit object (window, pixmap, print page)
// is a Drawable with its own surface and its own set of drawing tools.
#pragma once

#include "toolkit/surface.h"

namespace korvel {

// Half-open: it covers left <= x < right and top <= y < bottom.
struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  int width() const { return right - left; }
  int height() const { return bottom - top; }
  bool isEmpty() const { return right <= left || bottom <= top; }
};

struct DrawTools;  // toolkit/draw_tools.h

class Drawable {
 public:
  virtual ~Drawable() = default;
  virtual Surface& surface() = 0;
  virtual DrawTools& tools() = 0;
  // Drawing changed `area` of the surface: a window schedules a repaint of it.
  virtual void changed(const Rect& area) = 0;
};

}  // namespace korvel

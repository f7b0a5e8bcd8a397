#include "graphics/flood_fill.h"

#include <vector>

#include "graphics/clip_saver.h"
#include "graphics/colours.h"
#include "graphics/output_window.h"
#include "graphics/pixel_read.h"
#include "platform/debug_log.h"
#include "toolkit/draw.h"
#include "toolkit/draw_access.h"
#include "toolkit/toolkit_object.h"
#include "vm/dispatch.h"

namespace korvel {

namespace {

// A scanline fill: each popped seed grows into the run of seed-coloured pixels around it, which
// is painted at once; the runs above and below it are pushed as new seeds. Painting before
// pushing means no pixel is visited twice, and the stack never holds more seeds than pixels.
class ScanlineFill {
 public:
  ScanlineFill(Surface& surface, const Rect& bounds, Colour target, Colour colour)
      : surface_(surface), bounds_(bounds), target_(target), colour_(colour) {}

  Rect run(Point seed) {
    seeds_.push_back(seed);
    while (!seeds_.empty()) {
      const Point p = seeds_.back();
      seeds_.pop_back();
      if (matches(p.x, p.y)) paintRunFrom(p);
    }
    return painted_;
  }

 private:
  bool matches(int x, int y) const { return bounds_.contains(x, y) && (surface_.pixel(x, y) & 0x00FFFFFF) == target_; }

  void paintRunFrom(Point p) {
    int left = p.x;
    int right = p.x + 1;
    while (matches(left - 1, p.y)) --left;
    while (matches(right, p.y)) ++right;
    for (int x = left; x < right; ++x) surface_.setPixel(x, p.y, colour_);
    painted_ = unite(painted_, Rect{left, p.y, right, p.y + 1});
    pushRuns(left, right, p.y - 1);
    pushRuns(left, right, p.y + 1);
  }

  // One seed for each run of matching pixels in row y between left and right.
  void pushRuns(int left, int right, int y) {
    bool inRun = false;
    for (int x = left; x < right; ++x) {
      const bool match = matches(x, y);
      if (match && !inRun) seeds_.push_back(Point{x, y});
      inRun = match;
    }
  }

  Surface& surface_;
  Rect bounds_;
  Colour target_;
  Colour colour_;
  Rect painted_;
  std::vector<Point> seeds_;
};

}  // namespace

Rect floodFillSurface(Surface& surface, const Rect& bounds, Point seed, Colour colour) {
  const Colour fill = colour & 0x00FFFFFF;
  const Rect area = intersect(bounds, Rect{0, 0, surface.width(), surface.height()});
  if (!area.contains(seed.x, seed.y)) return Rect{};
  const Colour target = surface.pixel(seed.x, seed.y) & 0x00FFFFFF;
  // Painting the seed's own colour changes nothing, and the scan would never see a pixel done.
  if (target == fill) return Rect{};
  return ScanlineFill(surface, area, target, fill).run(seed);
}

void floodFillCurrentWindow(int32_t x, int32_t y, const Rect& bounds, int32_t colourNumber) {
  const Colour colour = checkedColour(colourNumber);
  showDefaultWindowStep();
  WindowRecord& record = currentWindowRecord();
  if (record.toolkitWindow == nullptr) return;
  ToolkitObject* target = drawingSurfaceOf(record);
  {
    const ClipSaver saver(record);
    drawOnWindowAndPixmap(record, [&](ToolkitObject* object) { xp_dwin_set_clip(object, &bounds); });
    // The surfaces are RGB, so the seed needs no palette-relative flag, and a brush of any
    // colour can always be made: of the device's failures only the unreadable seed is left.
    if (!readPixel(target, x, y)) {
      DebugLog("color from GetPixel invalid");
    } else if (Drawable* drawable = drawableOf(target)) {
      const Rect painted = floodFillSurface(drawable->surface(), clipArea(*drawable), Point{x, y}, colour);
      if (!painted.isEmpty()) drawable->changed(painted);
    }
    if (record.backingPixmap != nullptr) xp_dwin_invalidate_rect(record.toolkitWindow, &bounds);
  }
  ProcessMessages(true);
}

}  // namespace korvel

#include "graphics/flood_fill.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "graphics/clip_saver.h"
#include "graphics/colours.h"
#include "graphics/output_window.h"
#include "graphics/pixel_read.h"
#include "platform/debug_log.h"
#include "toolkit/draw.h"
#include "toolkit/draw_access.h"
#include "toolkit/pixel_fill.h"
#include "toolkit/toolkit_object.h"
#include "vm/dispatch.h"

namespace korvel {

namespace {

// A scanline fill: each popped seed grows into the run of seed-coloured pixels around it, which
// is painted at once; the runs above and below it are pushed as new seeds. Painting before
// pushing means no pixel is visited twice, and the stack never holds more seeds than pixels. The
// pixels are read and painted through the surface's rows, as words 0xFFRRGGBB.
class ScanlineFill {
 public:
  ScanlineFill(Surface& surface, const Rect& bounds, Colour target, Colour colour)
      : bits_(surface.bits()),
        stride_(surface.stride()),
        bounds_(bounds),
        target_(target),
        word_(0xFF000000 | colour) {}

  Rect run(Point seed) {
    seeds_.push_back(seed);
    while (!seeds_.empty()) {
      const Point p = seeds_.back();
      seeds_.pop_back();
      if (matches(row(p.y)[p.x])) paintRunFrom(p);
    }
    return painted_;
  }

 private:
  uint32_t* row(int y) const { return bits_ + static_cast<ptrdiff_t>(y) * stride_; }
  bool matches(uint32_t word) const { return (word & 0x00FFFFFF) == target_; }

  void paintRunFrom(Point p) {
    uint32_t* line = row(p.y);
    int left = p.x;
    int right = p.x + 1;
    while (left > bounds_.left && matches(line[left - 1])) --left;
    while (right < bounds_.right && matches(line[right])) ++right;
    fillPixels(line + left, static_cast<size_t>(right - left), word_);
    painted_ = unite(painted_, Rect{left, p.y, right, p.y + 1});
    if (p.y > bounds_.top) pushRuns(left, right, p.y - 1);
    if (p.y + 1 < bounds_.bottom) pushRuns(left, right, p.y + 1);
  }

  // One seed for each run of matching pixels in row y between left and right.
  void pushRuns(int left, int right, int y) {
    const uint32_t* line = row(y);
    bool inRun = false;
    for (int x = left; x < right; ++x) {
      const bool match = matches(line[x]);
      if (match && !inRun) seeds_.push_back(Point{x, y});
      inRun = match;
    }
  }

  uint32_t* bits_;
  ptrdiff_t stride_;
  Rect bounds_;
  Colour target_;
  uint32_t word_;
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

#include "objects/window_geometry.h"

#include <algorithm>
#include <cmath>

#include "objects/object_errors.h"
#include "toolkit/application.h"
#include "toolkit/scroll_bars.h"
#include "toolkit/window_operations.h"
#include "values/number.h"

namespace korvel {

namespace {

// One past an included edge, without passing the 32-bit range.
int32_t oneFurther(int32_t v) { return v == INT32_MAX ? v : v + 1; }

struct Frame {
  int32_t width = 0, height = 0;
};

// The frame a window of this kind has: plain windows and document windows that cannot be
// resized have the dialog frame, child windows none, the others the sizing frame.
Frame frameOf(const WindowRecord& record) {
  const bool dialogFrame =
      record.kind == kPlainWindowKind || (record.kind == kDocumentWindowKind && (record.flags & kWindowResizable) == 0);
  if (record.kind == kChildWindowKind) return {};
  if (dialogFrame) return {appMetric(AppAttribute::dialogFrameWidth), appMetric(AppAttribute::dialogFrameHeight)};
  return {appMetric(AppAttribute::sizingFrameWidth), appMetric(AppAttribute::sizingFrameHeight)};
}

bool horizontalBarHasRange(const WindowRecord& record) {
  const ScrollSettings& s = record.horizontalScroll;
  return (record.flags & kWindowHorizontalScrollBar) != 0 && s.start < s.end;
}

// The rectangle from the window system: the frame and the client size decide it.
void readRectangleFromToolkit(WindowRecord& record) {
  const Rect outer = xp_vobj_get_outer_rect(record.toolkitWindow);
  const Rect client = xp_vobj_get_client_rect(record.toolkitWindow);
  const Frame frame = frameOf(record);
  Rect& r = record.clientOnScreen;
  r.left = outer.left + frame.width;
  r.bottom = outer.bottom - frame.height;
  r.right = r.left + client.width() - 1;
  r.bottom -= horizontalBarHasRange(record) ? appMetric(AppAttribute::horizontalScrollBarHeight) : 1;
  r.top = r.bottom - client.height() + 1;
}

}  // namespace

int32_t pixelOf(double v) {
  if (!std::isfinite(v)) return 0;
  NumericValue n;
  setReal(&n, std::clamp(v, -2147483648.0, 2147483647.0));
  return integerValue(n);
}

// As the window system limits a window to about the screen's size, a window is never given more
// than that: a surface of its size is allocated, and a hostile size must not exhaust memory.
Rect toolkitRectangle(const Rect& r) {
  auto edge = [](int32_t v) { return std::clamp(v, -32768, 32767); };
  Rect t{edge(r.left), edge(r.top), edge(r.right), edge(r.bottom)};
  t.right = std::min(t.right, t.left + std::max(appMetric(AppAttribute::screenWidth), 1));
  t.bottom = std::min(t.bottom, t.top + std::max(appMetric(AppAttribute::screenHeight), 1));
  return t;
}

void setWindowRectangle(WindowRecord& record, int32_t left, int32_t right, int32_t bottom, int32_t top) {
  Rect r{left, top, oneFurther(right), oneFurther(bottom)};
  if (r.left == r.right || r.top == r.bottom) RaiseError(err::kObjectEmptyRectangle);
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
  record.clientOnScreen = r;
  if (record.toolkitWindow != nullptr && record.kind != kPrintWindowKind)
    xp_vobj_move(record.toolkitWindow, toolkitRectangle(r));
}

Rect windowRectangle(WindowRecord& record) {
  const bool onScreen =
      record.toolkitWindow != nullptr && record.kind != kPrintWindowKind && record.shown == ShownState::kShown;
  if (onScreen) readRectangleFromToolkit(record);
  return record.clientOnScreen;
}

void setOutputArea(WindowRecord& record, double left, double right, double bottom, double top) {
  const bool sized = record.toolkitWindow != nullptr;
  const double width = sized ? record.clientWidth : record.clientOnScreen.width();
  const double height = sized ? record.clientHeight : record.clientOnScreen.height();
  Rect& a = record.outputArea;
  a.left = pixelOf(left * (width - 1));
  a.right = pixelOf(right * (width - 1));
  a.bottom = pixelOf(height - bottom * (height - 1));
  a.top = pixelOf(height - top * (height - 1));
}

}  // namespace korvel

#include "objects/window_scroll_settings.h"

#include <algorithm>

#include "toolkit/scroll_bars.h"

namespace korvel {

namespace {

int32_t barOf(const ScrollSettings& settings) {
  return settings.orientation == kHorizontalOrientation ? kWindowHorizontalBar : kWindowVerticalBar;
}

}  // namespace

void setScrollSetting(ScrollSettings& s, ScrollSetting which, int32_t value) {
  switch (which) {
    case ScrollSetting::single: s.single = value; return;
    case ScrollSetting::page: s.page = value; return;
    case ScrollSetting::position: s.position = std::max(value, 0); return;
    case ScrollSetting::start:
      s.start = std::max(value, 0);
      s.end = std::max(s.end, s.start);
      return;
    case ScrollSetting::end:
      s.end = std::max(value, 0);
      s.start = std::min(s.start, s.end);
      return;
    case ScrollSetting::proportion: s.proportion = value < 2 ? 1 : value; return;
    case ScrollSetting::textEdit: s.textEdit = value; return;
  }
}

int32_t scrollSetting(const ScrollSettings& s, ScrollSetting which) {
  switch (which) {
    case ScrollSetting::single: return s.single;
    case ScrollSetting::page: return s.page;
    case ScrollSetting::position: return s.position;
    case ScrollSetting::start: return s.start;
    case ScrollSetting::end: return s.end;
    case ScrollSetting::proportion: return s.proportion;
    case ScrollSetting::textEdit: return s.textEdit;
  }
  return 0;
}

bool hasVerticalBar(const WindowRecord& record) { return (record.flags & kWindowVerticalScrollBar) != 0; }
bool hasHorizontalBar(const WindowRecord& record) { return (record.flags & kWindowHorizontalScrollBar) != 0; }

bool barShown(const WindowRecord& record, const ScrollSettings& settings) {
  if (record.toolkitWindow == nullptr || record.kind == kPrintWindowKind) return false;
  return settings.orientation == kHorizontalOrientation ? hasHorizontalBar(record) : hasVerticalBar(record);
}

// A range that holds a whole page gets the page as its thumb and a position that keeps the
// thumb inside; a shorter one shows its start.
void applyScrollSettings(WindowRecord& record, ScrollSettings& s) {
  if (!barShown(record, s)) return;
  ToolkitObject* window = record.toolkitWindow;
  const int32_t bar = barOf(s);
  const int64_t span = int64_t{s.end} - s.start;
  if (s.start < s.end && span >= s.proportion) {
    const int32_t last = s.end - s.proportion;
    s.position = std::min(s.position, last);
    if (s.proportion == 0 && span > 1) s.proportion = 1;
    xp_sbar_set_range(window, bar, s.start, s.end);
    xp_sbar_set_proportion(window, bar, s.proportion);
    xp_sbar_set_pos(window, bar, std::clamp(s.position, s.start, last));
    return;
  }
  xp_sbar_set_range(window, bar, s.start, s.end);
  xp_sbar_set_pos(window, bar, s.start);
}

int32_t liveScrollPosition(WindowRecord& record, const ScrollSettings& settings) {
  if (!barShown(record, settings)) return settings.position;
  return xp_sbar_get_pos(record.toolkitWindow, barOf(settings));
}

}  // namespace korvel

/*
 * Ties stored scroll settings to a window's own bars, reaching the toolkit only when barShown
 * finds the bar there and otherwise leaving or returning the stored values.
 */
#include "objects/window_scroll_settings.h"

#include "toolkit/scroll_bars.h"

namespace korvel {

namespace {

int32_t barOf(const ScrollSettings& settings) {
  // Any orientation but kHorizontalOrientation counts as vertical, here as in barShown, so both
  // always mean the same bar.
  return settings.orientation == kHorizontalOrientation ? kWindowHorizontalBar : kWindowVerticalBar;
}

}  // namespace

bool hasVerticalBar(const WindowRecord& record) { return (record.flags & kWindowVerticalScrollBar) != 0; }
bool hasHorizontalBar(const WindowRecord& record) { return (record.flags & kWindowHorizontalScrollBar) != 0; }

bool barShown(const WindowRecord& record, const ScrollSettings& settings) {
  if (record.toolkitWindow == nullptr || record.kind == kPrintWindowKind) return false;
  return settings.orientation == kHorizontalOrientation ? hasHorizontalBar(record) : hasVerticalBar(record);
}

void applyScrollSettings(WindowRecord& record, ScrollSettings& s) {
  // The three-argument overload does the work on the toolkit's bar.
  if (barShown(record, s)) applyScrollSettings(s, record.toolkitWindow, barOf(s));
}

int32_t liveScrollPosition(WindowRecord& record, const ScrollSettings& settings) {
  if (!barShown(record, settings)) return settings.position;
  return xp_sbar_get_pos(record.toolkitWindow, barOf(settings));
}

}  // namespace korvel

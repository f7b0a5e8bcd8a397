#include "objects/scroll_settings.h"

#include <algorithm>

#include "toolkit/scroll_bars.h"

namespace korvel {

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

// The range ends are never negative, so their difference fits in 32 bits.
void applyScrollSettings(ScrollSettings& s, ToolkitObject* object, int32_t bar) {
  const int32_t span = s.end - s.start;
  xp_sbar_set_range(object, bar, s.start, s.end);
  if (span <= 0 || span < s.proportion) {
    xp_sbar_set_pos(object, bar, s.start);
    return;
  }
  // Only a position past the last thumb place is stored lowered; one before the start is shown
  // at the start and kept.
  s.position = std::min(s.position, s.end - s.proportion);
  if (s.proportion == 0 && span > 1) s.proportion = 1;
  xp_sbar_set_proportion(object, bar, s.proportion);
  xp_sbar_set_pos(object, bar, std::max(s.position, s.start));
}

}  // namespace korvel

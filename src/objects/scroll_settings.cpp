#include "objects/scroll_settings.h"

#include <algorithm>

#include "toolkit/scroll_bars.h"

namespace korvel {

void setScrollSetting(ScrollSettings& s, ScrollSetting which, int32_t value) {
  switch (which) {
    case ScrollSetting::singleIncrement: s.singleIncrement = value; return;
    case ScrollSetting::pageIncrement: s.pageIncrement = value; return;
    case ScrollSetting::position: s.position = std::max(value, 0); return;
    case ScrollSetting::startRange:
      s.startRange = std::max(value, 0);
      s.endRange = std::max(s.endRange, s.startRange);
      return;
    case ScrollSetting::endRange:
      s.endRange = std::max(value, 0);
      s.startRange = std::min(s.startRange, s.endRange);
      return;
    case ScrollSetting::proportion: s.proportion = value < 2 ? 1 : value; return;
    case ScrollSetting::textEdit: s.textEdit = value; return;
  }
}

int32_t scrollSetting(const ScrollSettings& s, ScrollSetting which) {
  switch (which) {
    case ScrollSetting::singleIncrement: return s.singleIncrement;
    case ScrollSetting::pageIncrement: return s.pageIncrement;
    case ScrollSetting::position: return s.position;
    case ScrollSetting::startRange: return s.startRange;
    case ScrollSetting::endRange: return s.endRange;
    case ScrollSetting::proportion: return s.proportion;
    case ScrollSetting::textEdit: return s.textEdit;
  }
  return 0;
}

// The range ends are never negative, so their difference fits in 32 bits.
void applyScrollSettings(ScrollSettings& s, ToolkitObject* object, int32_t bar) {
  const int32_t span = s.endRange - s.startRange;
  xp_sbar_set_range(object, bar, s.startRange, s.endRange);
  if (span <= 0 || span < s.proportion) {
    xp_sbar_set_pos(object, bar, s.startRange);
    return;
  }
  // Only a position past the last thumb place is stored lowered; one before the start is shown
  // at the start and kept.
  s.position = std::min(s.position, s.endRange - s.proportion);
  if (s.proportion == 0 && span > 1) s.proportion = 1;
  xp_sbar_set_proportion(object, bar, s.proportion);
  xp_sbar_set_pos(object, bar, std::max(s.position, s.startRange));
}

}  // namespace korvel

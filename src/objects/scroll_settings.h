// The seven settings of a scroll bar as the program sees them (the ScrollSettings of the window
// table, which windows keep for their own bars and scroll-bar controls for theirs), the rules
// every SET of one follows, and the way they reach the toolkit's bar.
#pragma once

#include <cstdint>

#include "graphics/window_table.h"

namespace korvel {

struct ToolkitObject;

// Which setting a SET names, in the program's order.
enum class ScrollSetting : int32_t { single, page, position, start, end, proportion, textEdit };

// Stores `value` as the setting: positions and range ends below 0 become 0, the two ends of the
// range push each other along rather than cross, a proportion below 2 becomes 1.
void setScrollSetting(ScrollSettings& settings, ScrollSetting which, int32_t value);
int32_t scrollSetting(const ScrollSettings& settings, ScrollSetting which);

// Gives the toolkit's bar `bar` of `object` the range, the proportion and the position. When the
// range has room for the thumb the position is first kept inside it (a position past the last
// thumb place is lowered in the settings too); otherwise the thumb sits at the start.
void applyScrollSettings(ScrollSettings& settings, ToolkitObject* object, int32_t bar);

}  // namespace korvel

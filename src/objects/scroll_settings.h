// The seven settings of a scroll bar as the program sees them, with the rules every SET of one
// follows and the way they reach the toolkit's bar.
#pragma once

#include <cstdint>

namespace korvel {

struct ToolkitObject;

struct ScrollSettings {
  int32_t singleIncrement = 1;
  int32_t pageIncrement = 10;
  int32_t position = 0;
  int32_t startRange = 0;
  int32_t endRange = 100;
  int32_t proportion = 1;
  int32_t textEdit = -1;  // the linked text edit
};

// Which setting a SET names, in the program's order.
enum class ScrollSetting { singleIncrement, pageIncrement, position, startRange, endRange, proportion, textEdit };

// Stores `value` as the setting: positions and range ends below 0 become 0, the two ends of the
// range push each other along rather than cross, a proportion below 2 becomes 1.
void setScrollSetting(ScrollSettings& settings, ScrollSetting which, int32_t value);
int32_t scrollSetting(const ScrollSettings& settings, ScrollSetting which);

// Gives the toolkit's bar `bar` of `object` the range, the proportion and the position. When the
// range has room for the thumb the position is first kept inside it; otherwise the thumb sits at
// the start.
void applyScrollSettings(ScrollSettings& settings, ToolkitObject* object, int32_t bar);

}  // namespace korvel

// The settings of a window's own scroll bars: the rules a SET of one of them follows, and how the
// stored settings reach the toolkit's bar.
#pragma once

#include <cstdint>

#include "graphics/window_table.h"

namespace korvel {

// The seven settings by their place: single, page, position, start range, end range,
// proportion, linked text edit.
enum class ScrollSetting : int32_t { single, page, position, start, end, proportion, textEdit };

// Stores `value` with the rules every SET follows: position and the range ends are at least 0,
// the range ends keep start <= end by moving the other end, a proportion below 2 is 1.
void setScrollSetting(ScrollSettings& settings, ScrollSetting which, int32_t value);
int32_t scrollSetting(const ScrollSettings& settings, ScrollSetting which);

// The window has that bar (window flags) and a toolkit window that shows it.
bool hasVerticalBar(const WindowRecord& record);
bool hasHorizontalBar(const WindowRecord& record);
bool barShown(const WindowRecord& record, const ScrollSettings& settings);

// Gives the toolkit's bar the range, proportion and position; a position past the end less the
// proportion is lowered in the settings too.
void applyScrollSettings(WindowRecord& record, ScrollSettings& settings);

// The position the toolkit's bar shows now, else the stored one.
int32_t liveScrollPosition(WindowRecord& record, const ScrollSettings& settings);

}  // namespace korvel

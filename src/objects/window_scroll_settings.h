// The settings of a window's own scroll bars: whether the window shows the bar, and how the
// stored settings reach it.
#pragma once

#include <cstdint>

#include "graphics/window_table.h"
#include "objects/scroll_settings.h"

namespace korvel {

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

// The clock and the calendar: time of day (61), date digits (62) and the pause (248).
#pragma once

#include <cstdint>
#include <string>

#include "values/number.h"

namespace korvel {

// Seconds since midnight with millisecond resolution, as time of day stores it.
NumericValue timeOfDayValue(int hours, int minutes, int seconds, int milliseconds);

// The date as the 8 digits YYYYMMDD; month 1 to 12.
std::string dateDigits(int year, int month, int day);

// The pause's length: seconds × 1000 with the run-time's arithmetic, rounded to an integer.
// Raises 1002 when the product overflows.
int32_t pauseMilliseconds(const NumericValue& seconds);

void registerClockBuiltins();

// The pause waits while the windows stay live, which is the window layer's wait (installed by the
// runtime: graphics' responsiveWait); without it the pause returns at once.
using PauseHandler = void (*)(int32_t milliseconds);
void setPauseHandler(PauseHandler handler);

}  // namespace korvel

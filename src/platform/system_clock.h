// Setting the computer's clock. The call that changes the clock is reached through a replaceable
// function so that tests can check what would be set without changing the machine's time.
#pragma once

#include <ctime>

namespace korvel {

// Sets the real-time clock; 0 on success, else the errno value.
using SystemClockSetter = int (*)(const timespec& time);

// Installs a setter and returns the one it replaces.
SystemClockSetter replaceSystemClockSetter(SystemClockSetter setter);

// A local calendar time, all fields as written (month 1-12).
struct LocalTimeFields {
  int year, month, day, hour, minute, second;
};

// The local time now.
LocalTimeFields currentLocalTime();

// Sets the clock to the local time t with milliseconds 0; 0 on success, else an errno value:
// EINVAL for a field out of its range (a day that the month lacks, an hour of 24 ...), which the
// calendar conversion would otherwise carry silently into the next month or day.
int setLocalTime(const LocalTimeFields& t);

}  // namespace korvel

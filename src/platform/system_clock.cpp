/*
 * Converts between local calendar fields and system time: fields to be set are range-checked,
 * turned into epoch seconds by mktime and passed to the installed setter, whose result the caller
 * gets.
 */
#include "platform/system_clock.h"

#include <cerrno>

namespace korvel {

namespace {

int setRealtimeClock(const timespec& time) { return clock_settime(CLOCK_REALTIME, &time) == 0 ? 0 : errno; }

SystemClockSetter clockSetter = setRealtimeClock;

bool isLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

// The range of the calendar the system's clock accepts.
bool isValid(const LocalTimeFields& t) {
  if (t.year < 1601 || t.year > 30827 || t.month < 1 || t.month > 12) return false;
  // The month has to be checked first, because daysInMonth uses it as an index.
  if (t.day < 1 || t.day > daysInMonth(t.year, t.month)) return false;
  return t.hour >= 0 && t.hour <= 23 && t.minute >= 0 && t.minute <= 59 && t.second >= 0 && t.second <= 59;
}

}  // namespace

SystemClockSetter replaceSystemClockSetter(SystemClockSetter setter) {
  SystemClockSetter old = clockSetter;
  clockSetter = setter;
  return old;
}

LocalTimeFields currentLocalTime() {
  time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

int setLocalTime(const LocalTimeFields& t) {
  if (!isValid(t)) return EINVAL;
  tm local{};
  local.tm_year = t.year - 1900;
  local.tm_mon = t.month - 1;
  local.tm_mday = t.day;
  local.tm_hour = t.hour;
  local.tm_min = t.minute;
  local.tm_sec = t.second;
  // Lets mktime work out whether daylight saving applies; the zero from tm{} would claim standard
  // time.
  local.tm_isdst = -1;
  // A result of -1 is also the valid time one second before the epoch, so errno, cleared here,
  // tells a failure apart.
  errno = 0;
  time_t when = mktime(&local);
  if (when == static_cast<time_t>(-1) && errno != 0) return errno;
  return clockSetter(timespec{when, 0});
}

}  // namespace korvel

#include "builtins/clock.h"

#include <time.h>

#include <cstdio>

#include "base/errors.h"
#include "vm/builtin_table.h"
#include "vm/operands.h"

namespace korvel {

namespace {

timespec now(clockid_t clock) {
  timespec t;
  clock_gettime(clock, &t);
  return t;
}

tm localTime(time_t seconds) {
  tm local{};
  localtime_r(&seconds, &local);
  return local;
}

void timeOfDay() {
  timespec t = now(CLOCK_REALTIME);
  tm local = localTime(t.tv_sec);
  *NumericOperand() = timeOfDayValue(local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(t.tv_nsec / 1000000));
}

void dateDigitsBuiltin() {
  tm local = localTime(time(nullptr));
  std::string digits = dateDigits(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  StringFromBytes(StringOperand(), digits.data(), static_cast<uint32_t>(digits.size()));
}

PauseHandler pauseHandler = nullptr;

void pauseBuiltin() {
  const int32_t milliseconds = pauseMilliseconds(*NumericOperand());
  if (pauseHandler) pauseHandler(milliseconds);
}

constexpr BuiltinEntry kClockBuiltins[] = {
    {61, "time of day", timeOfDay, "out N", "the seconds since local midnight, to the millisecond"},
    {62, "date digits", dateDigitsBuiltin, "out S", "the local date as the 8 digits YYYYMMDD", "1106"},
    {248, "pause", pauseBuiltin, "N seconds", "waits that long (to the millisecond) while windows stay live"},
};

}  // namespace

void setPauseHandler(PauseHandler handler) { pauseHandler = handler; }

NumericValue timeOfDayValue(int hours, int minutes, int seconds, int milliseconds) {
  // Summed in whole milliseconds and divided once, so rounding happens a single time: 1:02:03.004
  // is 3723004, stored as 3723.004.
  int64_t total = int64_t{hours} * 3600000 + minutes * 60000 + seconds * 1000 + milliseconds;
  NumericValue v{};
  setReal(&v, static_cast<double>(total) / 1000);
  return v;
}

std::string dateDigits(int year, int month, int day) {
  char text[32];
  // Month and day are padded to two digits: 2024, 3, 5 gives 20240305.
  std::snprintf(text, sizeof text, "%d%.2d%.2d", year, month, day);
  return text;
}

// 0.25 seconds gives 250. The result is rounded, not cut off.
int32_t pauseMilliseconds(const NumericValue& seconds) {
  NumericValue thousand;
  SetInteger(&thousand, 1000);
  NumericValue product;
  NumMul(&seconds, &thousand, &product);
  NumericValue rounded;
  RoundToInteger(&product, &rounded);
  return integerValue(rounded);
}

void registerClockBuiltins() { registerBuiltins(kClockBuiltins, BuiltinGroup::library); }

}  // namespace korvel

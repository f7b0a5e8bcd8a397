#include "builtins/clock.h"

#include <time.h>

#include <algorithm>
#include <cstdio>

#include "vm/native_wait.h"
#include "vm/builtin_table.h"
#include "vm/dispatch.h"
#include "vm/errors.h"
#include "vm/operands.h"

namespace korvel {

namespace {

// How long the pause blocks between two message steps at most: 10 ms.
constexpr int64_t kPauseStepNanoseconds = 10000000;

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

// In nanoseconds: a deadline in whole milliseconds would end a wait up to one early.
int64_t monotonicNanoseconds() {
  timespec t = now(CLOCK_MONOTONIC);
  return int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}

void sleepNanoseconds(int64_t nanoseconds) {
  timespec t{static_cast<time_t>(nanoseconds / 1000000000), static_cast<long>(nanoseconds % 1000000000)};
  nanosleep(&t, nullptr);
}

// Waits `milliseconds` while the window system keeps processing messages.
void responsiveWait(int32_t milliseconds) {
  if (milliseconds <= 0) return;
  NativeWaitScope waiting;
  int64_t end = monotonicNanoseconds() + int64_t{milliseconds} * 1000000;
  for (int64_t left = end - monotonicNanoseconds(); left > 0; left = end - monotonicNanoseconds()) {
    ProcessMessages();
    sleepNanoseconds(std::min(left, kPauseStepNanoseconds));
  }
}

void timeOfDay() {
  timespec t = now(CLOCK_REALTIME);
  tm local = localTime(t.tv_sec);
  *NumericOperand() = timeOfDayValue(local.tm_hour, local.tm_min, local.tm_sec,
                                     static_cast<int>(t.tv_nsec / 1000000));
}

void dateDigitsBuiltin() {
  tm local = localTime(time(nullptr));
  std::string digits = dateDigits(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  StringFromBytes(StringOperand(), digits.data(), static_cast<uint32_t>(digits.size()));
}

void pauseBuiltin() { responsiveWait(pauseMilliseconds(*NumericOperand())); }

constexpr BuiltinEntry kClockBuiltins[] = {
    {61, "time of day", timeOfDay},
    {62, "date digits", dateDigitsBuiltin},
    {248, "pause", pauseBuiltin},
};

}  // namespace

NumericValue timeOfDayValue(int hours, int minutes, int seconds, int milliseconds) {
  int64_t total = int64_t{hours} * 3600000 + minutes * 60000 + seconds * 1000 + milliseconds;
  NumericValue v{};
  setReal(&v, static_cast<double>(total) / 1000);
  return v;
}

std::string dateDigits(int year, int month, int day) {
  char text[32];
  std::snprintf(text, sizeof text, "%d%.2d%.2d", year, month, day);
  return text;
}

int32_t pauseMilliseconds(const NumericValue& seconds) {
  NumericValue thousand;
  SetInteger(&thousand, 1000);
  NumericValue product;
  NumMul(&seconds, &thousand, &product);
  NumericValue rounded;
  RoundToInteger(&product, &rounded);
  return integerValue(rounded);
}

void registerClockBuiltins() { registerBuiltins(kClockBuiltins); }

}  // namespace korvel

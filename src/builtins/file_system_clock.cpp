#include "builtins/file_system_clock.h"

#include "base/errors.h"
#include "platform/debug_log.h"
#include "platform/system_clock.h"

namespace korvel {

namespace {

constexpr ErrorCode kBadClockText = 1;

// "7x" gives 7, and a field that starts with a non-digit gives 0.
int decimalField(std::string_view digits) {
  int value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
  }
  return value;
}

void checkLength(std::string_view text) {
  if (text.size() != 8) RaiseError(kBadClockText);
}

}  // namespace

void setDateFromText(std::string_view text) {
  checkLength(text);
  LocalTimeFields t = currentLocalTime();
  t.year = decimalField(text.substr(0, 4));
  t.month = decimalField(text.substr(4, 2));
  t.day = decimalField(text.substr(6, 2));
  if (int e = setLocalTime(t)) DebugLog("set date failed: %d", e);
}

void setTimeFromText(std::string_view text) {
  checkLength(text);
  LocalTimeFields t = currentLocalTime();
  // In "12:34:56" the fields start at offsets 0, 3 and 6.
  t.hour = decimalField(text.substr(0, 2));
  t.minute = decimalField(text.substr(3, 2));
  t.second = decimalField(text.substr(6, 2));
  if (int e = setLocalTime(t)) DebugLog("set time failed: %d", e);
}

}  // namespace korvel

// Helpers that tests of values and built-ins share.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "values/string_value.h"
#include "vm/errors.h"

namespace korvel::testing {

// The code of the run-time error that `action` raises, or 0 when it raises none.
template <class Action>
ErrorCode raisedBy(Action&& action) {
  try {
    action();
  } catch (const RuntimeError& e) {
    return e.code();
  }
  return 0;
}

// A fatal error ends the process with exit code 0, which a test runner would count as a pass;
// installed as the exit hook, this makes it a failure instead.
[[noreturn]] inline void abortOnExit() {
  std::fputs("the process was ended inside a test\n", stderr);
  std::abort();
}

// A string variable owned by a test: a slot that releases its value when the test is done.
class Var {
 public:
  explicit Var(int32_t maxLength = kNoMaxLength) : slot_{0, maxLength} {}
  Var(const char* text, int32_t maxLength = kNoMaxLength) : slot_{0, maxLength} {
    StringFromText(&slot_, text);
  }
  ~Var() {
    if (slot_.value) StringRelease(vmPtr<StringValue>(slot_.value));
  }
  Var(const Var&) = delete;
  Var& operator=(const Var&) = delete;

  StringSlot* slot() { return &slot_; }
  StringValue* value() { return slotValue(&slot_); }
  std::string text() { return std::string(stringView(value())); }

 private:
  StringSlot slot_;
};

}  // namespace korvel::testing

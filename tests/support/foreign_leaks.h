// Host libraries that keep memory they never free: the leak checker is told to overlook what is
// allocated while an object of this class lives.
#pragma once

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORVEL_TEST_LEAK_CHECKS 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define KORVEL_TEST_LEAK_CHECKS 1
#endif
#if defined(KORVEL_TEST_LEAK_CHECKS)
#include <sanitizer/lsan_interface.h>
#endif

namespace korvel::testing {

class ForeignLeaksIgnored {
 public:
#if defined(KORVEL_TEST_LEAK_CHECKS)
  ForeignLeaksIgnored() { __lsan_disable(); }
  ~ForeignLeaksIgnored() { __lsan_enable(); }
#endif
  ForeignLeaksIgnored(const ForeignLeaksIgnored&) = delete;
  ForeignLeaksIgnored& operator=(const ForeignLeaksIgnored&) = delete;
#if !defined(KORVEL_TEST_LEAK_CHECKS)
  ForeignLeaksIgnored() {}  // not trivial, so that a scope's guard is no unused variable
#endif
};

}  // namespace korvel::testing

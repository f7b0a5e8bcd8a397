// The mark of a native wait (a pause, a child process): set while the wait runs and restored to
// its previous value however the wait ends, so that the window layer knows not to run B-code.
#pragma once

#include <cstdint>

#include "vm/machine.h"

namespace korvel {

class NativeWaitScope {
 public:
  NativeWaitScope() : saved_(vm.nativeWaitActive) { vm.nativeWaitActive = 1; }
  ~NativeWaitScope() { vm.nativeWaitActive = saved_; }
  NativeWaitScope(const NativeWaitScope&) = delete;
  NativeWaitScope& operator=(const NativeWaitScope&) = delete;

 private:
  int32_t saved_;
};

}  // namespace korvel

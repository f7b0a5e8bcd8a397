// Helpers that tests of values and built-ins share.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/errors.h"
#include "platform/process_exit.h"
#include "values/arena.h"
#include "values/memory_block.h"
#include "values/string_value.h"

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
  Var(const char* text, int32_t maxLength = kNoMaxLength) : slot_{0, maxLength} { StringFromText(&slot_, text); }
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

// A fixture for tests of values: every test gives back every block it took, leaves the shared
// empty string's count as it found it (each slot that holds it counts once) and the heap intact;
// a fatal error inside a test fails it.
class BlockBalanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    arenaInit();
    setExitHook(abortOnExit);
    blocksAtStart_ = blockHeapStats().blocksInUse;
    emptyCountAtStart_ = EmptyString()->refCount;
  }
  void TearDown() override {
    blockFailAfter(0);
    setExitHook(nullptr);
    EXPECT_EQ(blockHeapStats().blocksInUse, blocksAtStart_) << "blocks leaked or freed twice";
    EXPECT_EQ(EmptyString()->refCount, emptyCountAtStart_) << "the empty string's count drifted";
    EXPECT_TRUE(blockHeapConsistent());
  }

 private:
  uint32_t blocksAtStart_ = 0;
  uint32_t emptyCountAtStart_ = 0;
};

}  // namespace korvel::testing

// Helpers of the window object tests: object calls on window ids built from plain values, and a
// fixture that leaves the window table as it found it (only the default window).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objects/object_call_testing.h"
#include "objects/object_methods.h"
#include "objects/object_table.h"
#include "objects/window_objects.h"
#include "runtime/runtime.h"
#include "support/default_window_testing.h"
#include "support/value_testing.h"
#include "toolkit/window_operations.h"
#include "vm/machine.h"

// A namespace of their own: the object tests have helpers of the same names for other families.
namespace korvel::test::windows {

// Calls are written and run as the other object tests write and run them.
using WindowCall = test::Call;
inline ObjectCall runCall(const WindowCall& c) { return test::run(c); }

inline std::vector<double> numbersOf(const ObjectCall& call) {
  std::vector<double> out;
  for (const NumericValue& v : call.numbers.values()) out.push_back(toDouble(v));
  return out;
}

inline int32_t createWindow(std::vector<std::string> names = {}, std::vector<double> values = {},
                            std::vector<std::string> texts = {}) {
  values.insert(values.begin(), 1);
  return runCall({kMethodCreate, 0, std::move(names), std::move(values), std::move(texts)}).newId;
}

inline std::vector<double> getNumbers(int32_t id, std::vector<std::string> names) {
  return numbersOf(runCall({kMethodGet, id, std::move(names), {}, {}}));
}

inline std::vector<std::string> getTexts(int32_t id, std::vector<std::string> names) {
  return runCall({kMethodGet, id, std::move(names), {}, {}}).texts.values();
}

inline void setNumbers(int32_t id, std::vector<std::string> names, std::vector<double> values) {
  runCall({kMethodSet, id, std::move(names), std::move(values), {}});
}

inline void method(int32_t number, int32_t id, std::vector<double> values = {}) {
  runCall({number, id, {}, std::move(values), {}});
}

// Every test starts with the default window alone and current, the window objects installed and
// polling on, as in a running program outside any callback.
class WindowObjects : public ::testing::Test {
 protected:
  void SetUp() override {
    shownTextWindow();
    wireWindowObjects();
    vm.windowsReady = 1;
  }
  void TearDown() override {
    for (int32_t i = highestWindowIndex(); i >= 1; --i) {
      WindowRecord& record = windowRecord(i);
      if (record.toolkitWindow != nullptr && isLiveObject(record.toolkitWindow)) xp_vobj_destroy(record.toolkitWindow);
      record = WindowRecord{};
    }
    setHighestWindowIndex(0);
    setCurrentWindowIndex(kDefaultWindow);
    clearObjectTable();
    drainMessages();
  }
};

}  // namespace korvel::test::windows

// Helpers of the tests that drive `object call` directly: calls written as plain values, run
// through the method dispatch, and their answers as integers.
#pragma once

#include <string>
#include <vector>

#include "objects/object_methods.h"
#include "support/value_testing.h"

namespace korvel::test {

// Whole numbers become integers and others reals, so 2 and 2.5 can stand in the same list. The
// value must fit in 32 bits, as the cast is undefined beyond that.
inline NumericValue num(double v) {
  NumericValue n;
  if (v == static_cast<int32_t>(v)) {
    SetInteger(&n, static_cast<int32_t>(v));
  } else {
    setReal(&n, v);
  }
  return n;
}

// Tests fill this by position, so the order of the fields must stay.
struct Call {
  int32_t method;
  int32_t id;
  std::vector<std::string> names;
  std::vector<double> numbers;
  std::vector<std::string> texts;
};

inline ObjectCall makeCall(const Call& c) {
  ObjectCall call;
  call.method = c.method;
  call.id = c.id;
  call.names = c.names;
  std::vector<NumericValue> numbers;
  for (double v : c.numbers) numbers.push_back(num(v));
  call.numbers = NumberList(numbers);
  call.texts = TextList(c.texts);
  return call;
}

inline std::vector<int32_t> integers(const NumberList& list) {
  std::vector<int32_t> out;
  for (const NumericValue& v : list.values()) out.push_back(integerValue(v));
  return out;
}

// Returns the call after dispatch, with the answers in its lists. An error passes straight through
// to the caller.
inline ObjectCall run(const Call& c) {
  ObjectCall call = makeCall(c);
  dispatchObjectCall(call);
  return call;
}

// The first number is the kind; the rest belong to the names in turn.
inline int32_t create(std::vector<double> numbers, std::vector<std::string> names = {}) {
  return run({kMethodCreate, 0, std::move(names), std::move(numbers), {}}).newId;
}

inline std::vector<int32_t> getNumbers(int32_t id, std::vector<std::string> names) {
  return integers(run({kMethodGet, id, std::move(names), {}, {}}).numbers);
}

inline void freeAll() {
  for (int32_t id = kFirstObjectId; id <= idCounters().objects; ++id) {
    // validObject raises an error for freed ids, so these are skipped and not freed twice; 0 means
    // that nothing was raised.
    if (korvel::testing::raisedBy([&] { validObject(id); }) == 0) run({kMethodFree, id, {}, {}, {}});
  }
}

inline std::vector<std::string> getTexts(int32_t id, std::vector<std::string> names) {
  return run({kMethodGet, id, std::move(names), {}, {}}).texts.values();
}

}  // namespace korvel::test

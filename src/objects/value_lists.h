// The two value lists of an object call. A method takes each attribute's values from the current
// reading positions and produces its answers at the answer positions: the first answer replaces
// everything from there on, later answers follow it. Numbers read by a request that keeps them in
// place move the answer position along, so that its answers come after them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "values/number.h"

namespace korvel {

template <typename Value>
class ValueList {
 public:
  ValueList() = default;
  explicit ValueList(std::vector<Value> values) : values_(std::move(values)) {}

  // Raises "Not enough values for attribute list in SET/GET." unless n values are left to read.
  void need(size_t n) const;
  // Whether a value is left to read.
  bool hasMore() const { return read_ < values_.size(); }
  // The next value read; `need` has made sure it is there.
  const Value& take() { return values_[read_++]; }
  // A value read that stays where it is: the answers go after it.
  const Value& takeKept() {
    answer_ = read_ + 1;
    return values_[read_++];
  }
  void skipFrom(size_t start) { read_ = answer_ = start; }

  void produce(Value v) {
    if (!answered_) values_.resize(answer_);
    answered_ = true;
    values_.push_back(std::move(v));
  }
  // Only the given value: CREATE and COPY give back the new id this way.
  void replaceWith(Value v) {
    values_.assign(1, std::move(v));
    answered_ = true;
  }

  bool answered() const { return answered_; }
  size_t size() const { return values_.size(); }
  const std::vector<Value>& values() const { return values_; }

 private:
  std::vector<Value> values_;
  size_t read_ = 0;
  size_t answer_ = 0;
  bool answered_ = false;
};

using NumberList = ValueList<NumericValue>;
using TextList = ValueList<std::string>;

// A number of the list as an integer, the way numeric operands are converted.
NumericValue integerNumber(int32_t v);
int32_t takeInteger(NumberList& list);
int32_t takeKeptInteger(NumberList& list);
void produceInteger(NumberList& list, int32_t v);

// What a method of an object call works with.
struct ObjectCall {
  int32_t method = 0;
  int32_t id = 0;
  int32_t builtin = 0;  // the built-in the program called, for messages that name it
  std::vector<std::string> names;
  TextList texts;
  NumberList numbers;
  // CREATE hands its new id to the id argument at once: an attribute that fails afterwards
  // leaves the object made.
  std::function<void(int32_t)> storeNewId;
  int32_t newId = -1;
  // A method that runs the program inside itself (a print job) hands its answers to the
  // program's variables first: once the program has run, they may be gone.
  std::function<void()> storeAnswers;
  bool answersStored = false;
};

// Stores the answers given so far, once; nothing more is stored when the method returns.
void publishAnswers(ObjectCall& call);

// The call's names and texts from the two strings a program passes (names already folded to
// lower case): pieces between list delimiters, except that a "line" or "text" attribute (or any
// leading part of either name) and the two text edit methods that take a whole text keep
// their text whole.
void takeCallLists(ObjectCall& call, const std::string& names, const std::string& texts);

// What attribute and request handlers read from a call and answer into it, one value at a time;
// the handler files bring them in with `using namespace attribute_io`.
namespace attribute_io {
inline int32_t number(ObjectCall& c) { return takeInteger(c.numbers); }
inline double real(ObjectCall& c) {
  c.numbers.need(1);
  return toDouble(c.numbers.take());
}
inline const std::string& text(ObjectCall& c) {
  c.texts.need(1);
  return c.texts.take();
}
inline void give(ObjectCall& c, int32_t v) { produceInteger(c.numbers, v); }
inline void giveText(ObjectCall& c, std::string v) { c.texts.produce(std::move(v)); }
}  // namespace attribute_io

}  // namespace korvel

#include "objects/value_lists.h"

#include "builtins/string_list.h"
#include "objects/object_errors.h"

namespace korvel {

template <typename Value>
void ValueList<Value>::need(size_t n) const {
  // Testing the position first keeps the unsigned subtraction from wrapping when skipFrom has
  // moved it past the end.
  if (values_.size() < read_ || values_.size() - read_ < n) RaiseError(err::kNotEnoughValues);
}

template class ValueList<NumericValue>;
template class ValueList<std::string>;

NumericValue integerNumber(int32_t v) {
  NumericValue n;
  SetInteger(&n, v);
  return n;
}

void publishAnswers(ObjectCall& call) {
  if (call.answersStored) return;
  if (call.storeAnswers) call.storeAnswers();
  call.answersStored = true;
}

int32_t takeInteger(NumberList& list) {
  list.need(1);
  return integerValue(list.take());
}

int32_t takeKeptInteger(NumberList& list) {
  list.need(1);
  return integerValue(list.takeKept());
}

void produceInteger(NumberList& list, int32_t v) { list.produce(integerNumber(v)); }

void takeCallLists(ObjectCall& call, const std::string& names, const std::string& texts) {
  const bool whole =
      call.method == 22 || call.method == 24 ||
      (!names.empty() && (std::string_view("line").starts_with(names) || std::string_view("text").starts_with(names)));
  if (whole) {
    call.names = {names};
    call.texts = TextList({texts});
  } else {
    call.names = listPieces(names);
    call.texts = TextList(listPieces(texts));
  }
}

}  // namespace korvel

// Built-ins 487 and 508, `object call` and `object call on arrays`: the operands become an
// ObjectCall, the method runs, and what it answered goes back into the program's variables.
#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "builtins/array_shape.h"
#include "builtins/string_list.h"
#include "objects/object_methods.h"
#include "values/array_value.h"
#include "vm/builtin_table.h"
#include "vm/operands.h"

namespace korvel {

namespace {

constexpr int32_t kObjectCall = 487;
constexpr int32_t kObjectCallOnArrays = 508;

std::string textOf(const StringValue* v) { return std::string(stringView(v)); }

// Each byte goes through tolower as an unsigned char, since a plain char above 127 could be
// negative, and tolower has no defined result for that.
std::string folded(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Undoes split, except that a list of one empty text becomes the empty text, which split reads
// back as no pieces.
std::string joined(const std::vector<std::string>& pieces) {
  std::string text;
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0) text += static_cast<char>(ListDelimiter);
    text += pieces[i];
  }
  return text;
}

std::vector<NumericValue> numbersOf(const AddressCell* cell) {
  const ArrayValue* a = cellArray(cell);
  return std::vector<NumericValue>(a->numbers(), a->numbers() + a->storageCount);
}

std::vector<std::string> textsOf(const AddressCell* cell) {
  const ArrayValue* a = cellArray(cell);
  std::vector<std::string> texts;
  texts.reserve(a->storageCount);
  for (uint32_t i = 0; i < a->storageCount; ++i) texts.push_back(textOf(slotString(&a->strings()[i])));
  return texts;
}

// The list becomes the array's elements: one dimension keeping its lower bound.
ArrayValue* resized(AddressCell* cell, size_t n) {
  if (cellArray(cell)->dims != 1) RaiseError(err::kIllegalArrayBounds);
  ArrayValue* a = setArrayCount(cell, static_cast<uint32_t>(n));
  a->dim()[0].extent = static_cast<int32_t>(n);
  return a;
}

void storeNumbers(AddressCell* cell, const std::vector<NumericValue>& numbers) {
  ArrayValue* a = resized(cell, numbers.size());
  std::copy(numbers.begin(), numbers.end(), a->numbers());
}

void storeTexts(AddressCell* cell, const std::vector<std::string>& texts) {
  ArrayValue* a = resized(cell, texts.size());
  for (size_t i = 0; i < texts.size(); ++i) {
    StringFromBytes(&a->strings()[i], texts[i].data(), static_cast<uint32_t>(texts[i].size()));
  }
}

void storeText(StringSlot* slot, const std::string& text) {
  StringFromBytes(slot, text.data(), static_cast<uint32_t>(text.size()));
}

// The id argument holds the target and receives CREATE's new id.
ObjectCall callFor(int32_t builtin, int32_t method, NumericValue* id) {
  ObjectCall call;
  call.builtin = builtin;
  call.method = method;
  if (method != kMethodCreate) call.id = integerValue(*id);
  call.storeNewId = [id](int32_t newId) { SetInteger(id, newId); };
  return call;
}

void objectCall() {
  const int32_t method = IntegerOperand();
  NumericValue* id = NumericOperand();
  const std::string names = folded(textOf(slotString(StringOperand())));
  StringSlot* texts = StringOperand();
  AddressCell* numbers = NumericArrayOperand();
  ObjectCall call = callFor(kObjectCall, method, id);
  const std::string values = textOf(slotString(texts));
  takeCallLists(call, names, values);
  call.numbers = NumberList(numbersOf(numbers));
  call.storeAnswers = [&] {
    if (call.numbers.answered()) storeNumbers(numbers, call.numbers.values());
    if (call.texts.answered()) storeText(texts, joined(call.texts.values()));
  };
  dispatchObjectCall(call);
  publishAnswers(call);
}

void objectCallOnArrays() {
  const int32_t method = IntegerOperand();
  NumericValue* id = NumericOperand();
  const std::vector<std::string> names = textsOf(StringArrayOperand());
  AddressCell* texts = StringArrayOperand();
  AddressCell* numbers = NumericArrayOperand();
  ObjectCall call = callFor(kObjectCallOnArrays, method, id);
  call.names = names;
  call.texts = TextList(textsOf(texts));
  call.numbers = NumberList(numbersOf(numbers));
  call.storeAnswers = [&] {
    if (call.numbers.answered()) storeNumbers(numbers, call.numbers.values());
    if (call.texts.answered()) storeTexts(texts, call.texts.values());
  };
  dispatchObjectCall(call);
  publishAnswers(call);
}

constexpr BuiltinEntry kObjectBuiltins[] = {
    {kObjectCall, "object call", objectCall, "I method, inout N id, S names, inout S texts, inout NA numbers",
     "object call: runs method on object id with the attribute names and values separated by the list delimiter "
     "(CREATE, SET, GET, SHOW, ...)",
     "-11220 to -11273, 5000"},
    {kObjectCallOnArrays, "object call on arrays", objectCallOnArrays,
     "I method, inout N id, SA names, inout SA texts, inout NA numbers",
     "object call with one attribute name and one text value per array element", "-11220 to -11273, 5000"},
};

}  // namespace

void registerObjectBuiltins() { registerBuiltins(kObjectBuiltins, BuiltinGroup::objects); }

}  // namespace korvel

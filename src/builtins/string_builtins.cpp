// The string and conversion built-ins: number images, the quick paths of number to text and text
// to number, case conversion, bit fields, the keyed table, byte-set and reverse searches, a
// variable's maximum length, and split and join.
#include "builtins/string_builtins.h"

#include <cstring>
#include <optional>

#include "builtins/string_bits.h"
#include "builtins/string_list.h"
#include "builtins/string_number.h"
#include "builtins/string_search.h"
#include "values/key_table.h"
#include "vm/builtin_table.h"
#include "vm/frames.h"
#include "vm/operands.h"

namespace korvel {

namespace {

std::string_view operandText() { return stringView(slotString(StringOperand())); }

void numberImageBuiltin() {
  uint8_t image[8];
  numberImage(*NumericOperand(), image);
  StringFromBytes(StringOperand(), image, sizeof image);
}

void numberFromImageBuiltin() {
  std::string_view image = operandText();
  numberFromImage(image, NumericOperand());
}

// The quick path looks at the number without keeping the operand: every other number goes to
// the image's routine with the whole call, its operands unread.
void numberToTextBuiltin() {
  const uint8_t* operands = vm.ip;
  char text[kQuickTextRoom];
  std::optional<uint32_t> length = quickNumberText(*NumericOperand(), text);
  if (!length) {
    vm.ip = operands;
    return enterImageBuiltin(13);
  }
  StringValue* v = StringFresh(StringOperand(), kQuickTextRoom);
  std::memcpy(v->bytes(), text, *length);
  v->length = *length;
}

void textToNumberBuiltin() {
  const uint8_t* operands = vm.ip;
  std::optional<int32_t> value = quickTextNumber(operandText());
  if (!value) {
    vm.ip = operands;
    return enterImageBuiltin(14);
  }
  StoreIntegerResult(*value);
}

constexpr uint8_t toUpper(uint8_t c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }
constexpr uint8_t toLower(uint8_t c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

// The result may be the source variable itself: its bytes are copied (or kept in place) first
// and then converted where they stand.
template <uint8_t (*convert)(uint8_t)>
void caseBuiltin() {
  const StringValue* s = slotString(StringOperand());
  StringValue* out = StringFromBytes(StringOperand(), s->bytes(), s->length);
  for (uint32_t i = 0; i < out->length; ++i) out->bytes()[i] = convert(out->bytes()[i]);
}

void packBitsBuiltin() {
  StringSlot* var = StringOperand();
  int32_t pos = IntegerOperand();
  int32_t count = IntegerOperand();
  int32_t value = IntegerOperand();
  slotString(var);
  packBits(var, pos, count, value);
}

void unpackBitsBuiltin() {
  std::string_view s = operandText();
  int32_t pos = IntegerOperand();
  int32_t count = IntegerOperand();
  StoreIntegerResult(unpackBits(s, pos, count));
}

void keyStoreBuiltin() {
  StringSlot* table = StringOperand();
  const StringValue* key = slotString(StringOperand());
  int32_t value = IntegerOperand();
  slotString(table);
  KeyTableStore(table, key->bytes(), key->length, value);
}

void keyLookupBuiltin() {
  const StringSlot* table = StringOperand();
  const StringValue* key = slotString(StringOperand());
  slotString(table);
  StoreIntegerResult(KeyTableLookup(table, key->bytes(), key->length));
}

using SearchFunction = int32_t (*)(std::string_view, std::string_view, int32_t);

template <SearchFunction search>
void searchBuiltin() {
  std::string_view s = operandText();
  std::string_view set = operandText();
  int32_t start = IntegerOperand();
  StoreIntegerResult(search(s, set, start));
}

void maxLengthBuiltin() { StoreIntegerResult(StringOperand()->maxLength); }

// The text is held while the list is split: it may be one of the elements the split releases.
void splitJoinBuiltin() {
  StringSlot* var = StringOperand();
  AddressCell* list = StringArrayOperand();
  int32_t join = IntegerOperand();
  if (join != 0) return joinList(var, list);
  StringRef text(slotString(var));
  splitList(text.get(), list);
}

constexpr BuiltinEntry kStringBuiltins[] = {
    {8, "number image", numberImageBuiltin, "N x, out S",
     "the 8-byte number image of x (IEEE double, most significant byte first)", "1106"},
    {9, "number from image", numberFromImageBuiltin, "S image, out N", "the number whose 8-byte image is given",
     "-4020"},
    {13, "number to text", numberToTextBuiltin, "N x, out S",
     "x as decimal text (small integers natively, every other number through the image's routine)", "1106"},
    {14, "text to number", textToNumberBuiltin, "S s, out N",
     "the number s spells (short integers natively, every other text through the image's routine)",
     "those of the image's routine"},
    {19, "uppercase", caseBuiltin<toUpper>, "S s, out S", "s with a-z made upper case", "1106"},
    {20, "lowercase", caseBuiltin<toLower>, "S s, out S", "s with A-Z made lower case", "1106"},
    {22, "pack bits", packBitsBuiltin, "inout S var, I position, I count, I value",
     "writes value into var as a bit field of count bits from bit position (1 is the top bit of the first byte)",
     "1106"},
    {23, "unpack bits", unpackBitsBuiltin, "S s, I position, I count, out I", "reads a bit field of s"},
    {95, "keyed table store", keyStoreBuiltin, "inout S table, S key, I value",
     "stores value under key in the keyed table held in table", "1106"},
    {96, "keyed table lookup", keyLookupBuiltin, "S table, S key, out I",
     "the value stored under key in the keyed table, or -1"},
    {250, "last byte not in set", searchBuiltin<lastByteNotInSet>, "S s, S set, I start, out I",
     "the position of the last byte at or before start that is not in set, else 0"},
    {251, "first byte not in set", searchBuiltin<firstByteNotInSet>, "S s, S set, I start, out I",
     "the position of the first byte at or after start that is not in set, else 0"},
    {252, "last byte in set", searchBuiltin<lastByteInSet>, "S s, S set, I start, out I",
     "the position of the last byte at or before start that is in set, else 0"},
    {253, "first byte in set", searchBuiltin<firstByteInSet>, "S s, S set, I start, out I",
     "the position of the first byte at or after start that is in set, else 0"},
    {254, "reverse substring search", searchBuiltin<reverseFind>, "S s, S pattern, I start, out I",
     "the position of the last pattern in s that begins at or before start, else 0"},
    {343, "string maximum length", maxLengthBuiltin, "S var, out I",
     "the declared maximum length of a string variable (2147483647 when undeclared)"},
    {458, "split or join", splitJoinBuiltin, "inout S text, inout SA list, I join",
     "join non-zero: text = the elements of list joined by the list delimiter; 0: list = the pieces of text between "
     "delimiters",
     "1106"},
};

}  // namespace

void registerStringBuiltins() { registerBuiltins(kStringBuiltins, BuiltinGroup::library); }

}  // namespace korvel

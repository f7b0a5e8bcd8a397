// The array shape built-ins. Each comes twice, for numeric and for string arrays, because the two
// kinds are addressed through different operand tables; the pairs share one body.
#include "builtins/array_shape.h"
#include "vm/builtin_table.h"
#include "vm/operands.h"

namespace korvel {

namespace {

using ArrayOperandReader = AddressCell* (*)();

// The forms that also take d = 0 for the whole array.
int32_t zeroAsWhole(int32_t d) { return d == 0 ? kWholeArray : d; }

// The array operand is read before the dimension number. A d of 0 becomes kWholeArray only in the
// zeroIsWhole forms; in the others it reaches arrayExtent unchanged and raises 4004.
template <ArrayOperandReader readArray, bool zeroIsWhole>
void extentBuiltin() {
  const ArrayValue* a = cellArray(readArray());
  int32_t d = IntegerOperand();
  if (zeroIsWhole) d = zeroAsWhole(d);
  StoreIntegerResult(arrayExtent(a, d));
}

// For d = 0 the zeroIsWhole forms give the sole lower bound of a one-dimensional array and raise
// 4008 on several dimensions; the other forms raise 4008 for 0 on any array.
template <ArrayOperandReader readArray, bool zeroIsWhole>
void lowerBoundBuiltin() {
  const ArrayValue* a = cellArray(readArray());
  int32_t d = IntegerOperand();
  if (zeroIsWhole) d = zeroAsWhole(d);
  StoreIntegerResult(arrayLowerBound(a, d));
}

// The array operand is still read, although the result is the same constant for both kinds.
template <ArrayOperandReader readArray>
void largestSizeBuiltin() {
  cellArray(readArray());
  StoreIntegerResult(kWholeArray);
}

void elementMaxLengthBuiltin() {
  const ArrayValue* a = cellArray(StringArrayOperand());
  StoreIntegerResult(a->maxLength);
}

template <ArrayOperandReader readArray>
void setBoundsBuiltin() {
  AddressCell* cell = readArray();
  cellArray(cell);
  setArrayBounds(cell, slotString(StringOperand()));
}

// Named constants of the reader's type, so that the table's template arguments stay short.
constexpr ArrayOperandReader kNumeric = NumericArrayOperand;
constexpr ArrayOperandReader kString = StringArrayOperand;

constexpr BuiltinEntry kArrayShapeBuiltins[] = {
    {80, "set bounds", setBoundsBuiltin<kNumeric>, "inout NA array, S bounds",
     "gives the array new bounds from the bounds text (lower bound and extent per dimension)", "6005, 5000"},
    {81, "set bounds of string array", setBoundsBuiltin<kString>, "inout SA array, S bounds",
     "as 80, for a string array", "6005, 5000"},
    {84, "dimension extent or size", extentBuiltin<kNumeric, true>, "NA array, I d, out I",
     "the extent of dimension d; d = 0 or 2147483647 gives the element count", "4004"},
    {85, "dimension extent or size of string array", extentBuiltin<kString, true>, "SA array, I d, out I",
     "as 84, for a string array", "4004"},
    {86, "dimension lower bound or sole lower bound", lowerBoundBuiltin<kNumeric, true>, "NA array, I d, out I",
     "the lower bound of dimension d; d = 0 or 2147483647 means the sole dimension", "4008"},
    {87, "dimension lower bound or sole lower bound of string array", lowerBoundBuiltin<kString, true>,
     "SA array, I d, out I", "as 86, for a string array", "4008"},
    {341, "largest array size", largestSizeBuiltin<kNumeric>, "NA array, out I",
     "the largest array size allowed: 2147483647"},
    {342, "largest string array size", largestSizeBuiltin<kString>, "SA array, out I", "as 341, for a string array"},
    {344, "string element maximum length", elementMaxLengthBuiltin, "SA array, out I",
     "the declared maximum length of the array's elements (2147483647 when undeclared)"},
    {348, "dimension extent", extentBuiltin<kNumeric, false>, "NA array, I d, out I",
     "the extent of dimension d; d = 2147483647 gives the element count", "4004"},
    {349, "dimension extent of string array", extentBuiltin<kString, false>, "SA array, I d, out I",
     "as 348, for a string array", "4004"},
    {350, "dimension lower bound", lowerBoundBuiltin<kNumeric, false>, "NA array, I d, out I",
     "the lower bound of dimension d; d = 2147483647 means the sole dimension", "4008"},
    {351, "dimension lower bound of string array", lowerBoundBuiltin<kString, false>, "SA array, I d, out I",
     "as 350, for a string array", "4008"},
};

}  // namespace

void registerArrayShapeBuiltins() { registerBuiltins(kArrayShapeBuiltins, BuiltinGroup::library); }

}  // namespace korvel

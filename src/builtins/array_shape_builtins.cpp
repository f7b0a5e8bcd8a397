// The array shape built-ins. Each comes twice, for numeric and for string arrays, because the two
// kinds are addressed through different operand tables; the pairs share one body.
#include "builtins/array_shape.h"
#include "vm/builtin_table.h"
#include "vm/operands.h"

namespace korvel {

namespace {

using ArrayOperandReader = VmAddr* (*)();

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

// Passes the cell on rather than the block, because the resize may move the block and must then
// update the cell.
template <ArrayOperandReader readArray>
void setBoundsBuiltin() {
  VmAddr* cell = readArray();
  cellArray(cell);
  setArrayBounds(cell, slotString(StringOperand()));
}

// Named constants of the reader's type, so that the table's template arguments stay short.
constexpr ArrayOperandReader kNumeric = NumericArrayOperand;
constexpr ArrayOperandReader kString = StringArrayOperand;

// 84 to 87 and 348 to 351 share their bodies and differ in the flag alone: for a 3 by 4 array
// filled to its bounds, d = 0 gives 12 through 84 and error 4004 through 348.
constexpr BuiltinEntry kArrayShapeBuiltins[] = {
    {80, "set bounds", setBoundsBuiltin<kNumeric>},
    {81, "set bounds of string array", setBoundsBuiltin<kString>},
    {84, "dimension extent or size", extentBuiltin<kNumeric, true>},
    {85, "dimension extent or size of string array", extentBuiltin<kString, true>},
    {86, "dimension lower bound or sole lower bound", lowerBoundBuiltin<kNumeric, true>},
    {87, "dimension lower bound or sole lower bound of string array",
     lowerBoundBuiltin<kString, true>},
    {341, "largest array size", largestSizeBuiltin<kNumeric>},
    {342, "largest string array size", largestSizeBuiltin<kString>},
    {344, "string element maximum length", elementMaxLengthBuiltin},
    {348, "dimension extent", extentBuiltin<kNumeric, false>},
    {349, "dimension extent of string array", extentBuiltin<kString, false>},
    {350, "dimension lower bound", lowerBoundBuiltin<kNumeric, false>},
    {351, "dimension lower bound of string array", lowerBoundBuiltin<kString, false>},
};

}  // namespace

void registerArrayShapeBuiltins() { registerBuiltins(kArrayShapeBuiltins); }

}  // namespace korvel

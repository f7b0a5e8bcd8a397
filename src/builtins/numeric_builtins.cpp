// The numeric built-ins: rounding, power-of-two exponent and scaling, floored division, random
// numbers, the elementary functions and the array kernels. Each reads its operands in the order
// the compiler writes them and its result operands after the computation.
#include "builtins/numeric_builtins.h"

#include "builtins/numeric_functions.h"
#include "builtins/numeric_kernels.h"
#include "builtins/numeric_random.h"
#include "vm/builtin_table.h"
#include "vm/operands.h"

namespace korvel {

namespace {

// The array of a numeric array operand. The kernels write raw numeric cells, so a string array
// reaching them through a corrupt image would have its slots overwritten: that is refused.
ArrayValue* numericArray(const AddressCell* cell) {
  // Each array is tested as its operand is read, ahead of the kernel call, so a string array in
  // the last position still stops the built-in before a cell is written.
  ArrayValue* a = cellArray(cell);
  if (a->kind != ElementKind::numeric) FatalError("Internal error: a numeric array operand holds a string array");
  return a;
}

// Each operand call takes the next operand of the instruction, so x is read in a statement of its
// own before the result cell is asked for. The floor of -2.5 is -3.
void floorBuiltin() {
  NumericValue x = *NumericOperand();
  FloorToInteger(&x, NumericOperand());
}

// Differs from floor at and above the half: 2.5 gives 3 here and 2 there, while -2.5 gives -3 in
// both.
void roundBuiltin() {
  NumericValue x = *NumericOperand();
  RoundToInteger(&x, NumericOperand());
}

// 8 gives 3 and 0.3 gives -2. The -1 for 0 is also the answer for 0.5, so a caller that must tell
// them apart has to test x for zero itself.
void exponentBuiltin() {
  double x = toDouble(*NumericOperand());
  StoreIntegerResult(powerOfTwoExponent(x));
}

void scaleBuiltin() {
  double x = toDouble(*NumericOperand());
  // n is taken before the setReal call because C++ does not fix the order in which the arguments
  // of a call are evaluated; read inside that call, n and the result cell could change places. 3
  // scaled by n = 4 gives 48.
  int32_t n = IntegerOperand();
  setReal(NumericOperand(), scaleByPowerOfTwo(x, n));
}

// Both results go into locals first, and x and y are copies, so a result operand may name the same
// variable as an input. With x = -7 and y = 2, q is -4 and r is 1; with x = 7 and y = -2, q is -4
// and r is -1.
void flooredDivisionBuiltin() {
  NumericValue x = *NumericOperand();
  NumericValue y = *NumericOperand();
  NumericValue q;
  NumericValue r;
  NumDivMod(&x, &y, &q, &r);
  *NumericOperand() = q;
  *NumericOperand() = r;
}

void randomBuiltin() { setReal(NumericOperand(), nextRandom()); }

void reseedBuiltin() { reseedRandom(); }

// The kind is a template argument because a table row holds a plain function without parameters;
// each kind used in the table becomes such a function.
template <ElementaryKind kind>
void elementaryBuiltin() {
  double x = toDouble(*NumericOperand());
  double r = elementaryFunction(kind, x);
  setReal(NumericOperand(), r);
}

// Reads no operand, in step with the empty operand text of its row.
void noOpBuiltin() {}

// The number store rule applied to a value as it stands: an integer stays one, a zero or
// subnormal real becomes the integer 0, and an infinity left by a handled overflow raises 1002.
void identityBuiltin() {
  NumericValue x = *NumericOperand();
  NumericValue* out = NumericOperand();
  if (isIntegerForm(x)) {
    *out = x;
    return;
  }
  // Only a real gets this far. Its bits are passed as two halves, low first, without going through
  // a double.
  SetRealBits(out, x.low, x.high);
}

void matrixProductBuiltin() {
  const ArrayValue* a = numericArray(NumericArrayOperand());
  const ArrayValue* b = numericArray(NumericArrayOperand());
  ArrayValue* c = numericArray(NumericArrayOperand());
  // The three unused operands still have to be consumed; otherwise the first of them would be
  // taken as m and the following sizes would shift too. For m = 2, n = 3 and p = 4, a supplies 6
  // elements, b 12, and c receives 8.
  for (int k = 0; k < 3; ++k) IntegerOperand();
  int32_t m = IntegerOperand();
  int32_t n = IntegerOperand();
  int32_t p = IntegerOperand();
  matrixProduct(a, b, c, m, n, p);
}

// The size n stands between the arrays in the operand order, unlike in the matrix product, where
// the sizes come last. x is both input and result, which is why it alone is not const.
void luSubstitutionBuiltin() {
  const ArrayValue* a = numericArray(NumericArrayOperand());
  int32_t n = IntegerOperand();
  const ArrayValue* perm = numericArray(NumericArrayOperand());
  ArrayValue* x = numericArray(NumericArrayOperand());
  luSubstitute(a, n, perm, x);
}

// With i = 2, j = 5 and k = 3, source elements 2, 3 and 4 go over target elements 5, 6 and 7.
void blockCopyBuiltin() {
  const ArrayValue* src = numericArray(NumericArrayOperand());
  ArrayValue* dst = numericArray(NumericArrayOperand());
  int32_t i = IntegerOperand();
  int32_t j = IntegerOperand();
  int32_t k = IntegerOperand();
  copyElements(src, dst, i, j, k);
}

using K = ElementaryKind;

// The operand text of a row must list the operands in the order its handler reads them, since
// nothing here checks one against the other. The last column names the errors the built-in can
// raise and is left out where there are none to list.
constexpr BuiltinEntry kNumericBuiltins[] = {
    {3, "floor", floorBuiltin, "N x, out N", "the greatest integer not above x"},
    {5, "round to integer", roundBuiltin, "N x, out N", "x rounded to the nearest integer, halves away from zero"},
    {26, "power-of-two exponent", exponentBuiltin, "N x, out I",
     "the binary exponent of x (floor of log2 |x|); -1 for 0"},
    {27, "scale by power of two", scaleBuiltin, "N x, I n, out N", "x times 2 to the power n", "1002"},
    {32, "floored division", flooredDivisionBuiltin, "N x, N y, out N q, out N r",
     "floored division: q = floor(x / y), r = x - q y", "3001, -3051, 1002"},
    {64, "random number", randomBuiltin, "out N", "the next pseudo-random number, in [0, 1)"},
    {65, "square root", elementaryBuiltin<K::squareRoot>, "N x, out N", "the square root of x", "3005"},
    {67, "exponential", elementaryBuiltin<K::exponential>, "N x, out N", "e to the power x", "1003"},
    {68, "natural logarithm", elementaryBuiltin<K::naturalLog>, "N x, out N", "the natural logarithm of x", "3004"},
    {69, "base-2 logarithm", elementaryBuiltin<K::log2>, "N x, out N", "the base-2 logarithm of x", "3004"},
    {70, "base-10 logarithm", elementaryBuiltin<K::log10>, "N x, out N", "the base-10 logarithm of x", "3004"},
    {71, "sine", elementaryBuiltin<K::sine>, "N x, out N", "the sine of x (radians)", "-3050"},
    {72, "cosine", elementaryBuiltin<K::cosine>, "N x, out N", "the cosine of x (radians)", "-3050"},
    {73, "tangent", elementaryBuiltin<K::tangent>, "N x, out N", "the tangent of x (radians)", "-3050"},
    {74, "arc tangent", elementaryBuiltin<K::arcTangent>, "N x, out N", "the arc tangent of x, in (-pi/2, pi/2)"},
    {240, "reseed random numbers", reseedBuiltin, "", "mixes the clock and the process id into the random seed"},
    {304, "arc sine", elementaryBuiltin<K::arcSine>, "N x, out N", "the arc sine of x", "3007"},
    {305, "arc cosine", elementaryBuiltin<K::arcCosine>, "N x, out N", "the arc cosine of x", "3007"},
    {306, "hyperbolic sine", elementaryBuiltin<K::hyperbolicSine>, "N x, out N", "the hyperbolic sine of x", "1003"},
    {307, "hyperbolic cosine", elementaryBuiltin<K::hyperbolicCosine>, "N x, out N", "the hyperbolic cosine of x",
     "1003"},
    {308, "hyperbolic tangent", elementaryBuiltin<K::hyperbolicTangent>, "N x, out N", "the hyperbolic tangent of x"},
    {373, "numeric no-op", noOpBuiltin, "", "does nothing"},
    {374, "numeric identity", identityBuiltin, "N x, out N",
     "x, stored by the number store rule (a zero or subnormal real becomes the integer 0)", "1002"},
    {483, "matrix product", matrixProductBuiltin, "NA a, NA b, NA c, I unused, I unused, I unused, I m, I n, I p",
     "matrix product: c = a b for an m x n matrix a and an n x p matrix b", "1002"},
    {484, "LU substitution", luSubstitutionBuiltin, "NA a, I n, NA perm, inout NA x",
     "the substitution step of an LU solve: solves the decomposed n x n system a in place in x", "3001, 1002"},
    {485, "element block copy", blockCopyBuiltin, "NA source, NA target, I i, I j, I k",
     "copies k elements of source from element i over the elements of target from element j"},
};

}  // namespace

// Called from registerLibraryBuiltins; a new numeric built-in needs a handler and a row in the
// table, and no change here.
void registerNumericBuiltins() { registerBuiltins(kNumericBuiltins, BuiltinGroup::library); }

}  // namespace korvel

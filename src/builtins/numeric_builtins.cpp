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
ArrayValue* numericArray(const VmAddr* cell) {
  ArrayValue* a = cellArray(cell);
  if (a->kind != ElementKind::numeric)
    FatalError("Internal error: a numeric array operand holds a string array");
  return a;
}

void floorBuiltin() {
  NumericValue x = *NumericOperand();
  FloorToInteger(&x, NumericOperand());
}

void roundBuiltin() {
  NumericValue x = *NumericOperand();
  RoundToInteger(&x, NumericOperand());
}

void exponentBuiltin() {
  double x = toDouble(*NumericOperand());
  StoreIntegerResult(powerOfTwoExponent(x));
}

void scaleBuiltin() {
  double x = toDouble(*NumericOperand());
  int32_t n = IntegerOperand();
  setReal(NumericOperand(), scaleByPowerOfTwo(x, n));
}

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

template <ElementaryKind kind>
void elementaryBuiltin() {
  double x = toDouble(*NumericOperand());
  double r = elementaryFunction(kind, x);
  setReal(NumericOperand(), r);
}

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
  SetRealBits(out, x.low, x.high);
}

void matrixProductBuiltin() {
  const ArrayValue* a = numericArray(NumericArrayOperand());
  const ArrayValue* b = numericArray(NumericArrayOperand());
  ArrayValue* c = numericArray(NumericArrayOperand());
  for (int k = 0; k < 3; ++k) IntegerOperand();
  int32_t m = IntegerOperand();
  int32_t n = IntegerOperand();
  int32_t p = IntegerOperand();
  matrixProduct(a, b, c, m, n, p);
}

void luSubstitutionBuiltin() {
  const ArrayValue* a = numericArray(NumericArrayOperand());
  int32_t n = IntegerOperand();
  const ArrayValue* perm = numericArray(NumericArrayOperand());
  ArrayValue* x = numericArray(NumericArrayOperand());
  luSubstitute(a, n, perm, x);
}

void blockCopyBuiltin() {
  const ArrayValue* src = numericArray(NumericArrayOperand());
  ArrayValue* dst = numericArray(NumericArrayOperand());
  int32_t i = IntegerOperand();
  int32_t j = IntegerOperand();
  int32_t k = IntegerOperand();
  copyElements(src, dst, i, j, k);
}

using K = ElementaryKind;

constexpr BuiltinEntry kNumericBuiltins[] = {
    {3, "floor", floorBuiltin},
    {5, "round to integer", roundBuiltin},
    {26, "power-of-two exponent", exponentBuiltin},
    {27, "scale by power of two", scaleBuiltin},
    {32, "floored division", flooredDivisionBuiltin},
    {64, "random number", randomBuiltin},
    {65, "square root", elementaryBuiltin<K::squareRoot>},
    {67, "exponential", elementaryBuiltin<K::exponential>},
    {68, "natural logarithm", elementaryBuiltin<K::naturalLog>},
    {69, "base-2 logarithm", elementaryBuiltin<K::log2>},
    {70, "base-10 logarithm", elementaryBuiltin<K::log10>},
    {71, "sine", elementaryBuiltin<K::sine>},
    {72, "cosine", elementaryBuiltin<K::cosine>},
    {73, "tangent", elementaryBuiltin<K::tangent>},
    {74, "arc tangent", elementaryBuiltin<K::arcTangent>},
    {240, "reseed random numbers", reseedBuiltin},
    {304, "arc sine", elementaryBuiltin<K::arcSine>},
    {305, "arc cosine", elementaryBuiltin<K::arcCosine>},
    {306, "hyperbolic sine", elementaryBuiltin<K::hyperbolicSine>},
    {307, "hyperbolic cosine", elementaryBuiltin<K::hyperbolicCosine>},
    {308, "hyperbolic tangent", elementaryBuiltin<K::hyperbolicTangent>},
    {373, "numeric no-op", noOpBuiltin},
    {374, "numeric identity", identityBuiltin},
    {483, "matrix product", matrixProductBuiltin},
    {484, "LU substitution", luSubstitutionBuiltin},
    {485, "element block copy", blockCopyBuiltin},
};

}  // namespace

void registerNumericBuiltins() { registerBuiltins(kNumericBuiltins); }

}  // namespace korvel

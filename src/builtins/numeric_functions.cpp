#include "builtins/numeric_functions.h"

#include <cmath>

namespace korvel {

namespace {

// The double nearest ln 2: the base-2 logarithm divides by this constant rather than calling
// log2, so its results are those of ln x / ln 2 in double precision.
constexpr double kLn2 = 0.6931471805599453;

void requireAtLeastZero(double x) {
  if (!(x >= 0)) RaiseError(err::kSqrOfNegative);
}

void requirePositive(double x) {
  if (!(x > 0)) RaiseError(err::kLogOfNonPositive);
}

void requireUnitRange(double x) {
  if (!(x >= -1 && x <= 1)) RaiseError(err::kAsinAcosRange);
}

// The trigonometric functions reduce every finite argument, so only an infinity left in a
// variable by a handled overflow has no meaningful value: that is the "too large" argument.
void requireFinite(double x) {
  if (!std::isfinite(x)) RaiseError(err::kTrigArgumentTooLarge);
}

double checkedOverflow(double r) {
  if (std::isinf(r)) RaiseError(err::kFunctionOverflow);
  return r;
}

}  // namespace

double elementaryFunction(ElementaryKind kind, double x) {
  switch (kind) {
    case ElementaryKind::squareRoot: requireAtLeastZero(x); return std::sqrt(x);
    case ElementaryKind::exponential: return checkedOverflow(std::exp(x));
    case ElementaryKind::naturalLog: requirePositive(x); return std::log(x);
    case ElementaryKind::log2: requirePositive(x); return std::log(x) / kLn2;
    case ElementaryKind::log10: requirePositive(x); return std::log10(x);
    case ElementaryKind::sine: requireFinite(x); return std::sin(x);
    case ElementaryKind::cosine: requireFinite(x); return std::cos(x);
    case ElementaryKind::tangent: requireFinite(x); return std::tan(x);
    case ElementaryKind::arcTangent: return std::atan(x);
    case ElementaryKind::arcSine: requireUnitRange(x); return std::asin(x);
    case ElementaryKind::arcCosine: requireUnitRange(x); return std::acos(x);
    case ElementaryKind::hyperbolicSine: return checkedOverflow(std::sinh(x));
    case ElementaryKind::hyperbolicCosine: return checkedOverflow(std::cosh(x));
    case ElementaryKind::hyperbolicTangent: return std::tanh(x);
  }
  FatalError("Internal error: unknown numeric function");
}

int32_t powerOfTwoExponent(double x) {
  int e = 0;
  std::frexp(x, &e);
  return e - 1;
}

double scaleByPowerOfTwo(double x, int32_t n) { return std::ldexp(x, n); }

}  // namespace korvel

// The elementary functions and the power-of-two operations of the numeric built-ins, as pure
// functions of doubles. Each checks its domain before it evaluates, so a domain error leaves the
// result cell untouched; the caller stores the result through the number store rule (setReal),
// which raises 1002 for an infinite value after storing it.
#pragma once

#include <cstdint>

#include "base/errors.h"

namespace korvel {

namespace err {
inline constexpr ErrorCode kFunctionOverflow = 1003;
inline constexpr ErrorCode kLogOfNonPositive = 3004;
inline constexpr ErrorCode kSqrOfNegative = 3005;
inline constexpr ErrorCode kAsinAcosRange = 3007;
inline constexpr ErrorCode kTrigArgumentTooLarge = -3050;
}  // namespace err

// The built-in numbers of the one-argument functions that go through elementaryFunction.
enum class ElementaryKind : uint16_t {
  squareRoot = 65,
  exponential = 67,
  naturalLog = 68,
  log2 = 69,
  log10 = 70,
  sine = 71,
  cosine = 72,
  tangent = 73,
  arcTangent = 74,
  arcSine = 304,
  arcCosine = 305,
  hyperbolicSine = 306,
  hyperbolicCosine = 307,
  hyperbolicTangent = 308,
};

// The function's value at x. Raises the function's domain error (3004, 3005, 3007) before
// evaluating, and 1003 when the exponential or a hyperbolic sine or cosine overflows; the
// exponential's underflow gives 0. A NaN argument fails every domain check.
double elementaryFunction(ElementaryKind kind, double x);

// ⌊log2 |x|⌋ for x ≠ 0, as the exponent that frexp gives minus one; −1 for 0.
int32_t powerOfTwoExponent(double x);

// x·2^n. An overflowing result is infinite, which the store rule turns into 1002; an underflow is
// 0 or subnormal, which it turns into the integer 0.
double scaleByPowerOfTwo(double x, int32_t n);

}  // namespace korvel

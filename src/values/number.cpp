// Numeric value primitives, bit for bit.
//
// The system computed on the x87. Where it works in extended precision (the real path of
// NumAdd and NumSub, and the product q·b of NumDivMod) the exact result was rounded to a 64-bit
// significand in a register and then to a double when stored. That double rounding differs from a
// direct double operation in rare cases (1 + (2^-53 + 2^-105) is 1 after it, 1 + 2^-52 without), so
// those operations go through addExtended and mulExtended below. The rounding primitives' sums
// were exact in the register; they are formed exactly here. Every other operation (NumMul, NumDiv,
// NumDivMod's quotient) is a plain double operation, which SSE performs correctly rounded.
#include "values/number.h"

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "base/errors.h"

namespace korvel {

namespace {

constexpr uint32_t kExponentMask = 0x7FF00000;  // in the high word
constexpr uint64_t kMagnitudeMask = 0x7FFFFFFFFFFFFFFF;
constexpr uint64_t kNegativeAdjustment = 21;       // units in the last place
constexpr uint32_t kRoundingExponentLimit = 1066;  // biased exponent; above it |d| >= 2^44

// A real quotient of NumDivMod of this magnitude or more raises -3051. The original stored it at
// start-up; its bits are fixed, so it is a constant here.
constexpr double kDivModQuotientLimit = std::bit_cast<double>(uint64_t{0x42D6BCC41E900020});
static_assert(kDivModQuotientLimit == 100000000000000.5);

// The x87 format: 64-bit significand and a 15-bit exponent. On x86-64 Linux the x87 runs with
// extended precision control, so long double arithmetic is the original's register arithmetic.
// Elsewhere long double is double (64-bit ARM Windows, 32-bit ARM) or a 113-bit quad (AArch64
// Linux), neither of which rounds like the x87, so the portable model takes over.
constexpr bool kLongDoubleIsX87 = LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384;

int32_t integerOf(const NumericValue& v) { return static_cast<int32_t>(v.low); }

uint32_t exponentField(const NumericValue& v) { return (v.high & kExponentMask) >> 20; }

NumericValue cellFromBits(uint64_t bits) {
  return NumericValue{static_cast<uint32_t>(bits), static_cast<uint32_t>(bits >> 32)};
}

// Returns the x87 result for an exact value v = hi + lo, where hi is the double nearest v and lo
// is exact: v rounded to a 64-bit significand, then to a double. The two differ from hi only when
// the first rounding lands on the midpoint between hi and its neighbour toward v; the second then
// goes to the even one of the two. Within the binade of that interval the 64-bit grid is 2^11 times
// finer than the double's, so the midpoint is reached when |lo| >= gap/2 − gap/2^12 (a tie on the
// 64-bit grid goes to the midpoint, which is even there). That ratio holds for v outside the
// subnormal range; callers guarantee it (see addExtendedModel and mulExtendedModel).
double roundTwiceViaExtended(double hi, double lo) {
  if (lo == 0) {
    return hi;
  }
  double neighbour = std::nextafter(hi, std::copysign(std::numeric_limits<double>::infinity(), lo));
  // Beyond the largest double the neighbour is 2^1024, one gap of the last binade away.
  double gap = std::isinf(neighbour) ? hi - std::nextafter(hi, 0.0) : neighbour - hi;
  // Both products are exact: lo and gap are multiples of 2^-1074 far below the overflow range.
  if (std::fabs(lo) * 4096.0 < std::fabs(gap) * 2047.0) {
    return hi;
  }
  bool hiIsEven = (std::bit_cast<uint64_t>(hi) & 1) == 0;
  return hiIsEven ? hi : neighbour;
}

// Kept out of line so that the compiler cannot evaluate it speculatively beside the exact case.
[[gnu::noinline]] double addRoundedTwice(double x, double y) {
  if constexpr (kLongDoubleIsX87) {
    return static_cast<double>(static_cast<long double>(x) + static_cast<long double>(y));
  } else {
    return detail::addExtendedModel(x, y);
  }
}

double addExtended(double x, double y) {
  // Most sums are far from the midpoints where the double rounding matters (see
  // sumSurvivesExtendedRounding), and the plain sum costs far less than a trip through the x87
  // registers.
  double sum = x + y;
  if (sumSurvivesExtendedRounding(x, y, sum)) return sum;
  return addRoundedTwice(x, y);
}

double mulExtended(double x, double y) {
  if constexpr (kLongDoubleIsX87) {
    return static_cast<double>(static_cast<long double>(x) * static_cast<long double>(y));
  } else {
    return detail::mulExtendedModel(x, y);
  }
}

// Stores an integral double in integer form when it lies in the 32-bit range, else as a real.
void storeIntegral(NumericValue* out, double r) {
  if (r >= -2147483648.0 && r <= 2147483647.0) {
    SetInteger(out, static_cast<int32_t>(r));
    return;
  }
  setReal(out, r);
}

// The magnitude of a real after step 1 of the rounding primitives: a negative real's 64-bit
// pattern decreased by 21. The sign bit is never borrowed from (a crafted tiny negative pattern
// becomes 0), so the result is a magnitude.
double adjustedMagnitude(const NumericValue& v, bool negative) {
  uint64_t magnitude = cellBits(v) & kMagnitudeMask;
  if (negative) {
    magnitude = magnitude > kNegativeAdjustment ? magnitude - kNegativeAdjustment : 0;
  }
  return std::bit_cast<double>(magnitude);
}

// True when the integer division path applies and has stored both results. The quotient of
// -2147483648 / -1 is not a 32-bit integer; that case goes the real way, which gives the real
// 2147483648 and the integer remainder 0, as NumDiv gives the real 2147483648.
bool integerDivMod(int64_t a, int64_t b, NumericValue* quotient, NumericValue* remainder) {
  int64_t q = a / b;
  int64_t r = a - q * b;
  if (r != 0 && (r < 0) != (b < 0)) {
    q -= 1;
    r += b;
  }
  if (q > std::numeric_limits<int32_t>::max()) {
    return false;
  }
  SetInteger(quotient, static_cast<int32_t>(q));
  SetInteger(remainder, static_cast<int32_t>(r));
  return true;
}

void realDivMod(const NumericValue& a, const NumericValue& b, NumericValue* quotient, NumericValue* remainder) {
  setReal(quotient, toDouble(a) / toDouble(b));
  if (!isIntegerForm(*quotient) && std::fabs(toDouble(*quotient)) >= kDivModQuotientLimit) {
    RaiseError(err::kInaccurateArgument);
  }
  FloorToInteger(quotient, quotient);
  NumericValue product = cellFromBits(std::bit_cast<uint64_t>(mulExtended(toDouble(*quotient), toDouble(b))));
  // A NaN with this pattern would read as an integer; finite q and b never give one.
  if (isIntegerForm(product)) {
    RaiseError(err::kSystemError);
  }
  // Infinity raises 1002 here; zero or subnormal becomes the integer 0, and a - 0 is a.
  SetRealBits(&product, product.low, product.high);
  NumSub(&a, &product, remainder);
}

}  // namespace

namespace detail {

// Sums of doubles meet roundTwiceViaExtended's condition: lo is non-zero only when the exact sum
// needs more bits than hi has, and as both addends are multiples of 2^-1074 that puts hi at
// 2^-1021 or above. The error lo of the rounded sum is exact (Knuth's two-sum).
double addExtendedModel(double x, double y) {
  double sum = x + y;
  if (!std::isfinite(sum)) {
    return sum;
  }
  double yPart = sum - x;
  double lo = (x - (sum - yPart)) + (y - yPart);
  return roundTwiceViaExtended(sum, lo);
}

// The fused multiply-add gives the exact error of the rounded product when the product is not
// tiny. NumDivMod's product q·b has |q| >= 1 integral and |b| >= 2^-1022 whenever it is non-zero,
// which satisfies that. A product that overflows the double range overflows after the double
// rounding too (rounding is monotonic), so an infinite hi is the answer.
double mulExtendedModel(double x, double y) {
  double product = x * y;
  if (!std::isfinite(product) || product == 0) {
    return product;
  }
  return roundTwiceViaExtended(product, std::fma(x, y, -product));
}

}  // namespace detail

void SetRealBits(NumericValue* cell, uint32_t low, uint32_t high) {
  uint32_t exponent = (high & kExponentMask) >> 20;
  if (exponent == 0) {
    SetInteger(cell, 0);
    return;
  }
  if (exponent == 0x7FF) {
    // Infinity is stored first so that a handler finds the overflowing value. A NaN is
    // not: its pattern might carry the integer tag, and no operation on valid values yields one.
    bool infinite = (high & 0x000FFFFF) == 0 && low == 0;
    if (infinite) {
      cell->low = low;
      cell->high = high;
    }
    RaiseError(err::kOverflow);
  }
  cell->low = low;
  cell->high = high;
}

void setReal(NumericValue* cell, double d) {
  uint64_t bits = std::bit_cast<uint64_t>(d);
  SetRealBits(cell, static_cast<uint32_t>(bits), static_cast<uint32_t>(bits >> 32));
}

void NumAdd(const NumericValue* a, const NumericValue* b, NumericValue* out) {
  if (isIntegerForm(*a) && isIntegerForm(*b)) {
    uint32_t sum = a->low + b->low;
    bool differentSigns = ((a->low ^ b->low) >> 31) != 0;
    bool signOfFirst = ((sum ^ a->low) >> 31) == 0;
    if (differentSigns || signOfFirst) {
      SetInteger(out, static_cast<int32_t>(sum));
      return;
    }
  }
  setReal(out, addExtended(toDouble(*a), toDouble(*b)));
}

void NumSub(const NumericValue* a, const NumericValue* b, NumericValue* out) {
  if (isIntegerForm(*a) && isIntegerForm(*b)) {
    uint32_t difference = a->low - b->low;
    bool sameSigns = ((a->low ^ b->low) >> 31) == 0;
    bool signOfFirst = ((difference ^ a->low) >> 31) == 0;
    if (sameSigns || signOfFirst) {
      SetInteger(out, static_cast<int32_t>(difference));
      return;
    }
  }
  // The second operand negated exactly, then added as NumAdd adds.
  setReal(out, addExtended(toDouble(*a), -toDouble(*b)));
}

void NumMul(const NumericValue* a, const NumericValue* b, NumericValue* out) {
  if (isIntegerForm(*a) && isIntegerForm(*b)) {
    int64_t x = integerOf(*a);
    int64_t y = integerOf(*b);
    // |x| + |y| <= 92681 bounds |x·y| by 46340·46341 < 2^31.
    if (std::abs(x) + std::abs(y) <= 92681) {
      SetInteger(out, static_cast<int32_t>(x * y));
      return;
    }
  }
  setReal(out, toDouble(*a) * toDouble(*b));
}

// A real divisor is never 0 in a valid cell (a real zero is stored as the integer 0); a crafted
// real 0.0 gives an infinite or NaN quotient and so 1002.
void NumDiv(const NumericValue* a, const NumericValue* b, NumericValue* out) {
  if (isIntegerForm(*b) && integerOf(*b) == 0) {
    RaiseError(err::kDivisionByZero);
  }
  if (isIntegerForm(*a) && isIntegerForm(*b)) {
    int64_t x = integerOf(*a);
    int64_t y = integerOf(*b);
    // In 64 bits -2147483648 / -1 is defined; its quotient is not a 32-bit integer.
    if (x % y == 0 && x / y <= std::numeric_limits<int32_t>::max()) {
      SetInteger(out, static_cast<int32_t>(x / y));
      return;
    }
  }
  setReal(out, toDouble(*a) / toDouble(*b));
}

void NumDivMod(const NumericValue* a, const NumericValue* b, NumericValue* quotient, NumericValue* remainder) {
  // Copies, because the results may be written over the operands before the remainder is formed.
  const NumericValue x = *a;
  const NumericValue y = *b;
  if (isIntegerForm(y) && integerOf(y) == 0) {
    RaiseError(err::kDivisionByZero);
  }
  if (isIntegerForm(x) && isIntegerForm(y) && integerDivMod(integerOf(x), integerOf(y), quotient, remainder)) {
    return;
  }
  realDivMod(x, y, quotient, remainder);
}

// Reals of 2^44 and more (which include infinities and NaNs) are copied: their last places are at
// least 2^-8, and the original left them alone even where they carry fractional bits.
bool isCopiedByRounding(const NumericValue& v) { return isIntegerForm(v) || exponentField(v) > kRoundingExponentLimit; }

// Step 2 adds one half to the adjusted magnitude and clears the fraction bits. The original did it
// in an x87 register, where the sum of a magnitude below 2^44 and 0.5 (or 1.0) is exact. A double
// sum is not: 0.49999999999999994 + 0.5 rounds to 1.0. So the integer part of the exact sum is
// formed from the magnitude's own integer and fraction parts, both exact.
void RoundToInteger(const NumericValue* cell, NumericValue* out) {
  if (isCopiedByRounding(*cell)) {
    *out = *cell;
    return;
  }
  bool negative = (cell->high >> 31) != 0;
  double magnitude = adjustedMagnitude(*cell, negative);
  double whole = std::trunc(magnitude);
  double rounded = magnitude - whole >= 0.5 ? whole + 1.0 : whole;
  storeIntegral(out, negative ? -rounded : rounded);
}

// A negative real, adjusted, minus 1.0 and truncated toward zero: exactly -(trunc(magnitude) + 1),
// which a double subtraction would miss for magnitudes just below a power of two (the sum rounds up
// to the next integer).
void FloorToInteger(const NumericValue* cell, NumericValue* out) {
  if (isCopiedByRounding(*cell)) {
    *out = *cell;
    return;
  }
  bool negative = (cell->high >> 31) != 0;
  double whole = std::trunc(adjustedMagnitude(*cell, negative));
  storeIntegral(out, negative ? -(whole + 1.0) : whole);
}

double MaxNumber() { return std::numeric_limits<double>::max(); }

int32_t integerValue(const NumericValue& v) {
  if (isIntegerForm(v)) {
    return integerOf(v);
  }
  NumericValue rounded;
  RoundToInteger(&v, &rounded);
  if (isIntegerForm(rounded)) {
    return integerOf(rounded);
  }
  bool negative = (v.high >> 31) != 0;
  return negative ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max();
}

}  // namespace korvel

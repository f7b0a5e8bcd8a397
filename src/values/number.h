// Numeric cells: 8 bytes, low word first. The high word 0xFFFFFFFF marks the integer form (the low
// word is then a signed 32-bit value); any other pattern is an IEEE 754 double.
//
// Invariants kept by every primitive below that produces a real: an exponent field of 0 (zero or
// subnormal, either sign) is stored as the integer 0; ±infinity raises 1002 "Overflow." after the
// value has been stored (a program that handles 1002 finds the overflowing value in the result
// variable); a NaN raises 1002 and is never stored, so no stored real has the high word
// 0xFFFFFFFF. Arithmetic never turns an integral real into the integer form: only the rounding
// primitives do. Every primitive reads its operands before it writes a result, so a result cell
// may be one of the operand cells.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

namespace korvel {

// Alignment 1 (values/unaligned.h): a corrupt image can put a cell on any byte.
struct [[gnu::packed]] NumericValue {
  uint32_t low;
  uint32_t high;
};
static_assert(sizeof(NumericValue) == 8 && alignof(NumericValue) == 1);

inline constexpr uint32_t kIntegerTag = 0xFFFFFFFF;

inline bool isIntegerForm(const NumericValue& v) { return v.high == kIntegerTag; }

inline void SetInteger(NumericValue* cell, int32_t v) {
  cell->low = static_cast<uint32_t>(v);
  cell->high = kIntegerTag;
}

// The 8 bytes of a cell as one 64-bit pattern (the double's bits for a real).
inline uint64_t cellBits(const NumericValue& v) { return (static_cast<uint64_t>(v.high) << 32) | v.low; }

// The value as a double: exact for the integer form, the stored bits for a real.
inline double toDouble(const NumericValue& v) {
  if (isIntegerForm(v)) return static_cast<double>(static_cast<int32_t>(v.low));
  return std::bit_cast<double>(cellBits(v));
}

// Stores the double whose bits are high:low under the invariants above: exponent field 0 gives the
// integer 0; ±infinity is stored and then raises 1002; a NaN raises 1002 and leaves the cell as it
// was.
void SetRealBits(NumericValue* cell, uint32_t low, uint32_t high);
// SetRealBits with the bits of d.
void setReal(NumericValue* cell, double d);

// Stores the real d when it is normal and finite, which is all SetRealBits would do with it;
// false, leaving out alone, for zero, subnormals, infinities and NaNs, which need SetRealBits.
inline bool storeNormalReal(NumericValue* out, double d) {
  uint64_t bits = std::bit_cast<uint64_t>(d);
  uint32_t exponent = static_cast<uint32_t>(bits >> 52) & 0x7FF;
  if (exponent == 0 || exponent == 0x7FF) return false;
  out->low = static_cast<uint32_t>(bits);
  out->high = static_cast<uint32_t>(bits >> 32);
  return true;
}

// True when sum, the double nearest x + y, is also what rounding x + y through extended precision
// gives. The two roundings can move off sum only when the exact error lo of sum (Knuth's two-sum)
// comes within 1/4096 of half the gap to sum's neighbour toward it (see roundTwiceViaExtended in
// number.cpp). An exact sum always stands. Otherwise, when sum is normal, not a power of two and
// its ulp is a normal double, the gap on either side is one ulp and the test is that of
// roundTwiceViaExtended; every other case (and an infinite or NaN sum) answers false, which sends
// the caller the long way. This keeps nearly every sum of reals off the slow extended path.
inline bool sumSurvivesExtendedRounding(double x, double y, double sum) {
  double yPart = sum - x;
  double lo = (x - (sum - yPart)) + (y - yPart);
  if (lo == 0) return true;
  uint64_t bits = std::bit_cast<uint64_t>(sum);
  uint32_t exponent = static_cast<uint32_t>(bits >> 52) & 0x7FF;
  if ((bits << 12) == 0 || exponent <= 52 || exponent == 0x7FF) return false;
  double ulp = std::bit_cast<double>(uint64_t{exponent - 52} << 52);
  // Both products are exact: lo is at most half an ulp, far below the overflow range.
  return std::fabs(lo) * 4096.0 < ulp * 2047.0;
}

// The real sum as NumAdd stores it, for the cases that need neither the extended path nor an
// error: false, leaving out alone, for every other case.
inline bool storeRealSum(double x, double y, NumericValue* out) {
  double sum = x + y;
  if (!sumSurvivesExtendedRounding(x, y, sum)) return false;
  return storeNormalReal(out, sum);
}

// The common cases of the four operations, inline for the instruction loop: each stores exactly
// what the full operation would store, or returns false, leaving out alone, when only the full
// operation can tell (a result that needs SetRealBits, the extended path, or an error).
inline bool numAddFast(const NumericValue* a, const NumericValue* b, NumericValue* out) {
  if (isIntegerForm(*a) && isIntegerForm(*b)) {
    int32_t sum;
    if (!__builtin_add_overflow(static_cast<int32_t>(a->low), static_cast<int32_t>(b->low), &sum)) {
      SetInteger(out, sum);
      return true;
    }
  }
  return storeRealSum(toDouble(*a), toDouble(*b), out);
}

inline bool numSubFast(const NumericValue* a, const NumericValue* b, NumericValue* out) {
  if (isIntegerForm(*a) && isIntegerForm(*b)) {
    int32_t difference;
    if (!__builtin_sub_overflow(static_cast<int32_t>(a->low), static_cast<int32_t>(b->low), &difference)) {
      SetInteger(out, difference);
      return true;
    }
  }
  return storeRealSum(toDouble(*a), -toDouble(*b), out);
}

inline bool numMulFast(const NumericValue* a, const NumericValue* b, NumericValue* out) {
  if (isIntegerForm(*a) && isIntegerForm(*b)) {
    int64_t x = static_cast<int32_t>(a->low);
    int64_t y = static_cast<int32_t>(b->low);
    // |x| + |y| <= 92681 bounds |x·y| by 46340·46341 < 2^31.
    if ((x < 0 ? -x : x) + (y < 0 ? -y : y) <= 92681) {
      SetInteger(out, static_cast<int32_t>(x * y));
      return true;
    }
  }
  return storeNormalReal(out, toDouble(*a) * toDouble(*b));
}

inline bool numDivFast(const NumericValue* a, const NumericValue* b, NumericValue* out) {
  if (isIntegerForm(*b)) {
    if (b->low == 0) return false;  // 3001
    if (isIntegerForm(*a)) {
      int64_t x = static_cast<int32_t>(a->low);
      int64_t y = static_cast<int32_t>(b->low);
      // In 64 bits -2147483648 / -1 is defined; its quotient is not a 32-bit integer.
      if (x % y == 0 && x / y <= INT32_MAX) {
        SetInteger(out, static_cast<int32_t>(x / y));
        return true;
      }
    }
  }
  return storeNormalReal(out, toDouble(*a) / toDouble(*b));
}

// Arithmetic: an integer result when both operands are integers and the integer path
// of the operation applies, else a real stored through SetRealBits. Errors: 1002 for an infinite
// (or NaN) real result; NumDiv raises 3001 for the integer divisor 0.
void NumAdd(const NumericValue* a, const NumericValue* b, NumericValue* out);
void NumSub(const NumericValue* a, const NumericValue* b, NumericValue* out);
void NumMul(const NumericValue* a, const NumericValue* b, NumericValue* out);
void NumDiv(const NumericValue* a, const NumericValue* b, NumericValue* out);

// Floored division: quotient := ⌊a / b⌋, remainder := a − quotient·b (its sign is that of b).
// Errors: 3001 for the integer divisor 0; 1002 when the quotient or the product quotient·b is
// infinite; -3051 when the real quotient has magnitude 100000000000000.5 or more. The cells are
// written in the order of the algorithm, so after an error the quotient cell may already hold the
// (real or floored) quotient; the remainder cell is written last. quotient and remainder may be
// operand cells but must differ from each other.
void NumDivMod(const NumericValue* a, const NumericValue* b, NumericValue* quotient, NumericValue* remainder);

// 1 when a < b (by value), else 0.
inline int NumLess(const NumericValue* a, const NumericValue* b) {
  if (isIntegerForm(*a) && isIntegerForm(*b)) return static_cast<int32_t>(a->low) < static_cast<int32_t>(b->low);
  return toDouble(*a) < toDouble(*b);
}
// 1 when a = b, else 0: integers by value, otherwise the two doubles' bit patterns.
inline int NumEqual(const NumericValue* a, const NumericValue* b) {
  if (isIntegerForm(*a) && isIntegerForm(*b)) return a->low == b->low;
  return std::bit_cast<uint64_t>(toDouble(*a)) == std::bit_cast<uint64_t>(toDouble(*b));
}
// Sign tests by value: 0 is neither negative nor positive.
inline int IsNegative(const NumericValue* a) {
  return isIntegerForm(*a) ? static_cast<int32_t>(a->low) < 0 : toDouble(*a) < 0;
}
inline int IsPositive(const NumericValue* a) {
  return isIntegerForm(*a) ? static_cast<int32_t>(a->low) > 0 : toDouble(*a) > 0;
}

// Rounds to the nearest integer, halves away from zero after negative reals have been shrunk by 21
// units in the last place (so 2.5 -> 3, -2.5 -> -2). Integers and reals of magnitude 2^44 or more
// are copied unchanged; a result in the 32-bit range is stored in integer form, else as a real.
void RoundToInteger(const NumericValue* cell, NumericValue* out);
// The greatest integer not above the value, with the same 21-units adjustment of negative reals
// (so -2.5 -> -3, and -3 with its magnitude up to 20 units larger -> -3) and the same forms.
void FloorToInteger(const NumericValue* cell, NumericValue* out);

// The largest real, 1.7976931348623157e308.
double MaxNumber();

// The value as a 32-bit integer, as IntegerOperand reads it: the integer form gives its
// value; a real is rounded by RoundToInteger, and a result outside the 32-bit range saturates to
// 2147483647, or to -2147483648 when the real is negative (its sign bit is set).
int32_t integerValue(const NumericValue& v);

namespace detail {
// The portable model of the x87's extended-precision arithmetic: the exact result rounded to a
// 64-bit significand, then to a double. number.cpp uses the hardware's long double where it is the
// x87 format and these elsewhere; they are declared here so the tests can check one against the
// other. Both require results outside the subnormal range unless exact (see number.cpp).
double addExtendedModel(double x, double y);
double mulExtendedModel(double x, double y);
}  // namespace detail

}  // namespace korvel

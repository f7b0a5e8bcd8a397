// The numeric primitives, checked bit for bit: every expectation names the form
// (integer or real) and the exact pattern of the result cell.
#include "values/number.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "base/errors.h"
#include "support/value_testing.h"

namespace korvel {

// Shows a cell as gtest prints it: "integer 3" or "real 3.5 (0x400C000000000000)".
void PrintTo(const NumericValue& v, std::ostream* os) {
  // The longest real text is 50 characters: 5 for "real ", up to 24 for the number (as in
  // -1.7976931348623157e+308) and 21 for the bracketed pattern. snprintf would cut longer text
  // rather than overrun the buffer.
  char text[96];
  if (isIntegerForm(v)) {
    // The low word is unsigned, so the cast is what makes 0xFFFFFFFF print as -1.
    std::snprintf(text, sizeof text, "integer %d", static_cast<int32_t>(v.low));
  } else {
    // 17 significant digits tell any two finite doubles apart, and the pattern also shows what the
    // digits don't, such as the bits of a NaN.
    std::snprintf(text, sizeof text, "real %.17g (0x%016llX)", std::bit_cast<double>(cellBits(v)),
                  static_cast<unsigned long long>(cellBits(v)));
  }
  *os << text;
}

namespace {

using testing::raisedBy;

// Goes through SetInteger, so the tables expect the same integer form that the library itself
// writes.
NumericValue I(int32_t v) {
  NumericValue cell;
  SetInteger(&cell, v);
  return cell;
}

// A real cell holding exactly these bits, without the store rule.
NumericValue bitsCell(uint64_t bits) {
  // The low word comes first in the cell. Since nothing is checked, this can build cells that
  // SetRealBits refuses or turns into the integer 0, such as a subnormal or a real 0.0.
  return NumericValue{static_cast<uint32_t>(bits), static_cast<uint32_t>(bits >> 32)};
}

// R(0.0) would be a real zero, which is not what the store rule leaves for a zero result. Expected
// zeros are therefore written I(0), and R(kPlusInf) can name a stored infinity without raising.
NumericValue R(double d) { return bitsCell(std::bit_cast<uint64_t>(d)); }

// gtest finds PrintTo by argument-dependent lookup, which doesn't look into unnamed namespaces.
// That is why PrintTo stands outside the one that holds these helpers.
std::string show(const NumericValue& v) { return ::testing::PrintToString(v); }

::testing::AssertionResult sameCell(const NumericValue& actual, const NumericValue& expected) {
  // Compares the patterns, not the numbers: I(3) and R(3.0) are equal to NumEqual but differ here,
  // so a result in the wrong form fails. Comparing bits also keeps 0.0 and -0.0 apart.
  if (cellBits(actual) == cellBits(expected)) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "got " << show(actual) << ", want " << show(expected);
}

// 2^44, the magnitude from which rounding and flooring copy their input. Doubles there are still
// 2^-8 apart, so a copied value such as 2^44 + 0.5 can keep a fraction.
constexpr double kTwoTo44 = 17592186044416.0;
constexpr double kMax = std::numeric_limits<double>::max();
constexpr double kPlusInf = std::numeric_limits<double>::infinity();
// 2^-53 + 2^-105: added to 1 it rounds to 1 + 2^-52 in one rounding but to 1 after the x87's two.
const double kJustOverHalfUlp = std::bit_cast<double>(uint64_t{0x3CA0000000000001});
// The starting content of result cells. It is a tiny normal real that no operation here should
// produce, so finding it afterwards shows that nothing was written, and a missing store can't pass
// for a right result.
const NumericValue kUntouched = bitsCell(0x0123456789ABCDEF);

using BinaryOp = void (*)(const NumericValue*, const NumericValue*, NumericValue*);

// A case in which the operation returns normally. The form of `want` matters as much as its value.
struct BinaryCase {
  const char* what;
  NumericValue a, b;
  NumericValue want;
};

void checkBinaryTable(BinaryOp op, const std::vector<BinaryCase>& cases) {
  for (const BinaryCase& c : cases) {
    // Set afresh for each case, so that an operation which stores nothing can't pass on the result
    // of the row before.
    NumericValue out = kUntouched;
    op(&c.a, &c.b, &out);
    EXPECT_TRUE(sameCell(out, c.want)) << c.what;
  }
}

// A case that must raise. It also fixes what the result cell holds afterwards: an infinity is
// stored before the raise, while a NaN or an integer zero divisor leaves the cell as it was.
struct RaisingCase {
  const char* what;
  NumericValue a, b;
  ErrorCode code;
  NumericValue outAfter;  // the result cell after the raise
};

void checkRaisingTable(BinaryOp op, const std::vector<RaisingCase>& cases) {
  for (const RaisingCase& c : cases) {
    NumericValue out = kUntouched;
    // `out` is captured by reference and lives outside the lambda, so whatever was stored before
    // the raise can still be checked on the next line.
    EXPECT_EQ(raisedBy([&] { op(&c.a, &c.b, &out); }), c.code) << c.what;
    EXPECT_TRUE(sameCell(out, c.outAfter)) << c.what;
  }
}

// --- The store rule ---------------------------------------------------------------------------

TEST(NumSetRealBits, KeepsNormalRealsAsTheyAre) {
  // 3.0 must stay real although it is integral, and DBL_MIN, the smallest normal magnitude, must
  // survive because the values that collapse to the integer 0 begin right below it.
  for (double d : {1.5, -1.5, 3.0, DBL_MIN, -DBL_MIN, kMax, -kMax, 1e-300}) {
    NumericValue cell = kUntouched;
    setReal(&cell, d);
    EXPECT_TRUE(sameCell(cell, R(d))) << d;
  }
}

TEST(NumSetRealBits, ZeroAndSubnormalsOfEitherSignBecomeTheInteger0) {
  // What these have in common is an exponent field of 0. 0x800FFFFFFFFFFFFF has every fraction bit
  // set and is the last pattern before -DBL_MIN, so the rows reach both ends of the range.
  const uint64_t patterns[] = {
      0x0000000000000000,  // +0.0
      0x8000000000000000,  // -0.0
      0x0000000000000001,  // smallest subnormal
      0x800FFFFFFFFFFFFF,  // largest negative subnormal
      std::bit_cast<uint64_t>(1e-320),
  };
  for (uint64_t bits : patterns) {
    NumericValue cell = kUntouched;
    SetRealBits(&cell, static_cast<uint32_t>(bits), static_cast<uint32_t>(bits >> 32));
    EXPECT_TRUE(sameCell(cell, I(0))) << std::hex << bits;
  }
  // The same rule must hold when the value arrives as a double instead of two words. 1e-320 lies
  // below DBL_MIN, about 2.2e-308, and is therefore subnormal.
  NumericValue cell = kUntouched;
  setReal(&cell, 1e-320);
  EXPECT_TRUE(sameCell(cell, I(0)));
}

TEST(NumSetRealBits, InfinityIsStoredAndRaises1002) {
  for (double d : {kPlusInf, -kPlusInf}) {
    NumericValue cell = kUntouched;
    EXPECT_EQ(raisedBy([&] { setReal(&cell, d); }), err::kOverflow);
    EXPECT_TRUE(sameCell(cell, R(d)));
  }
}

// No NaN is ever stored: one with the high word 0xFFFFFFFF would read as an integer.
TEST(NumSetRealBits, NaNRaises1002AndLeavesTheCell) {
  // Two quiet NaNs of either sign, a signalling one, and one whose words would read back as the
  // integer 5 if they were stored.
  for (uint64_t bits : {uint64_t{0x7FF8000000000000}, uint64_t{0xFFF8000000000000}, uint64_t{0x7FF0000000000001},
                        uint64_t{0xFFFFFFFF00000005}}) {
    NumericValue cell = kUntouched;
    // The pattern is passed as two words, so no floating-point move in the test can quiet the
    // signalling NaN on its way in.
    EXPECT_EQ(raisedBy([&] { SetRealBits(&cell, static_cast<uint32_t>(bits), static_cast<uint32_t>(bits >> 32)); }),
              err::kOverflow);
    EXPECT_TRUE(sameCell(cell, kUntouched)) << std::hex << bits;
  }
}

TEST(NumToDouble, IntegersConvertExactly) {
  EXPECT_EQ(toDouble(I(-2147483648)), -2147483648.0);
  EXPECT_EQ(toDouble(I(2147483647)), 2147483647.0);
  EXPECT_EQ(toDouble(R(2.5)), 2.5);
  EXPECT_EQ(MaxNumber(), 1.7976931348623157e308);
  // The decimal literal above could hide a slip in the last place. The pattern can't: the highest
  // finite exponent with all 52 fraction bits set.
  EXPECT_EQ(std::bit_cast<uint64_t>(MaxNumber()), 0x7FEFFFFFFFFFFFFFu);
}

// --- Arithmetic ---------------------------------------------------------------------------------

TEST(NumAdd, Table) {
  // Two integers give an integer while the sum fits 32 bits and otherwise the exact real; one real
  // operand makes the result real unless it is zero or subnormal. In the two-roundings row, 1 +
  // 2^-53 + 2^-105 first loses the 2^-105, because 64-bit significands near 1 are 2^-63 apart.
  // That leaves 1 + 2^-53, a tie between 1 and 1 + 2^-52, which goes to the even 1.
  checkBinaryTable(NumAdd, {
                               {"small integers", I(1), I(2), I(3)},
                               {"largest integer sum", I(2147483646), I(1), I(2147483647)},
                               {"overflow upward", I(2147483647), I(1), R(2147483648.0)},
                               {"overflow of both maxima", I(2147483647), I(2147483647), R(4294967294.0)},
                               {"overflow downward", I(-2147483648), I(-1), R(-2147483649.0)},
                               {"smallest integer sum", I(-1), I(-2147483647), I(-2147483648)},
                               {"different signs never overflow", I(-2147483648), I(2147483647), I(-1)},
                               {"integer cancellation", I(5), I(-5), I(0)},
                               {"integral reals stay real", R(2.5), R(0.5), R(3.0)},
                               {"integer and real", I(3), R(0.5), R(3.5)},
                               {"real cancellation gives integer 0", R(0.5), R(-0.5), I(0)},
                               {"subnormal sum gives integer 0", R(1.5 * DBL_MIN), R(-DBL_MIN), I(0)},
                               {"extended precision, two roundings", R(1.0), R(kJustOverHalfUlp), R(1.0)},
                               {"extended precision, negative", R(-1.0), R(-kJustOverHalfUlp), R(-1.0)},
                               {"largest real", R(kMax), I(1), R(kMax)},
                           });
  // The single rounding the case above must not be mistaken for.
  ASSERT_EQ(1.0 + kJustOverHalfUlp, std::nextafter(1.0, 2.0));
}

TEST(NumAdd, InfiniteSumRaises1002AfterStoring) {
  // The infinite sums are stored and then raise, as SetRealBits does with an infinity. The last
  // row needs operands that are already infinite, which R can build without raising.
  checkRaisingTable(NumAdd, {
                                {"max + max", R(kMax), R(kMax), err::kOverflow, R(kPlusInf)},
                                {"-max - max", R(-kMax), R(-kMax), err::kOverflow, R(-kPlusInf)},
                                {"inf - inf is NaN, not stored", R(kPlusInf), R(-kPlusInf), err::kOverflow, kUntouched},
                            });
}

TEST(NumSub, Table) {
  // An integer difference can overflow only when the signs differ. Subtraction can't be done by
  // negating b in 32 bits: for b = -2147483648 that overflows, although -1 - b is 2147483647 and
  // fits. The last row reaches the double rounding of the addition table by way of a negative b.
  checkBinaryTable(NumSub, {
                               {"small integers", I(5), I(7), I(-2)},
                               {"0 - (-2147483648)", I(0), I(-2147483648), R(2147483648.0)},
                               {"-1 - (-2147483648)", I(-1), I(-2147483648), I(2147483647)},
                               {"2147483647 - (-1)", I(2147483647), I(-1), R(2147483648.0)},
                               {"-1 - 2147483647", I(-1), I(2147483647), I(-2147483648)},
                               {"-2 - 2147483647", I(-2), I(2147483647), R(-2147483649.0)},
                               {"same signs never overflow", I(-2147483648), I(-2147483648), I(0)},
                               {"integral reals stay real", R(3.5), R(0.5), R(3.0)},
                               {"real minus integer", R(3.5), I(3), R(0.5)},
                               {"real cancellation gives integer 0", R(1.5), R(1.5), I(0)},
                               {"extended precision, two roundings", R(1.0), R(-kJustOverHalfUlp), R(1.0)},
                           });
  checkRaisingTable(NumSub, {
                                {"-max - max", R(-kMax), R(kMax), err::kOverflow, R(-kPlusInf)},
                            });
}

TEST(NumMul, Table) {
  // The integer path is chosen by |a| + |b| <= 92681, not by whether the product fits. With that
  // sum the largest product is 46340 x 46341 = 2147441940, which fits; one more allows 46341 x
  // 46341 = 2147488281, which doesn't. So 2 x 1000000 comes out real although it would fit. The
  // magnitude of -2147483648 must be taken as 2147483648, or the row with 1 would wrongly pass the
  // test.
  checkBinaryTable(NumMul, {
                               {"46340 squared stays an integer", I(46340), I(46340), I(2147395600)},
                               {"sum of magnitudes 92681", I(46340), I(46341), I(2147441940)},
                               {"negative, sum 92681", I(-46340), I(46341), I(-2147441940)},
                               {"46341 squared is a real", I(46341), I(46341), R(2147488281.0)},
                               {"1 x 92680", I(1), I(92680), I(92680)},
                               {"1 x 92681 goes real", I(1), I(92681), R(92681.0)},
                               {"fits, but the rule says real", I(2), I(1000000), R(2000000.0)},
                               {"-2147483648 counts as 2147483648", I(-2147483648), I(1), R(-2147483648.0)},
                               {"-2147483648 x 0 is -0.0, stored as 0", I(-2147483648), I(0), I(0)},
                               {"zero", I(0), I(92681), I(0)},
                               {"real x integer", R(2.5), I(2), R(5.0)},
                               {"underflow gives integer 0", R(1e-200), R(1e-200), I(0)},
                           });
  checkRaisingTable(NumMul, {
                                {"1e308 x 10", R(1e308), I(10), err::kOverflow, R(kPlusInf)},
                                {"-1e308 x 10", R(-1e308), I(10), err::kOverflow, R(-kPlusInf)},
                            });
}

TEST(NumDiv, Table) {
  // Two integers give an integer only when the division leaves no remainder and the quotient fits.
  // -2147483648 / -1 must be kept from 32-bit division, where the quotient 2147483648 overflows,
  // which is undefined in C++ and traps on x86. With a real operand even an integral quotient
  // stays real, as in 6.0 / 3.
  checkBinaryTable(NumDiv, {
                               {"7 / 2", I(7), I(2), R(3.5)},
                               {"6 / 3", I(6), I(3), I(2)},
                               {"-6 / 3", I(-6), I(3), I(-2)},
                               {"6 / -3", I(6), I(-3), I(-2)},
                               {"1 / 3", I(1), I(3), R(1.0 / 3.0)},
                               {"-2147483648 / -1", I(-2147483648), I(-1), R(2147483648.0)},
                               {"-2147483648 / 1", I(-2147483648), I(1), I(-2147483648)},
                               {"-2147483648 / 2", I(-2147483648), I(2), I(-1073741824)},
                               {"2147483647 / -1", I(2147483647), I(-1), I(-2147483647)},
                               {"real / integer stays real", R(6.0), I(3), R(2.0)},
                               {"0 / real", I(0), R(2.5), I(0)},
                               {"subnormal quotient gives integer 0", R(1e-300), R(1e10), I(0)},
                           });
  // A divisor in integer form that is 0 raises before anything is stored. A real 0.0 isn't caught
  // by that check and follows the ordinary real path, so its outcome is decided by the store rule:
  // an infinity is kept and a NaN is not.
  checkRaisingTable(NumDiv, {
                                {"1 / 0", I(1), I(0), err::kDivisionByZero, kUntouched},
                                {"0 / 0", I(0), I(0), err::kDivisionByZero, kUntouched},
                                {"real / integer 0", R(1.5), I(0), err::kDivisionByZero, kUntouched},
                                {"overflowing quotient", R(1e308), R(1e-10), err::kOverflow, R(kPlusInf)},
                                // No valid cell holds a real 0.0; a crafted one divides to infinity.
                                {"crafted real 0.0 divisor", I(1), bitsCell(0), err::kOverflow, R(kPlusInf)},
                                {"crafted 0 / 0.0 is NaN", I(0), bitsCell(0), err::kOverflow, kUntouched},
                            });
}

// --- Floored division ---------------------------------------------------------------------------

struct DivModCase {
  const char* what;
  // The quotient is floored, not truncated, and the remainder is a - q·b, so a nonzero remainder
  // takes the sign of b. For -7 and 2, -3.5 floors to -4 and the remainder is -7 + 8 = 1.
  NumericValue a, b;
  NumericValue quotient, remainder;
};

TEST(NumDivMod, Table) {
  // The two results choose their form separately. For 7.5 and 2 the quotient is the integer 3 and
  // the remainder the real 1.5; for 3e10 and 7 the quotient 4285714285 is beyond 32 bits and stays
  // real. The rows just below the limit use .484375 because doubles near 1e14 are 2^-6 apart,
  // which makes it the last value before 100000000000000.5, where the operation raises.
  const std::vector<DivModCase> cases = {
      {"7, 2", I(7), I(2), I(3), I(1)},
      {"-7, 2", I(-7), I(2), I(-4), I(1)},
      {"7, -2", I(7), I(-2), I(-4), I(-1)},
      {"-7, -2", I(-7), I(-2), I(3), I(-1)},
      {"6, -3", I(6), I(-3), I(-2), I(0)},
      {"7, -3", I(7), I(-3), I(-3), I(-2)},
      {"-7, 3", I(-7), I(3), I(-3), I(2)},
      {"0, 5", I(0), I(5), I(0), I(0)},
      {"-2147483648, 1", I(-2147483648), I(1), I(-2147483648), I(0)},
      {"2147483647, -2147483648", I(2147483647), I(-2147483648), I(-1), I(-1)},
      {"-2147483648, 2147483647", I(-2147483648), I(2147483647), I(-2), I(2147483646)},
      // The quotient 2147483648 is not a 32-bit integer: the real path gives it as a real.
      {"-2147483648, -1", I(-2147483648), I(-1), R(2147483648.0), I(0)},
      {"7.5, 2", R(7.5), I(2), I(3), R(1.5)},
      {"-7.5, 2", R(-7.5), I(2), I(-4), R(0.5)},
      {"7.5, -2", R(7.5), I(-2), I(-4), R(-0.5)},
      {"7, 2.0: the remainder is real", I(7), R(2.0), I(3), R(1.0)},
      {"6, 2.0: zero remainder is integer 0", I(6), R(2.0), I(3), I(0)},
      {"1, -1e10", I(1), R(-1e10), I(-1), R(-9999999999.0)},
      {"0.5, 3: quotient floors to 0, r := a", R(0.5), I(3), I(0), R(0.5)},
      {"3e10, 7: quotient stays real", R(3e10), I(7), R(4285714285.0), R(5.0)},
      // From 2^44 on the floor copies the quotient, fraction and all; so does q·b with b = 1.
      {"just below the limit", R(100000000000000.484375), I(1), R(100000000000000.484375), I(0)},
      {"just below the limit, divisor 2", R(200000000000000.96875), I(2), R(100000000000000.484375), I(0)},
      // The product q·b rounded to 64 bits and then to 53 is one unit below the directly rounded
      // product, which shows in the remainder: 0.750030517578125 rather than 0.75.
      {"extended product", bitsCell(0x424928BB4CCB1195), bitsCell(0x3FFFCDB805620109), R(108724881627.0),
       bitsCell(0x3FE8004000000000)},
  };
  for (const DivModCase& c : cases) {
    // Both cells start from the marker, so a call that writes only one of its two results fails.
    NumericValue q = kUntouched;
    NumericValue r = kUntouched;
    NumDivMod(&c.a, &c.b, &q, &r);
    EXPECT_TRUE(sameCell(q, c.quotient)) << c.what << " (quotient)";
    EXPECT_TRUE(sameCell(r, c.remainder)) << c.what << " (remainder)";
  }
}

struct DivModRaisingCase {
  const char* what;
  NumericValue a, b;
  ErrorCode code;
  // What the quotient cell holds after the raise. The remainder needs no such field, since in each
  // of these cases it must be left unwritten.
  NumericValue quotientAfter;
};

TEST(NumDivMod, Errors) {
  // The rows show how far the work gets. A zero divisor stops it before any store; a quotient at
  // or past the limit is stored first and then raises; an infinite quotient raises from its own
  // store, with the overflow code and not the inaccuracy one; an infinite product raises when the
  // quotient is already in place.
  const std::vector<DivModRaisingCase> cases = {
      {"integer divisor 0", I(1), I(0), err::kDivisionByZero, kUntouched},
      {"real dividend, divisor 0", R(1.5), I(0), err::kDivisionByZero, kUntouched},
      {"1e20, 3", R(1e20), I(3), err::kInaccurateArgument, R(1e20 / 3)},
      {"quotient exactly the limit", R(100000000000000.5), I(1), err::kInaccurateArgument, R(100000000000000.5)},
      {"negative quotient at the limit", R(-100000000000000.5), I(1), err::kInaccurateArgument, R(-100000000000000.5)},
      {"infinite quotient", R(kMax), R(0.5), err::kOverflow, R(kPlusInf)},
      // q = floor(-1.5) = -2 and q·b = -1.2 max overflows.
      {"infinite product", R(-0.9 * kMax), R(0.6 * kMax), err::kOverflow, I(-2)},
  };
  for (const DivModRaisingCase& c : cases) {
    NumericValue q = kUntouched;
    NumericValue r = kUntouched;
    EXPECT_EQ(raisedBy([&] { NumDivMod(&c.a, &c.b, &q, &r); }), c.code) << c.what;
    EXPECT_TRUE(sameCell(q, c.quotientAfter)) << c.what << " (quotient)";
    EXPECT_TRUE(sameCell(r, kUntouched)) << c.what << " (remainder)";
  }
}

// --- Comparisons and signs ----------------------------------------------------------------------

struct CompareCase {
  NumericValue a, b;
  // The exact results, 1 or 0: the checks compare with these numbers and not merely for truth.
  int less, equal;
};

TEST(NumCompare, LessAndEqualTable) {
  // Mixed forms compare by numeric value. The row with both integer extremes would go wrong if the
  // comparison subtracted in 32 bits, and 2147483648.0 against -2147483648 would if the real were
  // first squeezed into 32 bits.
  const CompareCase cases[] = {
      {I(1), I(2), 1, 0},
      {I(2), I(1), 0, 0},
      {I(3), I(3), 0, 1},
      {I(-2147483648), I(2147483647), 1, 0},
      {I(3), R(3.0), 0, 1},
      {R(3.0), I(3), 0, 1},
      {I(3), R(3.5), 1, 0},
      {R(3.5), I(3), 0, 0},
      {R(2.0), R(2.5), 1, 0},
      {R(-2.5), R(-2.0), 1, 0},
      {R(0.1), R(0.1), 0, 1},
      {R(-1e300), I(-2147483648), 1, 0},
      {R(2147483648.0), I(-2147483648), 0, 0},
      {I(-1), R(0.5), 1, 0},
      {R(-0.5), I(0), 1, 0},
  };
  for (const CompareCase& c : cases) {
    EXPECT_EQ(NumLess(&c.a, &c.b), c.less) << show(c.a) << " < " << show(c.b);
    EXPECT_EQ(NumEqual(&c.a, &c.b), c.equal) << show(c.a) << " = " << show(c.b);
  }
}

TEST(NumCompare, RealResultOfIntegralSumEqualsTheInteger) {
  NumericValue a = R(2.5), b = R(0.5), sum;
  NumAdd(&a, &b, &sum);
  // Without this, a sum that came out as the integer 3 would satisfy the comparisons below without
  // testing a real against an integer.
  ASSERT_FALSE(isIntegerForm(sum));
  NumericValue three = I(3);
  EXPECT_EQ(NumEqual(&sum, &three), 1);
  EXPECT_EQ(NumLess(&sum, &three), 0);
  EXPECT_EQ(NumLess(&three, &sum), 0);
}

TEST(NumSign, Table) {
  // Zero is neither negative nor positive. The real rows include magnitudes from DBL_MIN to the
  // largest, where a test that first converted to an integer would lose the sign.
  struct {
    NumericValue v;
    int negative, positive;
  } cases[] = {
      {I(0), 0, 0},   {I(1), 0, 1},    {I(-1), 1, 0},   {I(-2147483648), 1, 0},
      {R(0.5), 0, 1}, {R(-0.5), 1, 0}, {R(kMax), 0, 1}, {R(-DBL_MIN), 1, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsNegative(&c.v), c.negative) << show(c.v);
    EXPECT_EQ(IsPositive(&c.v), c.positive) << show(c.v);
  }
}

// --- Rounding -----------------------------------------------------------------------------------

// Moves d's 64-bit pattern by `units` (positive: larger magnitude).
double ulpsAway(double d, int64_t units) {
  // A double's bits below the sign grow with its magnitude, so adding to the pattern moves away
  // from zero for either sign and carries into the exponent where needed. A negative count wraps
  // in the unsigned addition and so subtracts.
  return std::bit_cast<double>(std::bit_cast<uint64_t>(d) + static_cast<uint64_t>(units));
}

struct RoundingCase {
  const char* what;
  NumericValue in;
  NumericValue rounded, floored;
};

TEST(NumRounding, RoundAndFloorTable) {
  // 2^44 - 2^-9, the last value that is still rounded instead of copied. Rounding gives 2^44 and
  // flooring 2^44 - 1, both real because they exceed 32 bits.
  const double justBelowTwoTo44 = std::nextafter(kTwoTo44, 0.0);
  // Halves round upward: 2.5 to 3, -2.5 to -2. The rows for negative reals below 2^44 in magnitude
  // fit one recipe: take 21 units off the magnitude, then truncate and add 1 for the floor, or add
  // 0.5 and truncate for rounding. -3 moved by 20 units becomes just under 3, truncates to 2 and
  // floors to -3; moved by 21 it becomes exactly 3 and floors to -4.
  const RoundingCase cases[] = {
      {"2.5", R(2.5), I(3), I(2)},
      {"-2.5", R(-2.5), I(-2), I(-3)},
      {"2.4", R(2.4), I(2), I(2)},
      {"-2.4", R(-2.4), I(-2), I(-3)},
      {"2.6", R(2.6), I(3), I(2)},
      {"-2.6", R(-2.6), I(-3), I(-3)},
      {"3.0", R(3.0), I(3), I(3)},
      {"-3.0", R(-3.0), I(-3), I(-3)},
      {"-2.0", R(-2.0), I(-2), I(-2)},
      {"0.5", R(0.5), I(1), I(0)},
      {"-0.5", R(-0.5), I(0), I(-1)},
      {"-0.7", R(-0.7), I(-1), I(-1)},
      {"0.3", R(0.3), I(0), I(0)},
      {"-0.3", R(-0.3), I(0), I(-1)},
      {"tiny negative", R(-1e-300), I(0), I(-1)},
      {"integer form is copied", I(-7), I(-7), I(-7)},
      // Within 21 units in the last place above a negative integer's magnitude: that integer.
      // At exactly 21 units the adjusted magnitude is the integer (or the half) itself.
      {"-3 - 10 ulp", R(ulpsAway(-3.0, 10)), I(-3), I(-3)},
      {"-3 - 20 ulp", R(ulpsAway(-3.0, 20)), I(-3), I(-3)},
      {"-3 - 21 ulp", R(ulpsAway(-3.0, 21)), I(-3), I(-4)},
      {"-2.5 - 20 ulp", R(ulpsAway(-2.5, 20)), I(-2), I(-3)},
      {"-2.5 - 21 ulp", R(ulpsAway(-2.5, 21)), I(-3), I(-3)},
      {"+3 + 10 ulp is not adjusted", R(ulpsAway(3.0, 10)), I(3), I(3)},
      // The original's sums were exact in an x87 register; double sums would round up here.
      {"largest double below 0.5", R(std::nextafter(0.5, 0.0)), I(0), I(0)},
      {"-(0.5 + 20 ulp) adjusts to just below 0.5", R(ulpsAway(-0.5, 20)), I(0), I(-1)},
      {"-(1 + 20 ulp) adjusts to just below 1", R(ulpsAway(-1.0, 20)), I(-1), I(-1)},
      {"-(2^30 + 20 ulp)", R(ulpsAway(-1073741824.0, 20)), I(-1073741824), I(-1073741824)},
      // Results outside the 32-bit range stay real.
      {"2147483647.5", R(2147483647.5), R(2147483648.0), I(2147483647)},
      {"-2147483648.5", R(-2147483648.5), I(-2147483648), R(-2147483649.0)},
      {"-2147483648.6", R(-2147483648.6), R(-2147483649.0), R(-2147483649.0)},
      {"-2147483648.0", R(-2147483648.0), I(-2147483648), I(-2147483648)},
      {"3e10", R(3e10), R(3e10), R(3e10)},
      {"-3e10 - 0.25", R(-3e10 - 0.25), R(-3e10), R(-3e10 - 1)},
      // The 2^44 rule: from 2^44 on the value is copied, fraction bits and all.
      {"just below 2^44", R(justBelowTwoTo44), R(kTwoTo44), R(kTwoTo44 - 1)},
      {"-(2^44 - 0.5)", R(-(kTwoTo44 - 0.5)), R(-(kTwoTo44 - 1)), R(-kTwoTo44)},
      {"2^44", R(kTwoTo44), R(kTwoTo44), R(kTwoTo44)},
      {"2^44 + 0.5", R(kTwoTo44 + 0.5), R(kTwoTo44 + 0.5), R(kTwoTo44 + 0.5)},
      {"-(2^44 + 0.5)", R(-(kTwoTo44 + 0.5)), R(-(kTwoTo44 + 0.5)), R(-(kTwoTo44 + 0.5))},
      {"-(2^43 + 20 ulp)", R(ulpsAway(-8796093022208.0, 20)), R(-8796093022208.0), R(-8796093022208.0)},
      {"largest real", R(kMax), R(kMax), R(kMax)},
      {"infinity is copied", R(-kPlusInf), R(-kPlusInf), R(-kPlusInf)},
  };
  for (const RoundingCase& c : cases) {
    NumericValue out = kUntouched;
    RoundToInteger(&c.in, &out);
    EXPECT_TRUE(sameCell(out, c.rounded)) << "round " << c.what;
    // Cleared again, so that a floor which stores nothing isn't judged by the rounded value.
    out = kUntouched;
    FloorToInteger(&c.in, &out);
    EXPECT_TRUE(sameCell(out, c.floored)) << "floor " << c.what;
  }
}

TEST(NumRounding, IntegerValueSaturatesBySign) {
  // The value is rounded as by RoundToInteger and only then limited to 32 bits. 2147483647.5
  // rounds to 2147483648 and is cut back to 2147483647, while -2147483648.5 rounds to -2147483648
  // and just fits. Reals far outside the range, and infinity, give the end of their own sign
  // without raising.
  const struct {
    NumericValue v;
    int32_t want;
  } cases[] = {
      {I(-5), -5},
      {R(2.5), 3},
      {R(-2.5), -2},
      {R(2147483647.4), 2147483647},
      {R(2147483647.5), 2147483647},
      {R(-2147483648.5), -2147483648},
      {R(-2147483648.6), -2147483648},
      {R(3.0e10), 2147483647},
      {R(-3.0e10), -2147483648},
      {R(1e300), 2147483647},
      {R(-kMax), -2147483648},
      {R(kPlusInf), 2147483647},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(integerValue(c.v), c.want) << show(c.v);
  }
}

// --- Results written over operands --------------------------------------------------------------

TEST(NumAliasing, ResultOverAnOperand) {
  // All three pointers name one cell. Both operands must be fully read before the first word of
  // the result is stored, or the sum would mix old and new words.
  NumericValue a = I(2147483647);
  NumAdd(&a, &a, &a);
  EXPECT_TRUE(sameCell(a, R(4294967294.0)));

  a = I(46341);
  NumMul(&a, &a, &a);
  EXPECT_TRUE(sameCell(a, R(2147488281.0)));

  // Here the result covers the second operand, and the overflow sends the operation to a real
  // result, so b must still be intact when that is computed.
  a = I(0);
  NumericValue b = I(-2147483648);
  NumSub(&a, &b, &b);
  EXPECT_TRUE(sameCell(b, R(2147483648.0)));

  a = I(7);
  b = I(2);
  NumDiv(&a, &b, &b);
  EXPECT_TRUE(sameCell(b, R(3.5)));

  // The same for the real path, with the result over the first operand.
  a = R(2.5);
  b = R(0.5);
  NumAdd(&a, &b, &a);
  EXPECT_TRUE(sameCell(a, R(3.0)));

  a = R(-2.5);
  RoundToInteger(&a, &a);
  EXPECT_TRUE(sameCell(a, I(-2)));
  a = R(-2.5);
  FloorToInteger(&a, &a);
  EXPECT_TRUE(sameCell(a, I(-3)));
}

// The quotient is written before the remainder is formed from a and b, so both results over
// both operands, in either order, must still see the original operands.
TEST(NumAliasing, DivModResultsOverOperands) {
  // The rows take the integer path, a real dividend, a real divisor, and the integer pair whose
  // quotient doesn't fit 32 bits, since each may read its operands at a different point.
  struct {
    NumericValue a, b, q, r;
  } cases[] = {
      {I(-7), I(2), I(-4), I(1)},
      {R(7.5), I(-2), I(-4), R(-0.5)},
      {I(7), R(2.0), I(3), R(1.0)},
      {I(-2147483648), I(-1), R(2147483648.0), I(0)},
  };
  for (const auto& c : cases) {
    NumericValue a = c.a, b = c.b;
    // If a were read again after the quotient went into it, -7 and 2 would give the remainder -4 +
    // 8 = 4 instead of 1.
    NumDivMod(&a, &b, &a, &b);
    EXPECT_TRUE(sameCell(a, c.q)) << "q over a: " << show(c.a) << ", " << show(c.b);
    EXPECT_TRUE(sameCell(b, c.r)) << "r over b: " << show(c.a) << ", " << show(c.b);
    // Both operands were overwritten by the first call and must be restored before the results are
    // written the other way round.
    a = c.a;
    b = c.b;
    NumDivMod(&a, &b, &b, &a);
    EXPECT_TRUE(sameCell(b, c.q)) << "q over b: " << show(c.a) << ", " << show(c.b);
    EXPECT_TRUE(sameCell(a, c.r)) << "r over a: " << show(c.a) << ", " << show(c.b);
  }
}

// --- The portable model of extended precision ---------------------------------------------------

double twoRoundings(double x, double y, bool product) {
  // Despite its name, `exact` has already been rounded once, to the significand of long double.
  // The conversion to double on the next line is the second rounding.
  long double exact = product ? static_cast<long double>(x) * y : static_cast<long double>(x) + y;
  return static_cast<double>(exact);
}

// Where long double is the x87 format (x86-64), the portable model must agree with it bit for bit;
// the cases are drawn so that many of them are double-rounding cases.
TEST(NumExtendedModel, AgreesWithTheX87) {
  // The test needs a 64-bit significand. Where long double is as wide as double, or has 113 bits,
  // it rounds differently and would say nothing about the model.
  if (LDBL_MANT_DIG != 64) {
    GTEST_SKIP() << "long double is not the x87 format here";
  }
  std::mt19937_64 random(20240601);
  // Draws a normal double of either sign whose exponent lies evenly within the given spread around
  // 0. The widest spread used, 1000, gives exponent fields from 23 to 2023, clear of 0 and 2047,
  // so no subnormal, infinity or NaN comes up.
  auto normal = [&](int exponentSpread) {
    uint64_t fraction = random() & 0x000FFFFFFFFFFFFF;
    int64_t exponent = 1023 + static_cast<int64_t>(random() % (2 * exponentSpread + 1)) - exponentSpread;
    uint64_t sign = (random() & 1) << 63;
    return std::bit_cast<double>(sign | (static_cast<uint64_t>(exponent) << 52) | fraction);
  };
  // Counts the draws in which rounding twice differs from rounding once. A model that rounded only
  // once would agree with the hardware on all others, so the test means little if this stays
  // small.
  int differentFromOneRounding = 0;
  auto check = [&](double x, double y, bool product) {
    double model = product ? detail::mulExtendedModel(x, y) : detail::addExtendedModel(x, y);
    double hardware = twoRoundings(x, y, product);
    // Compared as patterns, so that a zero of the wrong sign also counts as a difference. A failed
    // ASSERT leaves only this lambda, and the loop around it goes on.
    ASSERT_EQ(std::bit_cast<uint64_t>(model), std::bit_cast<uint64_t>(hardware))
        << std::hexfloat << x << (product ? " * " : " + ") << y;
    double once = product ? x * y : x + y;
    differentFromOneRounding += std::bit_cast<uint64_t>(once) != std::bit_cast<uint64_t>(hardware);
  };
  for (int i = 0; i < 200000; ++i) {
    double x = normal(60);
    // y near half a unit of x's last place, so that the 64-bit rounding often hits the midpoint.
    // The offset from that half, in units of 2^-105 of x's binade, has up to 44 bits: the 64-bit
    // rounding reaches the midpoint up to 2^41 units from it.
    int exponent = std::ilogb(x);
    // The random shift leaves between 1 and 44 bits, which spreads the offsets over all sizes
    // instead of crowding them near the largest. They have fewer than 53 bits, so the conversion
    // is exact.
    double offsetUnits = static_cast<double>(random() >> (20 + random() % 44));
    // 2^41 units of 2^-105 are 2^-64 of x's binade, half the spacing of 64-bit significands. At
    // that offset the first rounding is itself a tie; one unit to either side decides it.
    for (double units : {offsetUnits, 0x1p41, 0x1p41 - 1, 0x1p41 + 1}) {
      double offset = std::ldexp((random() & 1) ? units : -units, exponent - 105);
      // 2^-105 is the last place of a double just above 2^-53, so adding the offset to the half
      // unit loses nothing and y lies exactly where intended.
      double y = std::ldexp(1.0, exponent - 53) + offset;
      check(x, (random() & 1) ? y : -y, false);
    }
    check(x, normal(60), false);
    // With so wide a spread, one operand is mostly far too small to affect the other, or the other
    // way round, which tests the model where the exponents lie far apart.
    check(x, normal(1000), false);
    // NumDivMod's products: a large integral quotient times a real.
    double q = static_cast<double>(random() >> (random() % 64));
    check(q, normal(60), true);
    check(normal(300), normal(300), true);
  }
  // Near the ends of the range: the largest double and the smallest normal.
  check(kMax, std::ldexp(0.99951171875, 970), false);
  // 2^970 is half the last place of kMax, so this sum is an exact tie that goes to the even side,
  // infinity, with one rounding or two. The quarter unit on the next line falls back to -kMax.
  check(kMax, std::ldexp(1.0, 970), false);
  check(-kMax, -std::ldexp(1.0, 969), false);
  check(DBL_MIN, std::ldexp(1.0, -1074), false);
  // The exact product is 2^1024 - 2^920, finite but so close to 2^1024 that rounding to 64 bits
  // already reaches it, and the result is infinity.
  check(std::nextafter(1.0, 2.0), std::nextafter(kMax, 0.0), true);
  EXPECT_GT(differentFromOneRounding, 1000) << "the draw no longer exercises double rounding";
}

TEST(NumExtendedModel, KnownDoubleRoundings) {
  // These cases are written out and don't use long double, so they check the model on platforms
  // where the comparison with the x87 is skipped.
  EXPECT_EQ(detail::addExtendedModel(1.0, kJustOverHalfUlp), 1.0);
  EXPECT_EQ(detail::addExtendedModel(-1.0, -kJustOverHalfUlp), -1.0);
  const double q = 108724881627.0;
  const double b = std::bit_cast<double>(uint64_t{0x3FFFCDB805620109});
  // The product behind the "extended product" row of NumDivMod. The two roundings end one unit
  // below the single one, and at this size a unit is 2^-15, the 0.000030517578125 by which that
  // row's remainder exceeds 0.75.
  EXPECT_EQ(std::bit_cast<uint64_t>(detail::mulExtendedModel(q, b)), 0x424928BB4CCAB194u);
  EXPECT_EQ(std::bit_cast<uint64_t>(q * b), 0x424928BB4CCAB195u);
  // Just below the midpoint above the largest double, the 64-bit rounding reaches the midpoint and
  // the second rounding goes to the even neighbour, 2^1024: infinity.
  EXPECT_EQ(detail::addExtendedModel(kMax, std::ldexp(0.99951171875, 970)), kPlusInf);
  // 0.99951171875 is 1 - 2^-11, so the addend is 2^959 short of half the last place of kMax, and a
  // single rounding goes down.
  EXPECT_EQ(kMax + std::ldexp(0.99951171875, 970), kMax);
}

// The instruction loop stores a plain double sum whenever sumSurvivesExtendedRounding says so; on
// sums drawn next to the midpoints where the two roundings matter, it must never say so wrongly.
TEST(NumSumShortcut, NeverDisagreesWithTwoRoundings) {
  std::mt19937_64 random(20240917);
  // Accepted sums are counted, and the inexact ones again apart, because a shortcut that refused
  // everything would pass the comparison below without being tested.
  int accepted = 0;
  int inexactAccepted = 0;
  auto check = [&](double x, double y) {
    double sum = x + y;
    // Refusing is never wrong, as it only means the shortcut doesn't apply. Only an answer of true
    // promises something about the sum.
    if (!sumSurvivesExtendedRounding(x, y, sum)) return;
    accepted += 1;
    double yPart = sum - x;
    // Recovers the rounding error of the sum: yPart is what the sum took up of y, and the two
    // differences are what was lost of x and of y. For x = 1 and y = 2^-60 the sum is 1, yPart is
    // 0 and all of y is left over, so the sum counts as inexact. The comparison applies to the
    // whole addition and adds 0 or 1.
    inexactAccepted += (x - (sum - yPart)) + (y - yPart) != 0;
    // Checked against the model and not long double, so the test runs on every platform. It relies
    // on the model tests above for the model being right.
    ASSERT_EQ(std::bit_cast<uint64_t>(sum), std::bit_cast<uint64_t>(detail::addExtendedModel(x, y)))
        << std::hexfloat << x << " + " << y;
  };
  for (int i = 0; i < 200000; ++i) {
    // Adding 2^53 to the 53 random bits keeps x away from zero and its significand full, and the
    // scaling puts it between 2^-60 and 2^60.
    double x = std::ldexp(static_cast<double>(random() >> 11) + 0x1p53, static_cast<int>(random() % 120) - 113);
    int exponent = std::ilogb(x);
    // Offsets around half an ulp of x, from far inside the midpoint window to far outside it.
    double units = static_cast<double>(random() >> (20 + random() % 44));
    double y = std::ldexp(1.0, exponent - 53) + std::ldexp((random() & 1) ? units : -units, exponent - 105);
    check(x, (random() & 1) ? y : -y);
    // Here y has up to 53 random bits but stays below 1/128 of x's binade, so its low bits usually
    // fall off the end of the sum without being placed near a midpoint.
    check(x, std::ldexp(static_cast<double>(random() >> 11), exponent - 60));
    // An integer operand that has been widened to a double, added to a real.
    check(static_cast<double>(static_cast<int32_t>(random())), x);
  }
  // Rounded once this sum is kMax, rounded twice it is infinity, so the shortcut has to refuse it.
  // The same holds for 1 + kJustOverHalfUlp below, which gives 1 + 2^-52 or 1.
  check(kMax, std::ldexp(0.99951171875, 970));
  check(-kMax, -std::ldexp(1.0, 969));
  check(DBL_MIN, -std::ldexp(1.0, -1074));
  check(1.0, kJustOverHalfUlp);
  EXPECT_GT(inexactAccepted, 1000) << "the draw no longer reaches inexact sums the shortcut takes";
  EXPECT_GT(accepted, inexactAccepted) << "exact sums must be taken too";
}

// The inline cases of the four operations store exactly what the operations store, or leave the
// result alone and answer false; they never raise.
TEST(NumFastArithmetic, AgreesWithTheOperations) {
  using Fast = bool (*)(const NumericValue*, const NumericValue*, NumericValue*);
  // Pairs each inline case with the operation whose result it must reproduce.
  struct Operation {
    const char* name;
    Fast fast;
    BinaryOp full;
  } operations[] = {
      {"add", numAddFast, NumAdd},
      {"sub", numSubFast, NumSub},
      {"mul", numMulFast, NumMul},
      {"div", numDivFast, NumDiv},
  };
  // Chosen to meet the limits in pairs: 46340 and 46341 around the integer product rule, the
  // integer extremes for overflow, kMax for infinite results, and small multiples of DBL_MIN whose
  // differences and quotients turn subnormal. The infinity and the crafted subnormal are operands
  // the fast cases must also handle or decline.
  const NumericValue operands[] = {
      I(0),
      I(1),
      I(-1),
      I(3),
      I(7),
      I(46340),
      I(46341),
      I(-92681),
      I(2147483647),
      I(-2147483647 - 1),
      R(0.5),
      R(-2.5),
      R(1.0 / 3),
      R(1e300),
      R(-1e300),
      R(kMax),
      R(-kMax),
      R(DBL_MIN),
      R(-DBL_MIN),
      R(3 * DBL_MIN),
      R(kTwoTo44),
      R(1.0 + 0x1p-52),
      R(kJustOverHalfUlp),
      R(0x1p-1000),
      R(kPlusInf),
      bitsCell(0x0000000000000001),  // a crafted subnormal
  };
  for (const Operation& op : operations) {
    for (const NumericValue& a : operands) {
      // Each pair is tried in both orders, which matters for subtraction and division, and each
      // operand is also paired with itself.
      for (const NumericValue& b : operands) {
        NumericValue fast = kUntouched;
        // Called outside raisedBy, because a fast case has to answer false where the full
        // operation would raise.
        bool taken = op.fast(&a, &b, &fast);
        NumericValue full = kUntouched;
        // The full operation may well raise here, as for division by 0. That is an error only if
        // the fast case took the same pair.
        ErrorCode raised = raisedBy([&] { op.full(&a, &b, &full); });
        std::string what = std::string(op.name) + " " + show(a) + ", " + show(b);
        if (!taken) {
          // After a refusal the cell must be unchanged, so that a caller can still run the full
          // operation even when the result lies over an operand.
          EXPECT_TRUE(sameCell(fast, kUntouched)) << what;
          continue;
        }
        // raisedBy gives 0 when nothing was raised.
        EXPECT_EQ(raised, 0) << what << ": the fast case took one that raises";
        EXPECT_TRUE(sameCell(fast, full)) << what;
      }
    }
  }
}

}  // namespace
}  // namespace korvel

/*
 * Calls the numeric kernels and elementary functions with extreme counts, positions and NaN, and
 * compares the error each call raises with the expected code. Every call is wrapped in a lambda
 * and handed to raisedBy, where 0 stands for no error. The array tests share one fixture whose two
 * arrays are far smaller than the ranges asked for.
 */
#include "builtins/numeric_kernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "builtins/numeric_functions.h"
#include "support/value_testing.h"

namespace korvel {
namespace {

using testing::raisedBy;

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

class KernelRangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    arenaInit();
    a_ = ArrayCreate(shape_.get(), kNoMaxLength);
    b_ = ArrayCreate(shape_.get(), kNoMaxLength);
  }
  void TearDown() override {
    ArrayFree(a_);
    ArrayFree(b_);
  }
  // TearDown frees both arrays before the fixture's members are destroyed, so the shape outlives
  // them.
  ArrayShape shape_{ElementKind::numeric, {{1, 4}}};
  ArrayValue* a_ = nullptr;
  ArrayValue* b_ = nullptr;
};

// Ranges whose products or ends overflow 32 bits must still be found outside the arrays.
TEST_F(KernelRangeTest, RangesThatOverflowThirtyTwoBitsAreOutside) {
  struct Case {
    const char* name;
    std::function<void()> call;
  };
  // 65536 x 65536 is 2^32, which is 0 in 32 bits: a check done in that width would take the range
  // for empty and let it through. In the m·p case the middle size is 0, so only the result's range
  // can be refused.
  const Case cases[] = {
      {"product 65536 x 65536", [&] { matrixProduct(a_, a_, b_, 65536, 65536, 1); }},
      {"product m·p wraps", [&] { matrixProduct(a_, a_, b_, 65536, 0, 65536); }},
      {"substitution n·n wraps", [&] { luSubstitute(a_, 65536, a_, b_); }},
      {"copy from the largest element", [&] { copyElements(a_, b_, kMax, 1, 1); }},
      {"copy of the largest count", [&] { copyElements(a_, b_, 1, 1, kMax); }},
      {"copy to the smallest element", [&] { copyElements(a_, b_, 1, kMin, 1); }},
  };
  for (const Case& c : cases) EXPECT_EQ(raisedBy(c.call), err::kSubscriptOutOfBounds) << c.name;
}

TEST_F(KernelRangeTest, EmptyRangesAreNotChecked) {
  // A negative count is an empty range, even when the other sizes or the start positions lie far
  // outside.
  EXPECT_EQ(raisedBy([&] { matrixProduct(a_, a_, b_, kMin, kMax, kMax); }), 0);
  EXPECT_EQ(raisedBy([&] { luSubstitute(a_, kMin, a_, b_); }), 0);
  EXPECT_EQ(raisedBy([&] { copyElements(a_, b_, kMax, kMin, kMin); }), 0);
}

// A NaN can only reach a function through a crafted cell; it must fail the domain checks rather
// than be evaluated.
TEST(ElementaryFunction, NaNFailsEveryDomainCheck) {
  // Ordered comparisons with NaN are false, so a check such as x < 0 would let it pass.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    ElementaryKind kind;
    ErrorCode error;
  };
  const Case cases[] = {
      {ElementaryKind::squareRoot, err::kSqrOfNegative},  {ElementaryKind::naturalLog, err::kLogOfNonPositive},
      {ElementaryKind::log2, err::kLogOfNonPositive},     {ElementaryKind::log10, err::kLogOfNonPositive},
      {ElementaryKind::arcSine, err::kAsinAcosRange},     {ElementaryKind::arcCosine, err::kAsinAcosRange},
      {ElementaryKind::sine, err::kTrigArgumentTooLarge},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(raisedBy([&] { elementaryFunction(c.kind, nan); }), c.error) << static_cast<int>(c.kind);
  }
}

}  // namespace
}  // namespace korvel

// The pure parts of the date, time and system built-ins and of the argument block.
#include "builtins/system_info.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "base/errors.h"
#include "builtins/chain.h"
#include "builtins/clock.h"
#include "builtins/system_info_exceptions.h"
#include "values/arena.h"
#include "values/number.h"

namespace korvel {
namespace {

// One row of the table below: a clock time, the seconds expected for it, and whether the resulting
// number must be held in integer form.
struct TimeCase {
  int h, m, s, ms;
  bool integerForm;
  double seconds;
};

class TimeOfDay : public testing::TestWithParam<TimeCase> {};

TEST_P(TimeOfDay, GivesSecondsWithMilliseconds) {
  const TimeCase& c = GetParam();
  NumericValue v = timeOfDayValue(c.h, c.m, c.s, c.ms);
  EXPECT_EQ(isIntegerForm(v), c.integerForm);
  EXPECT_DOUBLE_EQ(toDouble(v), c.seconds);
}

// 12:34:56.789 is 43200 + 2040 + 56 seconds plus 0.789. Only midnight is expected in integer form;
// 1:00:00.000 is a whole 3600 and still has to come back as a real.
INSTANTIATE_TEST_SUITE_P(Cases, TimeOfDay,
                         testing::Values(TimeCase{12, 34, 56, 789, false, 45296.789}, TimeCase{0, 0, 0, 0, true, 0},
                                         TimeCase{0, 0, 0, 1, false, 0.001},
                                         TimeCase{23, 59, 59, 999, false, 86399.999},
                                         TimeCase{1, 0, 0, 0, false, 3600}));

TEST(DateDigits, HasTwoDigitMonthAndDay) {
  EXPECT_EQ(dateDigits(2027, 3, 5), "20270305");
  EXPECT_EQ(dateDigits(2026, 12, 17), "20261217");
}

NumericValue real(double d) {
  NumericValue v{};
  setReal(&v, d);
  return v;
}

NumericValue integer(int32_t i) {
  NumericValue v{};
  SetInteger(&v, i);
  return v;
}

// The operand is in seconds: 0.0004 gives 0.4 ms and rounds to 0, while 0.0006 gives 0.6 ms and
// rounds to 1. A negative wait keeps its sign.
TEST(PauseMilliseconds, MultipliesAndRounds) {
  EXPECT_EQ(pauseMilliseconds(real(0.0004)), 0);
  EXPECT_EQ(pauseMilliseconds(integer(-1)), -1000);
  EXPECT_EQ(pauseMilliseconds(real(1.25)), 1250);
  EXPECT_EQ(pauseMilliseconds(real(0.0006)), 1);
  EXPECT_EQ(pauseMilliseconds(integer(3)), 3000);
  // Beyond the 32-bit range the wait saturates instead of wrapping into a negative one.
  EXPECT_EQ(pauseMilliseconds(real(1e12)), INT32_MAX);
}

// 1e307 times 1000 is past the largest double, so the product is infinite and raises; 1e12 above
// has a finite product and saturates instead.
TEST(PauseMilliseconds, RaisesOverflowForAnInfiniteProduct) {
  try {
    pauseMilliseconds(real(1e307));
    FAIL() << "no error raised";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.code(), err::kOverflow);
  }
}

// The flag adds 100000 to the magnitude and keeps the sign; zero counts as positive.
TEST(ExceptionNumber, MovesAwayFromZeroWhenFlagged) {
  EXPECT_EQ(exceptionNumber(7004, 1), 107004);
  EXPECT_EQ(exceptionNumber(-3050, 1), -103050);
  EXPECT_EQ(exceptionNumber(7004, 0), 7004);
  EXPECT_EQ(exceptionNumber(0, 1), 100000);
  EXPECT_EQ(exceptionNumber(-3050, 0), -3050);
}

// The last sum is 2^32, which would wrap to 0 if it were added in 32 bits.
TEST(FreeMemoryFigure, AddsAndSaturates) {
  EXPECT_EQ(freeMemoryFigure(1000, 24), 1024);
  EXPECT_EQ(freeMemoryFigure(uint64_t{3} << 30, 0), INT32_MAX);
  EXPECT_EQ(freeMemoryFigure(uint64_t{1} << 31, uint64_t{1} << 31), INT32_MAX);
}

TEST(CheckedByteAddress, AcceptsOnlyArenaBytes) {
  arenaInit();
  const uint32_t size = arenaSize();
  EXPECT_EQ(checkedByteAddress(static_cast<int32_t>(kArenaStart)), kArenaStart);
  EXPECT_EQ(checkedByteAddress(static_cast<int32_t>(kArenaStart + size - 1)), kArenaStart + size - 1);
  // Zero, the byte before the arena, the byte just past its end, and -1, which is the highest
  // address when read as unsigned.
  for (int64_t outside : {int64_t{0}, int64_t{kArenaStart} - 1, int64_t{kArenaStart} + size, int64_t{-1}}) {
    try {
      checkedByteAddress(static_cast<int32_t>(static_cast<uint32_t>(outside)));
      // Unlike FAIL, this does not leave the test, so the remaining addresses are still tried.
      ADD_FAILURE() << "address " << outside << " accepted";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.code(), err::kSubscriptOutOfBounds) << outside;
    }
  }
}

// The s suffix keeps the embedded zero bytes in the expected text. An empty word leaves just its
// terminator, hence two zeros in a row, and a space inside a word is neither quoted nor split.
TEST(CommandLineArgumentList, EndsEveryWordWithAZeroByte) {
  using namespace std::string_literals;
  EXPECT_EQ(commandLineArgumentList("/p/prog", {"a", "bc"}), "/p/prog\0a\0bc\0"s);
  EXPECT_EQ(commandLineArgumentList("/p/prog", {}), "/p/prog\0"s);
  EXPECT_EQ(commandLineArgumentList("x", {"", "b c"}), "x\0\0b c\0"s);
}

}  // namespace
}  // namespace korvel

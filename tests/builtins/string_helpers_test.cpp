#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "builtins/scan_builtins.h"
#include "builtins/string_bits.h"
#include "builtins/string_search.h"

namespace korvel {
namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

// Start positions at the ends of the 32-bit range must not overflow the position arithmetic.
TEST(StringSearch, ExtremeStartsStayInsideTheString) {
  struct Case {
    const char* name;
    int32_t result;
    int32_t expected;
  };
  const Case cases[] = {
      {"first in set from min", firstByteInSet("hello", "o", kMin), 5},
      {"first in set from max", firstByteInSet("hello", "o", kMax), 0},
      {"last in set from max", lastByteInSet("hello", "h", kMax), 1},
      {"last in set from min", lastByteInSet("hello", "h", kMin), 0},
      {"first not in set from min", firstByteNotInSet("hello", "", kMin), 1},
      {"last not in set from max", lastByteNotInSet("hello", "", kMax), 5},
      {"reverse from max", reverseFind("abcabc", "abc", kMax), 4},
      {"reverse empty from max", reverseFind("abc", "", kMax), 4},
      {"reverse from min", reverseFind("abc", "", kMin), 0},
      {"position from max", substringPosition("abc", "c", kMax), 0},
      {"position of empty from max", substringPosition("abc", "", kMax), 4},
      {"position from min", substringPosition("abc", "c", kMin), 3},
  };
  for (const Case& c : cases) EXPECT_EQ(c.result, c.expected) << c.name;
}

// Only the last 32 bits of a field and its first bit take part, so a field of any length is read
// at once; bits past the end read as 0.
TEST(StringBits, FieldsOfExtremeLengthAndPosition) {
  std::string s("\xFF\x01", 2);
  EXPECT_EQ(unpackBits(s, 1, kMin), 0);
  EXPECT_EQ(unpackBits(s, 1, -16), 0xFF01 - 0x10000);
  EXPECT_EQ(unpackBits(s, kMax, 8), 0);
  EXPECT_EQ(unpackBits(s, kMin, 8), 0xFF);
  EXPECT_EQ(unpackBits(s, kMax, kLongMode), 0);
  EXPECT_EQ(unpackBits(s, kMin, kLongMode), 0);
}

}  // namespace
}  // namespace korvel

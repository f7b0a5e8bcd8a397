// The trailer that makes a bound program.
#include "bind.h"

#include <gtest/gtest.h>

#include "kbc_support.h"

namespace korvel::kbc {
namespace {

TEST(KbcBind, AppendsImageAndTrailer) {
  Bytes runtime{0x7F, 'E', 'L', 'F'};
  Bytes image{1, 2, 3, 4, 5};
  Bytes program = bindImage(runtime, image);
  EXPECT_EQ(test::hexList(program), "7F 45 4C 46 01 02 03 04 05 05 00 00 00 00 4F 53 32 4D 61 67 69 63 00");
  EXPECT_EQ(extractImage(program), image);
}

TEST(KbcBind, ExtractRefusesWhatHasNoTrailer) {
  EXPECT_FALSE(extractImage(Bytes{1, 2, 3}));
  Bytes bad = bindImage({}, {1, 2});
  bad[bad.size() - 2] = 'x';
  EXPECT_FALSE(extractImage(bad));
  Bytes tooLong = bindImage({}, {1, 2});
  tooLong[tooLong.size() - 14] = 9;  // claims 9 image bytes where only 2 precede the trailer
  EXPECT_FALSE(extractImage(tooLong));
}

}  // namespace
}  // namespace korvel::kbc

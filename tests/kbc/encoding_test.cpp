// The inline number forms: each value has one shortest encoding, and reading it gives the value.
#include <gtest/gtest.h>

#include "kbc_support.h"

namespace korvel::kbc {
namespace {

using test::hexList;

// Encodes boundary values, compares the bytes, and reads them back through a Cursor that must end
// exactly at the last byte. The top bits choose the length: 0 for one byte, 10 for two, 11 for
// three, leaving 7, 14 or 22 bits for the value. A size of 0 means that no form fits.
struct UnsignedCase {
  uint32_t value;
  const char* bytes;
};

TEST(KbcUnsignedShort, ShortestFormsAndBackAgain) {
  const UnsignedCase cases[] = {
      {0, "00"},        {127, "7F"},         {128, "80 80"},        {186, "80 BA"},
      {16383, "BF FF"}, {16384, "C0 40 00"}, {4194303, "FF FF FF"},
  };
  for (const auto& c : cases) {
    Bytes out;
    appendUnsignedShort(out, c.value);
    EXPECT_EQ(hexList(out), c.bytes) << c.value;
    Cursor in(out.data(), 0, out.size());
    EXPECT_EQ(in.unsignedShort(), c.value);
    EXPECT_TRUE(in.atEnd());
  }
  EXPECT_EQ(unsignedShortSize(4194304), 0);
}

struct SignedCase {
  int32_t value;
  const char* bytes;
};

// Signed values are stored with a bias of 64, 8192 or 2097152 by length: 64 needs two bytes, and
// 64 + 8192 = 0x2040 under the 0x80 prefix gives A0 40.
TEST(KbcSignedShort, ShortestFormsAndBackAgain) {
  const SignedCase cases[] = {
      {0, "40"},        {-64, "00"},     {63, "7F"},         {64, "A0 40"},          {-65, "9F BF"},
      {-8192, "80 00"}, {8191, "BF FF"}, {8192, "E0 20 00"}, {-2097152, "C0 00 00"}, {2097151, "FF FF FF"},
  };
  for (const auto& c : cases) {
    Bytes out;
    appendSignedShort(out, c.value);
    EXPECT_EQ(hexList(out), c.bytes) << c.value;
    Cursor in(out.data(), 0, out.size());
    EXPECT_EQ(in.signedShort(), c.value);
    EXPECT_TRUE(in.atEnd());
  }
  EXPECT_EQ(signedShortSize(2097152), 0);
  EXPECT_EQ(signedShortSize(-2097153), 0);
}

// The reported offset is that of the missing byte, counted from the base passed to the Cursor:
// 1000 + 1.
TEST(KbcCursor, ReadsPastTheEndThrowWithTheOffset) {
  Bytes bytes{0x80};  // a two-byte form cut short
  Cursor in(bytes.data(), 0, bytes.size(), 1000);
  try {
    in.unsignedShort();
    FAIL() << "no throw";
  } catch (const FormatError& e) {
    EXPECT_EQ(e.offset(), 1001u);
  }
}

}  // namespace
}  // namespace korvel::kbc

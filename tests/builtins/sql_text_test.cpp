// The pure text functions of the SQL built-in: unpacking packed arguments and masking passwords.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builtins/sql_packed_arguments.h"
#include "builtins/sql_secret_mask.h"

namespace korvel {
namespace {

TEST(SqlPackedArguments, LengthsCutTheTextInOrder) {
  struct Case {
    const char* text;
    std::vector<int32_t> lengths;
    std::vector<PackedArgument> expected;
  };
  const std::nullopt_t absent = std::nullopt;
  const Case cases[] = {
      {"abcde", {2, 3}, {"ab", "cde"}},      {"abcde", {0, 2}, {absent, "ab"}},  // an absent argument takes no bytes
      {"abcde", {-7, 5}, {absent, "abcde"}}, {"abcde", {2}, {"ab", ""}},         // no length: empty
      {"abc", {2, 9}, {"ab", "c"}},                                              // beyond the text: what is left
      {"abc", {2147483647, 1}, {"abc", ""}}, {"", {3, 0}, {"", absent}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    EXPECT_EQ(unpackArguments(k.text, k.lengths, k.expected.size()), k.expected);
  }
}

TEST(SqlSecretMask, PasswordsAndPasswordValuesAreMasked) {
  struct Case {
    const char* message;
    const char* password;
    const char* expected;
  };
  const Case cases[] = {
      {"bad login hunter2 for x", "hunter2", "bad login **** for x"},
      {"hunter2hunter2", "hunter2", "********"},
      {"DSN=a;PWD=abc;UID=u", "", "DSN=a;PWD=****;UID=u"},
      {"dsn=a;pwd=abc", "", "dsn=a;pwd=****"},
      {"Password={a;b}c;x", "", "Password=****c;x"},  // a braced value may hold ";"
      {"PASSWORD={open", "", "PASSWORD=****"},
      {"nothing secret", "", "nothing secret"},
      {"PWD=", "", "PWD=****"},
  };
  for (const Case& k : cases) EXPECT_EQ(maskPasswords(k.message, k.password), k.expected) << k.message;
}

}  // namespace
}  // namespace korvel

// The built-in table as a reference: every registered row is complete and its operand list
// follows the notation, and the checked-in docs/builtins.md is what the table gives.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "reference.h"
#include "vm/builtin_table.h"

namespace korvel {
namespace {

void registerOnce() {
  static bool registered = false;
  if (!registered) registerEveryBuiltin();
  registered = true;
}

TEST(BuiltinReference, EveryRowHasNameOperandsMeaningAndGroup) {
  registerOnce();
  EXPECT_EQ(builtinTableFaults(), "");
}

TEST(BuiltinReference, CheckedInDocsAreCurrent) {
  registerOnce();
  std::ifstream in(std::string(KORVEL_SOURCE_DIR) + "/docs/builtins.md", std::ios::binary);
  ASSERT_TRUE(in) << "docs/builtins.md is missing: write it with cmake --build build --target builtin_docs";
  std::string checkedIn((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(checkedIn == builtinReferenceMarkdown())
      << "docs/builtins.md is not what the built-in table gives: regenerate it with "
         "'cmake --build build --target builtin_docs' and commit it";
}

// The check of a row is what keeps the generated kbc table and the docs sound.
TEST(BuiltinReference, FaultsOfARowAreReported) {
  struct Case {
    BuiltinEntry entry;
    BuiltinGroup group;
    std::string faults;
  };
  const Case cases[] = {
      {{7, "sound", [] {}, "N x, out N", "a row as it should be"}, BuiltinGroup::library, ""},
      {{7, "bad kind", [] {}, "N x, out Q", "a malformed operand list"},
       BuiltinGroup::library,
       "built-in 7: the operand list \"N x, out Q\" does not follow the notation\n"},
      {{7, "", [] {}, nullptr, nullptr},
       BuiltinGroup::values,
       "built-in 7: no name\nbuilt-in 7: no operand list\nbuilt-in 7: no meaning\n"},
      {{7, "stand-in", [] {}, "", "a test's built-in"},
       BuiltinGroup::unlisted,
       "built-in 7: registered without a group\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(builtinRowFaults(7, c.entry, c.group), c.faults) << c.entry.name;
}

}  // namespace
}  // namespace korvel

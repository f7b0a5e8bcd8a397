// The toolkit's string lists.
#include "toolkit/string_lists.h"

#include <gtest/gtest.h>

#include "support/error_capture.h"

namespace korvel {
namespace {

using test::ErrorCapture;

// Fills string lists through the xp_llist calls and reads them back with textsOf, which starts at
// the first text and asks for the next until it gets null. The list itself is the only argument to
// the next call, so a walk's position is not held by the caller. The later tests check how a list
// is told from a plain text and what calls on freed or missing lists return.
std::vector<std::string> textsOf(ToolkitStringList* list) {
  std::vector<std::string> texts;
  for (const char* t = xp_llist_first(list); t; t = xp_llist_next(list)) texts.emplace_back(t);
  return texts;
}

TEST(StringLists, AddKeepsOrderAndAddSortedKeepsSorted) {
  ToolkitStringList* plain = xp_llist_create();
  ToolkitStringList* sorted = xp_llist_create();
  for (const char* t : {"pear", "apple", "fig", "apple", ""}) {
    xp_llist_add(plain, t);
    xp_llist_add_sorted(sorted, t);
  }
  EXPECT_EQ(textsOf(plain), (std::vector<std::string>{"pear", "apple", "fig", "apple", ""}));
  EXPECT_EQ(textsOf(sorted), (std::vector<std::string>{"", "apple", "apple", "fig", "pear"}));
  EXPECT_EQ(xp_llist_count(sorted), 5);
  // This relies on textsOf having just walked the sorted list to its end.
  EXPECT_EQ(xp_llist_next(sorted), nullptr) << "past the end stays past the end";
  xp_llist_free(plain);
  xp_llist_free(sorted);
}

TEST(StringLists, AListIsToldFromATextByItsFirstByteAndItsLife) {
  ToolkitStringList* list = xp_llist_create();
  EXPECT_EQ(*reinterpret_cast<const unsigned char*>(list), 255);
  EXPECT_TRUE(isStringList(list));
  // A text may begin with byte 255 as well, so that byte alone must not make it a list.
  EXPECT_FALSE(
      isStringList("\xff"
                   "text"));
  EXPECT_FALSE(isStringList("text"));
  EXPECT_FALSE(isStringList(nullptr));
  xp_llist_free(list);
  EXPECT_FALSE(isStringList(list)) << "a freed list is no list";
}

TEST(StringLists, StaleAndMissingListsAreReported) {
  ToolkitStringList* list = xp_llist_create();
  xp_llist_free(list);
  ErrorCapture errors;
  xp_llist_add(list, "x");
  EXPECT_EQ(xp_llist_first(list), nullptr);
  // A missing list counts as -1, which keeps it apart from an empty list's 0.
  EXPECT_EQ(xp_llist_count(nullptr), -1);
  xp_llist_free(list);
  ToolkitStringList* live = xp_llist_create();
  xp_llist_add(live, nullptr);
  EXPECT_EQ(xp_llist_count(live), 0);
  xp_llist_free(live);
  // Five reports: add and first on the freed list, count on null, the second free, and the null
  // text, which is not added.
  EXPECT_EQ(errors.codes(), std::vector<uint32_t>(5, 0x20000005));
  EXPECT_EQ(errors.errors()[0].family, "llist");
}

}  // namespace
}  // namespace korvel

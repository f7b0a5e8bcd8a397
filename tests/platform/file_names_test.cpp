/*
 * Checks how names are matched to directory entries when the case written differs from the case on
 * disk. The fixture fills a fresh scratch directory for each test, and resolveNameCase must return
 * the path with each existing component spelled as the entry is. Components that match nothing
 * come back as written, and so do dots and doubled slashes.
 */
#include "platform/file_names.h"

#include <gtest/gtest.h>

#include "builtins/scratch_dir.h"

namespace korvel {
namespace {

using testing::MadeCurrent;
using testing::ScratchDir;

TEST(EqualIgnoringAsciiCase, FoldsAsciiLettersOnly) {
  EXPECT_TRUE(equalIgnoringAsciiCase("data.txt", "DATA.TXT"));
  EXPECT_TRUE(equalIgnoringAsciiCase("", ""));
  EXPECT_FALSE(equalIgnoringAsciiCase("data.txt", "data.txt "));
  // This pair and the next differ only by 0x20, the distance between ASCII upper and lower case:
  // folding by that bit without a check for letters would make them equal.
  EXPECT_FALSE(equalIgnoringAsciiCase("\xC3\xA9", "\xC3\x89"));  // é and É stay different
  EXPECT_FALSE(equalIgnoringAsciiCase("[", "{"));                // 0x5B and 0x7B are no letters
}

class ResolveNameCase : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.write("Data.txt", "d");
    dir.makeDir("Sub");
    dir.write("Sub/Inner.Bas", "i");
    // This name and the next are separate files only where the file system tells case apart, which
    // the cases with two variants need.
    dir.write("a.txt", "lower");
    dir.write("A.TXT", "upper");
  }
  ScratchDir dir;
};

TEST_F(ResolveNameCase, ComponentsMatchExistingEntriesWithoutRegardToCase) {
  struct Case {
    const char* written;
    const char* resolved;
  } cases[] = {
      {"data.txt", "Data.txt"},
      {"DATA.TXT", "Data.txt"},
      {"Data.Txt", "Data.txt"},
      {"sub/inner.bas", "Sub/Inner.Bas"},
      {"SUB/INNER.BAS", "Sub/Inner.Bas"},
      {"sub/New.File", "Sub/New.File"},  // a new name keeps the case written
      {"Missing/Deeper/x.TXT", "Missing/Deeper/x.TXT"},
      {"a.txt", "a.txt"},  // an exact match wins over a case variant
      {"A.TXT", "A.TXT"},
      {"A.txt", "A.TXT"},  // two variants: the smallest by bytes
      {"sub/./../DATA.TXT", "Sub/./../Data.txt"},
      {"sub/", "Sub/"},
      {"sub//inner.bas", "Sub//Inner.Bas"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(resolveNameCase(dir / c.written), dir / c.resolved) << c.written;
  }
}

TEST_F(ResolveNameCase, RelativeNamesResolveInTheCurrentDirectory) {
  MadeCurrent current(dir.path());
  EXPECT_EQ(resolveNameCase("DATA.TXT"), "Data.txt");
  EXPECT_EQ(resolveNameCase("sub/INNER.bas"), "Sub/Inner.Bas");
  EXPECT_EQ(resolveNameCase("new.txt"), "new.txt");
  EXPECT_EQ(resolveNameCase(""), "");
}

// The file component still takes its spelling on disk; what follows it has nothing to match and
// stays as written.
TEST_F(ResolveNameCase, AFileIsNoDirectoryToLookInto) {
  EXPECT_EQ(resolveNameCase(dir / "data.txt/x"), dir / "Data.txt/x");
}

}  // namespace
}  // namespace korvel

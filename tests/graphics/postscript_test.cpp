/*
 * Drives the PostScript journal through its free functions and compares the bytes left on disk. No
 * handle is passed around: one journal is current at a time, so each test opens, writes and closes
 * in that order and ends with none open. The files live in a scratch directory, and what they hold
 * is the main evidence, beside the outcome each call returns.
 */
#include "graphics/postscript.h"

#include <gtest/gtest.h>

#include "builtins/scratch_dir.h"

namespace korvel {
namespace {

using testing::ScratchDir;

bool written(const JournalOutcome& outcome) { return outcome.open && outcome.error == 0; }

// Compared byte for byte, including the space before the last newline; an explicit close appends
// it.
const char kTrailer[] =
    "showpage\n"
    "grestore                   % restore graphics state\n"
    "% --- End Korvel BASIC PostScript Output --- \n";

TEST(PostScriptJournal, LinesThenTrailer) {
  ScratchDir dir;
  dir.write("out.ps", "old content that must go");
  ASSERT_TRUE(openPostScriptJournal(dir / "out.ps"));
  EXPECT_TRUE(postScriptJournalling());
  EXPECT_TRUE(written(writePostScriptLine("newpath")));
  EXPECT_TRUE(written(writePostScriptLine("")));
  // The length is given because the literal holds a NUL: 6 + 1 + 6 = 13 bytes. The line ends at
  // the NUL, so only "stroke" reaches the file.
  EXPECT_TRUE(written(writePostScriptLine(std::string_view("stroke\0hidden", 13))));
  EXPECT_TRUE(written(closePostScriptJournal()));
  EXPECT_FALSE(postScriptJournalling());
  EXPECT_EQ(dir.read("out.ps"), std::string("newpath\n\nstroke\n") + kTrailer);

  // Closed: later writes are refused and a second close adds nothing.
  EXPECT_FALSE(writePostScriptLine("moveto").open);
  EXPECT_FALSE(closePostScriptJournal().open);
  EXPECT_EQ(dir.read("out.ps"), std::string("newpath\n\nstroke\n") + kTrailer);
}

TEST(PostScriptJournal, ReopeningMovesToTheNewFile) {
  ScratchDir dir;
  ASSERT_TRUE(openPostScriptJournal(dir / "first.ps"));
  writePostScriptLine("one");
  ASSERT_TRUE(openPostScriptJournal(dir / "second.ps"));
  writePostScriptLine("two");
  closePostScriptJournal();
  // Moving to another file ends the first one without the trailer; only the file that is closed
  // explicitly gets it.
  EXPECT_EQ(dir.read("first.ps"), "one\n");
  EXPECT_EQ(dir.read("second.ps"), std::string("two\n") + kTrailer);
}

TEST(PostScriptJournal, AFailedOpenLeavesNoJournal) {
  ScratchDir dir;
  ASSERT_TRUE(openPostScriptJournal(dir / "first.ps"));
  EXPECT_FALSE(openPostScriptJournal(dir / "missing/dir.ps"));
  EXPECT_FALSE(postScriptJournalling());
  EXPECT_FALSE(writePostScriptLine("lost").open);
  closePostScriptJournal();
  EXPECT_EQ(dir.read("first.ps"), "");
}

// The journal's name as the original writes it; the null device takes a journal, a printer does
// not (its print job would print the PostScript as text).
TEST(PostScriptJournal, NamesAsTheOriginalWritesThem) {
  ScratchDir dir;
  dir.makeDir("sub");
  ASSERT_TRUE(openPostScriptJournal(dir.path() + "\\sub\\out.ps"));
  writePostScriptLine("newpath");
  closePostScriptJournal();
  EXPECT_EQ(dir.read("sub/out.ps"), std::string("newpath\n") + kTrailer);
  ASSERT_TRUE(openPostScriptJournal(dir.path() + "\\NUL.PS"));
  EXPECT_TRUE(written(writePostScriptLine("lost")));
  closePostScriptJournal();
  EXPECT_FALSE(dir.exists("NUL.PS"));
  EXPECT_FALSE(openPostScriptJournal("PRN"));
  EXPECT_FALSE(openPostScriptJournal("lpt2.ps"));
  EXPECT_FALSE(postScriptJournalling());
}

}  // namespace
}  // namespace korvel

// The current directory, directory records, and the clipboard's text blocks.
#include "toolkit/directories.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/error_capture.h"
#include "toolkit/clipboard_buffers.h"

namespace korvel {
namespace {

using test::ErrorCapture;

// The current directory belongs to the whole process, so the old one is read first and put back at
// the end. Other tests in the same run would otherwise start in the temporary directory.
TEST(Directories, SetAndGetTheCurrentDirectory) {
  ToolkitDirectory before;
  ASSERT_TRUE(xp_fsys_get_dir(&before));
  EXPECT_EQ(before.path, std::filesystem::current_path().string());
  ToolkitDirectory temp;
  xp_fsys_convert_str_to_dir(std::filesystem::temp_directory_path().c_str(), &temp);
  ASSERT_TRUE(xp_fsys_set_dir(&temp));
  ToolkitDirectory now;
  ASSERT_TRUE(xp_fsys_get_dir(&now));
  // The temporary directory can be a symbolic link, and the system reports the resolved path after
  // a change into it. The expected path is therefore made canonical before the comparison.
  EXPECT_EQ(std::filesystem::path(now.path), std::filesystem::canonical(std::filesystem::temp_directory_path()));
  ASSERT_TRUE(xp_fsys_set_dir(&before));
}

TEST(Directories, RecordsAndTextsAreCutToTheirBuffers) {
  ToolkitDirectory dir;
  xp_fsys_convert_str_to_dir("/usr/share", &dir);
  EXPECT_EQ(xp_fsys_convert_dir_to_str(&dir, 100), "/usr/share");
  // The limit counts characters of text, with no room taken for a terminator: 4 gives all of
  // "/usr". A record, in contrast, holds one character less than kDirectoryLimit.
  EXPECT_EQ(xp_fsys_convert_dir_to_str(&dir, 4), "/usr");
  std::string tooLong(5000, 'a');
  xp_fsys_convert_str_to_dir(tooLong.c_str(), &dir);
  EXPECT_EQ(dir.path.size(), kDirectoryLimit - 1);
  xp_fsys_get_default_dir(&dir);
  EXPECT_EQ(dir.path, ".");
}

TEST(Directories, MissingRecordsAndRefusedDirectoriesAreReported) {
  ErrorCapture errors;
  EXPECT_FALSE(xp_fsys_get_dir(nullptr));
  EXPECT_FALSE(xp_fsys_set_dir(nullptr));
  xp_fsys_convert_str_to_dir(nullptr, nullptr);
  EXPECT_EQ(xp_fsys_convert_dir_to_str(nullptr, 10), "");
  ToolkitDirectory missing{"/no/such/directory"};
  EXPECT_FALSE(xp_fsys_set_dir(&missing));
  EXPECT_EQ(errors.codes(), (std::vector<uint32_t>{0x20000005, 0x20000005, 0x20000005, 0x20000005, 0x2000000A}));
  EXPECT_EQ(errors.errors()[0].family, "fsys");
}

TEST(ClipboardBlocks, TextPutInABlockComesBackExactly) {
  const std::string text = "line one\r\nline two";
  char* block = xp_clip_alloc_text_block(text.size() + 1);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block[text.size()], 0) << "zero-filled";
  text.copy(block, text.size());
  ASSERT_TRUE(xp_clip_put_text_block(block));
  // The blocks are released before the text is read back, so the clipboard must hold its own copy
  // by then.
  xp_clip_release_blocks();
  EXPECT_EQ(clipboardBlockCount(), 0u);
  EXPECT_EQ(xp_clip_get_text(), text) << "line ends untouched";
}

TEST(ClipboardBlocks, AFullBlockEndsAtItsSizeAndForeignOrHugeBlocksAreRefused) {
  // Three letters fill the block completely and leave no zero at the end. The text must then stop
  // at the block's size, since a search for a terminator would run past it.
  char* block = xp_clip_alloc_text_block(3);
  ASSERT_NE(block, nullptr);
  std::copy_n("abc", 3, block);
  ASSERT_TRUE(xp_clip_put_text_block(block));
  EXPECT_EQ(xp_clip_get_text(), "abc");
  xp_clip_release_blocks();
  ErrorCapture errors;
  char own[] = "mine";
  // This array did not come from xp_clip_alloc_text_block. Only blocks handed out by that call
  // have a known size, so any other address is refused with the same code as null.
  EXPECT_FALSE(xp_clip_put_text_block(own));
  EXPECT_FALSE(xp_clip_put_text_block(nullptr));
  EXPECT_EQ(xp_clip_alloc_text_block(kClipboardBlockLimit + 1), nullptr);
  EXPECT_EQ(errors.codes(), (std::vector<uint32_t>{0x20000005, 0x20000005, 0x20000006}));
}

}  // namespace
}  // namespace korvel

// The default window's snapshot after a bound program wrote, scrolled and cleared text at cells:
// the scrolled text lies in its new cell and nothing else is drawn. The font is Courier New at
// 10 points, 8 pixels a character and 15 a line (window_metrics.kbs).
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <string>

#include "child_process.h"

namespace fs = std::filesystem;

namespace {

using namespace korvel::test;

constexpr int kCharacterWidth = 8;
constexpr int kLineHeight = 15;

struct Box {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  int count = 0;
};

// The bounding box of the pixels that are not white.
Box inkOf(const QImage& image) {
  Box box;
  for (int y = 0; y < image.height(); y++) {
    for (int x = 0; x < image.width(); x++) {
      if ((image.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF) continue;
      box.count++;
      box.left = std::min(box.left, x);
      box.top = std::min(box.top, y);
      box.right = std::max(box.right, x + 1);
      box.bottom = std::max(box.bottom, y + 1);
    }
  }
  return box;
}

TEST(TextSnapshot, ScrolledTextLiesInItsNewCellAndClearedTextIsGone) {
  ASSERT_FALSE(buildDir().empty()) << "KORVEL_BUILD_DIR is not set";
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  const std::string kbc = (buildDir() / "tools/kbc/kbc").string();
  const std::string image = (dir.path() / "image.kbi").string();
  const std::string source = std::string(KORVEL_PROGRAM_TESTS_DIR) + "/text_snapshot.kbs";
  ASSERT_EQ(runChild({kbc, "asm", source, "-o", image}, dir.path(), "asm", 60).status, 0);
  const std::string program = (dir.path() / "program").string();
  const std::string korvel = (buildDir() / "src/korvel").string();
  ASSERT_EQ(runChild({kbc, "bind", image, "-o", program, "--runtime", korvel}, dir.path(), "bind", 60).status, 0);
  const fs::path snapshots = dir.path() / "snapshots";
  fs::create_directory(snapshots);
  ChildResult ran = runChild({program}, dir.path(), "run", 20, {{"KORVEL_SNAPSHOT_DIR", snapshots.string()}});
  ASSERT_FALSE(ran.timedOut);
  EXPECT_EQ(ran.status, 0);

  QImage snapshot;
  ASSERT_TRUE(snapshot.load(QString::fromStdString((snapshots / "window-0.png").string())));
  const Box ink = inkOf(snapshot);
  ASSERT_GT(ink.count, 0) << "the scrolled text is drawn";
  // Row 1, columns 3 to 6: nothing of row 2 stays behind and nothing of row 6 is left.
  EXPECT_GE(ink.left, 2 * kCharacterWidth);
  EXPECT_LE(ink.right, 6 * kCharacterWidth);
  EXPECT_GE(ink.top, 0);
  EXPECT_LE(ink.bottom, kLineHeight);
}

}  // namespace

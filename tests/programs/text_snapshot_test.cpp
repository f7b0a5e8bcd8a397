// Snapshots of the default window after bound programs wrote, scrolled and cleared text at cells:
// scrolled text lies in its new cell, and text scrolled away or cleared leaves no pixel behind,
// in the window's own font and in the others a program can give it.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "snapshot_program.h"

namespace fs = std::filesystem;

namespace {

using namespace korvel::test;

constexpr QRgb kBackground = 0xFFFFFF;

QRgb colourAt(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }

struct Box {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  int count = 0;
};

// The bounding box of the pixels that are not the background.
Box inkOf(const QImage& image) {
  Box box;
  for (int y = 0; y < image.height(); y++) {
    for (int x = 0; x < image.width(); x++) {
      if (colourAt(image, x, y) == kBackground) continue;
      box.count++;
      box.left = std::min(box.left, x);
      box.top = std::min(box.top, y);
      box.right = std::max(box.right, x + 1);
      box.bottom = std::max(box.bottom, y + 1);
    }
  }
  return box;
}

// "WWWW" written at row 2, column 3 and scrolled up one line into row 1; a second "WWWW" at row
// 6, cleared again with the block of rows 5 to 7. The font is Courier New at 10 points, 8 pixels
// a character and 15 a line (window_metrics.kbs).
TEST(TextSnapshot, ScrolledTextLiesInItsNewCellAndClearedTextIsGone) {
  constexpr int kCharacterWidth = 8;
  constexpr int kLineHeight = 15;
  ASSERT_FALSE(buildDir().empty()) << "KORVEL_BUILD_DIR is not set";
  SnapshotProgram program("text_snapshot");
  ASSERT_TRUE(program.ready());
  QImage snapshot;
  std::vector<std::string> debug;
  ASSERT_TRUE(program.run({}, snapshot, debug));
  const Box ink = inkOf(snapshot);
  ASSERT_GT(ink.count, 0) << "the scrolled text is drawn";
  // Row 1, columns 3 to 6: nothing of row 2 stays behind and nothing of row 6 is left.
  EXPECT_GE(ink.left, 2 * kCharacterWidth);
  EXPECT_LE(ink.right, 6 * kCharacterWidth);
  EXPECT_GE(ink.top, 0);
  EXPECT_LE(ink.bottom, kLineHeight);
}

// How text_scroll_snapshot.kbs laid out its four bands, from its report.
struct BandLayout {
  int width = 0, height = 0, characterWidth = 0, lineHeight = 0, rows = 0, columns = 0;
  int bandWidth() const { return columns * characterWidth; }
  int rowOf(int y) const { return y / lineHeight + 1; }
};

bool layoutFrom(const std::vector<std::string>& debug, BandLayout& layout) {
  for (const std::string& line : debug) {
    std::istringstream in(line);
    std::string word;
    in >> word;
    if (word != "metrics") continue;
    in >> layout.width >> layout.height >> layout.characterWidth >> layout.lineHeight >> layout.rows >> layout.columns;
    return !in.fail() && layout.lineHeight > 0 && layout.rows > 1 && layout.columns > 2;
  }
  return false;
}

// Pixels that differ from what they should be in one region, and the first of them.
struct Stray {
  int count = 0;
  int x = -1, y = -1;
  void add(int px, int py) {
    if (count++ > 0) return;
    x = px;
    y = py;
  }
};

std::string describe(const char* region, const Stray& s, const BandLayout& layout) {
  if (s.count == 0) return "";
  char text[160];
  std::snprintf(text, sizeof text, "%s: %d wrong pixels, the first at (%d, %d) in row %d; ", region, s.count, s.x, s.y,
                layout.rowOf(s.y));
  return text;
}

// What is wrong with the snapshot, or nothing. Band 1 (scrolled up) and band 2 (scrolled down)
// hold only the background; in band 3 the odd rows hold the background and the even rows exactly
// band 4's pixels; band 4 has ink in every row; nothing is drawn below the rows or right of the
// bands. Every pixel of the window is looked at.
std::string wrongPixels(const QImage& image, const BandLayout& layout) {
  const int band = layout.bandWidth();
  const int textBottom = layout.rows * layout.lineHeight;
  Stray scrolledUp, scrolledDown, cleared, kept, outside;
  std::vector<int> referenceInk(layout.rows + 1, 0);
  for (int y = 0; y < image.height(); y++) {
    for (int x = 0; x < image.width(); x++) {
      const QRgb colour = colourAt(image, x, y);
      const int index = x / band;
      if (y >= textBottom || index > 3) {
        if (colour != kBackground) outside.add(x, y);
      } else if (index == 3) {
        if (colour != kBackground) referenceInk[layout.rowOf(y)]++;
      } else if (index == 2 && layout.rowOf(y) % 2 == 0) {
        if (colour != colourAt(image, x + band, y)) kept.add(x, y);
      } else if (colour != kBackground) {
        (index == 0 ? scrolledUp : index == 1 ? scrolledDown : cleared).add(x, y);
      }
    }
  }
  std::string wrong = describe("scrolled up", scrolledUp, layout) + describe("scrolled down", scrolledDown, layout) +
                      describe("cleared rows", cleared, layout) + describe("rows kept", kept, layout) +
                      describe("below and beside the text", outside, layout);
  for (int row = 1; row <= layout.rows; row++) {
    if (referenceInk[row] == 0) wrong += "no text in row " + std::to_string(row) + " of band 4; ";
  }
  return wrong;
}

TEST(TextSnapshot, TextScrolledAwayOrClearedLeavesNoPixelInAnyFont) {
  struct Case {
    std::vector<std::string> font;  // family, size, style; none keeps the window's own
  } cases[] = {
      {{}},
      {{"fixed", "12", "bold"}},
      {{"Courier New", "24", "italic"}},
      {{"Arial", "10", "plain"}},
      {{"Arial", "18", "bold italic"}},
      {{"Times New Roman", "12", "plain"}},
      {{"Times New Roman", "9", "underline"}},
  };
  ASSERT_FALSE(buildDir().empty()) << "KORVEL_BUILD_DIR is not set";
  SnapshotProgram program("text_scroll_snapshot");
  ASSERT_TRUE(program.ready());
  BandLayout own;
  for (const Case& c : cases) {
    std::string name;
    for (const std::string& word : c.font) name += word + " ";
    if (name.empty()) name = "the window's own font";
    QImage snapshot;
    std::vector<std::string> debug;
    ASSERT_TRUE(program.run(c.font, snapshot, debug)) << name;
    BandLayout layout;
    ASSERT_TRUE(layoutFrom(debug, layout)) << name;
    ASSERT_EQ(snapshot.width(), layout.width) << name;
    ASSERT_EQ(snapshot.height(), layout.height) << name;
    if (c.font.empty()) own = layout;
    if (!c.font.empty()) EXPECT_NE(layout.characterWidth, own.characterWidth) << name << ": the font was set";
    EXPECT_EQ(wrongPixels(snapshot, layout), "") << name << ": line height " << layout.lineHeight;
  }
}

}  // namespace

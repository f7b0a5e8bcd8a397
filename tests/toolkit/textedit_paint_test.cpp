// The editor's pixels: background, border, text, the inverted selection, the caret, and the
// horizontal offset. The fixed-pitch font is drawn without smoothing, so pixels are exact.
#include <gtest/gtest.h>

#include "support/textedit_testing.h"

namespace korvel {
namespace {

using test::Editor;

// Each case builds an editor, changes it through the xp_tx calls and compares the pixels of its
// surface with exact colours. The helpers copy a rectangle of the surface into a flat vector,
// which serves both to count a colour and to keep a picture from before a change. A case takes its
// reference to the surface once and reads it again after later changes, so it relies on the editor
// painting into that same object.
constexpr Colour kGreen = 0x00FF00, kRed = 0xFF0000, kBlue = 0x0000FF;

// Goes row by row with the right and bottom edges left out. For the whole surface, pixel (x, y)
// therefore lands at y * width + x, the index the before-and-after cases use.
std::vector<uint32_t> pixels(const Surface& s, Rect area) {
  std::vector<uint32_t> all;
  for (int y = area.top; y < area.bottom; y++) {
    for (int x = area.left; x < area.right; x++) all.push_back(s.pixel(x, y));
  }
  return all;
}

Rect whole(const Surface& s) { return Rect{0, 0, s.width(), s.height()}; }

int count(const Surface& s, Rect area, Colour colour) {
  const std::vector<uint32_t> p = pixels(s, area);
  return static_cast<int>(std::count(p.begin(), p.end(), colour));
}

TEST(TextEditPainting, BackgroundAndBorderInTheirColours) {
  // Read-only, so that no caret inverts pixels inside the area counted below.
  Editor editor(kTextEditReadOnly | kTextEditBorder, 10, 3);
  xp_tx_set_colors(editor.object(), kBlue, kGreen, kRed);
  const Surface& s = editor.surface();
  const int w = s.width(), h = s.height();
  for (int x = 0; x < w; x++) {
    EXPECT_EQ(s.pixel(x, 0), kRed) << x;
    EXPECT_EQ(s.pixel(x, h - 1), kRed) << x;
  }
  for (int y = 0; y < h; y++) {
    EXPECT_EQ(s.pixel(0, y), kRed) << y;
    EXPECT_EQ(s.pixel(w - 1, y), kRed) << y;
  }
  // The border is one pixel thick on each side: a surface of 60 by 30 has 58 * 28 = 1624
  // background pixels.
  EXPECT_EQ(count(s, Rect{1, 1, w - 1, h - 1}, kGreen), (w - 2) * (h - 2));
  // The call replaces the whole set of flags, so leaving kTextEditBorder out takes the border
  // away. The surface must keep its size, as w and h were read before.
  xp_tx_set_attr(editor.object(), kTextEditReadOnly);
  EXPECT_EQ(count(s, whole(s), kGreen), w * h) << "no border without the flag";
}

TEST(TextEditPainting, TextIsDrawnInItsColourInsideItsLine) {
  Editor editor(kTextEditReadOnly, 10, 3);
  xp_tx_set_colors(editor.object(), kBlue, kWhite, kBlack);
  editor.add({"W", "", ""});
  const Surface& s = editor.surface();
  const int lh = editor.lineHeight();
  EXPECT_GT(count(s, Rect{0, 0, editor.charWidth(), lh}, kBlue), 0);
  EXPECT_EQ(count(s, Rect{0, lh, s.width(), s.height()}, kBlue), 0) << "empty lines draw nothing";
  // Smoothed text would leave mixtures of blue and white at the edges of the letter, and those
  // match neither colour.
  const std::vector<uint32_t> p = pixels(s, whole(s));
  EXPECT_TRUE(std::all_of(p.begin(), p.end(), [](uint32_t c) { return c == kBlue || c == kWhite; }))
      << "text pixels are exact colours";
}

TEST(TextEditPainting, TheSelectionIsInvertedExactly) {
  Editor editor(kTextEditReadOnly, 10, 3);
  editor.add({"abcd", "efgh"});
  const Surface& s = editor.surface();
  // A copy, not a reference: the surface itself changes with the selection.
  const std::vector<uint32_t> before = pixels(s, whole(s));
  editor.select(TextPosition{0, 0, 1}, TextPosition{0, 0, 3});
  const int cw = editor.charWidth(), lh = editor.lineHeight();
  // The end position is exclusive. Characters 1 and 2, "bc", are selected, which is the pixel
  // columns from cw up to but not including 3 * cw.
  const Rect selected{cw, 0, 3 * cw, lh};
  for (int y = 0; y < s.height(); y++) {
    for (int x = 0; x < s.width(); x++) {
      const uint32_t was = before[static_cast<size_t>(y * s.width() + x)];
      // Exclusive or with 0xFFFFFF flips the 24 colour bits, so white becomes black and black
      // becomes white. The expected picture follows from the old one without knowing the shapes of
      // the letters.
      const uint32_t expected = selected.contains(x, y) ? was ^ 0xFFFFFF : was;
      ASSERT_EQ(s.pixel(x, y), expected) << x << "," << y;
    }
  }
}

TEST(TextEditPainting, ASelectionOverLinesCoversEachLinesPart) {
  Editor editor(kTextEditReadOnly, 10, 3);
  editor.add({"abcd", "efgh"});
  const Surface& s = editor.surface();
  const std::vector<uint32_t> before = pixels(s, whole(s));
  editor.select(TextPosition{0, 0, 3}, TextPosition{1, 0, 1});
  const int cw = editor.charWidth(), lh = editor.lineHeight();
  // From after "abc" to after "e" is one character cell on each line, "d" and "e". The empty space
  // to the right of "abcd" stays as it was, although the selection runs on to the next line.
  const Rect first{3 * cw, 0, 4 * cw, lh}, second{0, lh, cw, 2 * lh};
  int inverted = 0;
  for (int y = 0; y < s.height(); y++) {
    for (int x = 0; x < s.width(); x++) {
      const bool in = first.contains(x, y) || second.contains(x, y);
      const uint32_t was = before[static_cast<size_t>(y * s.width() + x)];
      EXPECT_EQ(s.pixel(x, y), in ? was ^ 0xFFFFFF : was) << x << "," << y;
      inverted += in;
    }
  }
  // Shows that both rectangles lie wholly on the surface. If one were cut off, the loop would
  // compare fewer inverted pixels and still pass.
  EXPECT_EQ(inverted, 2 * cw * lh);
}

TEST(TextEditPainting, TheCaretIsAnInvertedBarUnlessReadOnly) {
  Editor editable(0, 10, 2);
  editable.add({"ab"});
  editable.caretAt(TextPosition{0, 0, 2});
  const Surface& s = editable.surface();
  const int x = 2 * editable.charWidth(), lh = editable.lineHeight();
  // The caret after "ab" stands in the first pixel column of cell 2, on white background, so
  // inverting it gives black in each of the lh rows.
  EXPECT_EQ(count(s, Rect{x, 0, x + 1, lh}, kBlack), lh);
  // One pixel wide and one line tall: the next column and the rows below the line hold no black.
  EXPECT_EQ(count(s, Rect{x + 1, 0, x + 2, s.height()}, kBlack), 0);
  EXPECT_EQ(count(s, Rect{x, lh, x + 1, s.height()}, kBlack), 0);
  xp_tx_set_attr(editable.object(), kTextEditReadOnly);
  EXPECT_EQ(count(s, Rect{x, 0, x + 1, lh}, kBlack), 0);
}

TEST(TextEditPainting, TheHorizontalOffsetShiftsTheLinesLeft) {
  Editor editor(kTextEditReadOnly, 10, 2);
  editor.add({"abcdefghijkl"});
  const Surface& s = editor.surface();
  const std::vector<uint32_t> before = pixels(s, whole(s));
  const int shift = 3 * editor.charWidth();
  xp_tx_scroll_hor(editor.object(), shift);
  for (int y = 0; y < s.height(); y++) {
    // Stops before the last `shift` columns. They now show text that lay beyond the right edge,
    // for which the old picture has no pixels.
    for (int x = 0; x + shift < s.width(); x++) {
      ASSERT_EQ(s.pixel(x, y), before[static_cast<size_t>(y * s.width() + x + shift)]) << x << "," << y;
    }
  }
}

TEST(TextEditPainting, ATabDrawsTheRestAtTheNextStop) {
  Editor plain(kTextEditReadOnly, 12, 1);
  plain.add({"X"});
  Editor tabbed(kTextEditReadOnly, 12, 1);
  tabbed.add({"\tX"});
  // Tab stops are 8 characters apart, so a tab at the start of a line moves the "X" to column 8 of
  // 12.
  const int stop = 8 * plain.charWidth();
  const Surface& a = plain.surface();
  const Surface& b = tabbed.surface();
  for (int y = 0; y < a.height(); y++) {
    for (int x = 0; x < a.width() - stop; x++) ASSERT_EQ(b.pixel(x + stop, y), a.pixel(x, y)) << x << "," << y;
    for (int x = 0; x < stop; x++) ASSERT_EQ(b.pixel(x, y), kWhite) << x << "," << y;
  }
}

TEST(TextEditPainting, ASuspendedEditorKeepsItsPixelsUntilResumed) {
  Editor editor(kTextEditReadOnly, 10, 2);
  const Surface& s = editor.surface();
  xp_tx_suspend(editor.object());
  editor.add({"WWWW"});
  // Lets pending messages run, so that finding no text below cannot be put down to a repaint still
  // waiting in the queue.
  test::drainMessages();
  EXPECT_EQ(count(s, whole(s), kBlack), 0);
  xp_tx_resume(editor.object());
  EXPECT_GT(count(s, whole(s), kBlack), 0);
}

}  // namespace
}  // namespace korvel

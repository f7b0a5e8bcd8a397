// The character-cell view of the default window: cell positions and block rectangles from the
// font, text written at a cell over its background, blocks cleared and scrolled on the window and
// its backing pixmap alike, hostile rows and columns, the caret's place, the mouse-state step and
// the PC key codes.
#include "graphics/text_cells.h"

#include <gtest/gtest.h>

#include <QTimer>
#include <chrono>
#include <climits>
#include <string>

#include "base/errors.h"
#include "graphics/output_window.h"
#include "graphics/text_caret.h"
#include "graphics/text_input.h"
#include "objects/event_delivery.h"
#include "support/default_window_testing.h"
#include "support/event_queue_testing.h"
#include "support/toolkit_testing.h"
#include "toolkit/draw.h"
#include "toolkit/keys.h"
#include "toolkit/user_input.h"
#include "vm/machine.h"

namespace korvel {
namespace {

// Neither the text's black nor the background's white, so a count of red pixels tells how much of
// a painted area was left untouched.
constexpr Colour kRed = 0xFF0000;

WindowRecord& textWindow() { return test::shownTextWindow(); }

// Fills the rectangle on the window and its backing pixmap alike. The hollow pen keeps a border
// from being drawn, so the brush alone decides the pixels, and the saved tools go back afterwards
// so that later drawing does not inherit the red or white brush.
void paint(WindowRecord& record, Rect rect, Colour colour) {
  drawOnWindowAndPixmap(record, [&](ToolkitObject* target) {
    DrawTools saved;
    xp_dwin_get_draw_ctools(target, &saved);
    DrawTools tools = saved;
    tools.brushPattern = kBrushSolid;
    tools.brushColour = colour;
    tools.penPattern = kPenHollow;
    xp_dwin_set_draw_ctools(target, &tools);
    xp_dwin_draw_rect(target, &rect);
    xp_dwin_set_draw_ctools(target, &saved);
  });
}

Colour pixelOf(ToolkitObject* object, int x, int y) { return drawableOf(object)->surface().pixel(x, y) & 0xFFFFFF; }

// How many pixels of `rect` on `object` have the colour.
int countOf(ToolkitObject* object, Rect rect, Colour colour) {
  int count = 0;
  // Right and bottom are exclusive, so a wholly matching rectangle counts exactly width times
  // height, the value area() gives.
  for (int y = rect.top; y < rect.bottom; y++) {
    for (int x = rect.left; x < rect.right; x++) count += pixelOf(object, x, y) == colour ? 1 : 0;
  }
  return count;
}

int area(Rect r) { return r.width() * r.height(); }

// Cells 8 wide and 15 high whose baseline lies 11 below the top; the expected numbers in the next
// tests follow from these.
constexpr CellMetrics kMetrics{8, 15, 11, 3, 1};

// Rows and columns count from 1, and the y is the baseline: x = (column - 1) * 8, y = (row - 1) *
// 15 + 11. Row 3, column 5 gives 32 and 30 + 11 = 41. Row 0, column 0 is not clamped but gives -8
// and -4.
TEST(TextCells, CellPositionsFollowTheFont) {
  struct Case {
    int32_t row, column;
    Point expected;
  } cases[] = {
      {1, 1, {0, 11}}, {1, 2, {8, 11}}, {2, 1, {0, 26}}, {3, 5, {32, 41}}, {0, 0, {-8, -4}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(textPosition(kMetrics, c.row, c.column), c.expected) << c.row << "," << c.column;
  }
}

// The second corner's cell is included: 2,3 to 4,10 runs from x = 2 * 8 = 16 to 10 * 8 = 80 and
// from y = 1 * 15 = 15 to 4 * 15 = 60. Corners in the wrong order are not swapped: 5,5 to 4,4
// gives the empty rectangle at 32,60.
TEST(TextCells, BlocksCoverTheCellsOfTheirRows) {
  struct Case {
    int32_t r1, c1, r2, c2;
    Rect expected;
  } cases[] = {
      {1, 1, 1, 1, {0, 0, 8, 15}},
      {2, 3, 4, 10, {16, 15, 80, 60}},
      {1, 1, 25, 80, {0, 0, 640, 375}},
      {5, 5, 4, 4, {32, 60, 32, 60}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(textBlockRect(kMetrics, c.r1, c.c1, c.r2, c.c2), c.expected) << c.r1 << "," << c.c1;
  }
}

// Multiplying such rows and columns by the cell size would overflow 32 bits, so the results must
// be bounded.
TEST(TextCells, HostileRowsAndColumnsStayWithinTheCoordinateBound) {
  const int32_t extremes[] = {INT32_MIN, -1, 0, INT32_MAX};
  for (int32_t a : extremes) {
    for (int32_t b : extremes) {
      const Rect block = textBlockRect(kMetrics, a, b, b, a);
      for (int v : {block.left, block.top, block.right, block.bottom}) {
        // Widened to 64 bits first, because the absolute value of INT32_MIN does not fit in 32.
        EXPECT_LE(std::abs(int64_t{v}), kCellCoordinateLimit);
      }
      const Point at = textPosition(kMetrics, a, b);
      EXPECT_LE(std::abs(int64_t{at.x}), kCellCoordinateLimit);
      EXPECT_LE(std::abs(int64_t{at.y}), kCellCoordinateLimit);
    }
  }
}

TEST(TextCells, ClearingFillsExactlyTheBlockWithTheBackground) {
  WindowRecord& record = textWindow();
  const CellMetrics m = cellMetricsOf(record);
  const Rect outer{0, 0, 20 * m.characterWidth, 8 * m.lineHeight};
  paint(record, outer, kRed);
  clearTextBlock(2, 3, 4, 6);
  const Rect block = textBlockRect(m, 2, 3, 4, 6);
  for (ToolkitObject* target : {record.toolkitWindow, record.backingPixmap}) {
    EXPECT_EQ(countOf(target, block, kWhite), area(block));
    // The red left over must be exactly the rest of the painted area, so a fill one pixel too
    // large fails here even though the block itself is all white.
    EXPECT_EQ(countOf(target, outer, kRed), area(outer) - area(block));
  }
}

TEST(TextCells, ScrollingMovesTheBlockByWholeLinesEitherWay) {
  WindowRecord& record = textWindow();
  const CellMetrics m = cellMetricsOf(record);
  const Rect block = textBlockRect(m, 1, 1, 6, 10);
  struct Case {
    int32_t lines;
    // A positive count moves the text up, so its shift in y is negative.
    int shift;
  } cases[] = {{1, -m.lineHeight}, {-2, 2 * m.lineHeight}, {0, 0}};
  for (const Case& c : cases) {
    clearTextBlock(1, 1, 6, 10);
    // The marker lies in the block's third line. Up one line puts it in the second and down two in
    // the fifth, so it stays inside the six-line block in each case and is not clipped.
    const Rect marker{block.left + 4, block.top + 2 * m.lineHeight, block.left + 12, block.top + 2 * m.lineHeight + 3};
    paint(record, marker, kRed);
    scrollTextBlock(1, 1, 6, 10, c.lines);
    const Rect moved{marker.left, marker.top + c.shift, marker.right, marker.bottom + c.shift};
    for (ToolkitObject* target : {record.toolkitWindow, record.backingPixmap}) {
      EXPECT_EQ(countOf(target, moved, kRed), area(moved)) << c.lines;
      // No red beyond the moved marker means that its old place was overwritten. That place is not
      // among the lines the scroll uncovers, so the check does not depend on what is left in
      // those.
      EXPECT_EQ(countOf(target, block, kRed), area(moved)) << c.lines;
    }
  }
}

TEST(TextCells, WritingFillsTheTextBackgroundAndDrawsInThePenColour) {
  WindowRecord& record = textWindow();
  const CellMetrics m = cellMetricsOf(record);
  const Rect outer{0, 0, 20 * m.characterWidth, 6 * m.lineHeight};
  paint(record, outer, kRed);
  // Empty text must not even fill a background, or some red would be gone.
  writeTextAtCell(3, 2, "");
  EXPECT_EQ(countOf(record.toolkitWindow, outer, kRed), area(outer)) << "the empty text draws nothing";
  writeTextAtCell(3, 2, "WW");
  const Point at = textPosition(m, 3, 2);
  const Rect background = textBackgroundRect(m, at, 2 * m.characterWidth);
  // Two characters from column 2 cover columns 2 and 3 over the full height of row 3, so x runs
  // from 1 to 3 character widths.
  EXPECT_EQ(background, (Rect{m.characterWidth, 2 * m.lineHeight, 3 * m.characterWidth, 3 * m.lineHeight}));
  for (ToolkitObject* target : {record.toolkitWindow, record.backingPixmap}) {
    EXPECT_EQ(countOf(target, outer, kRed), area(outer) - area(background));
    EXPECT_GT(countOf(target, background, kBlack), 0);
    // The two counts must add up to the whole area, so a blended shade at a letter's edge would
    // fail as well as leftover red.
    EXPECT_EQ(countOf(target, background, kBlack) + countOf(target, background, kWhite), area(background))
        << "black text on white, no red left inside";
  }
}

TEST(TextCells, HostileCellsDrawNothingOutsideAndDoNotFail) {
  WindowRecord& record = textWindow();
  const Rect whole{0, 0, record.clientWidth, record.clientHeight};
  paint(record, whole, kRed);
  writeTextAtCell(INT32_MAX, INT32_MIN, "far away");
  // The fifth letter falls in column 1, which is on the window, so here it is the row that keeps
  // the text out of sight.
  writeTextAtCell(-3, -3, "above");
  // A scroll by more lines than the block has must leave the pixels as they are.
  scrollTextBlock(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, INT32_MAX);
  EXPECT_EQ(countOf(record.toolkitWindow, whole, kRed), area(whole));
  // The same extreme corners do clear: the block is cut down to the window and fills all of it.
  clearTextBlock(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
  EXPECT_EQ(countOf(record.toolkitWindow, whole, kWhite), area(whole));
}

// The caret's position is the cell's top left corner, not the baseline that textPosition gives:
// row 4, column 7 is 6 character widths across and 3 lines down.
TEST(TextCaret, StandsAtTheTopOfTheCursorCellAsTallAsALine) {
  WindowRecord& record = textWindow();
  const CellMetrics m = cellMetricsOf(record);
  struct Case {
    int32_t row, column;
    Point expected;
  } cases[] = {
      {1, 1, {0, 0}}, {4, 7, {6 * m.characterWidth, 3 * m.lineHeight}}, {2, 30, {29 * m.characterWidth, m.lineHeight}}};
  for (const Case& c : cases) {
    record.cursorRow = c.row;
    record.cursorColumn = c.column;
    showCaretAtCursor(record);
    EXPECT_TRUE(caretState().exists);
    EXPECT_EQ(caretState().position, c.expected) << c.row << "," << c.column;
    EXPECT_EQ(caretState().height, m.lineHeight);
  }
  destroyCaret();
  EXPECT_FALSE(caretState().exists);
  // The cursor is kept in the window's record, so it goes back to the first cell rather than
  // outlasting the test.
  record.cursorRow = record.cursorColumn = 1;
}

TEST(TextCaret, GoesWithItsWindow) {
  ToolkitObject* gone = nullptr;
  {
    test::EventWindow window(false);
    // Kept past the window's life only to compare addresses.
    gone = window.object();
    showCaretAtCursor(window.record());
    ASSERT_TRUE(caretState().exists);
    ASSERT_EQ(caretState().window, gone);
  }
  EXPECT_FALSE(caretState().exists);
  EXPECT_EQ(caretState().window, nullptr);
  // A blink that arrives late must find no window to draw on.
  blinkCaret();
  EXPECT_FALSE(caretState().drawn) << "no blink after the window went";
}

TEST(TextCaret, BlinksAsAnInvertedBarOnTheWindowOnly) {
  WindowRecord& record = textWindow();
  const CellMetrics m = cellMetricsOf(record);
  // The bar inverts what is under it, so the ground is made white first and a drawn bar shows as
  // black.
  clearTextBlock(1, 1, 6, 20);
  record.cursorRow = 3;
  record.cursorColumn = 5;
  showCaretAtCursor(record);
  const Rect bar{4 * m.characterWidth, 2 * m.lineHeight, 4 * m.characterWidth + kCaretWidth, 3 * m.lineHeight};
  // Two pixels wider on each side, so that a bar drawn too large is caught.
  const Rect around{bar.left - 2, bar.top - 2, bar.right + 2, bar.bottom + 2};
  EXPECT_EQ(countOf(record.toolkitWindow, bar, kBlack), area(bar)) << "shown at once";
  EXPECT_EQ(countOf(record.toolkitWindow, around, kBlack), area(bar));
  EXPECT_EQ(countOf(record.backingPixmap, around, kWhite), area(around)) << "never in the pixmap";
  blinkCaret();
  EXPECT_EQ(countOf(record.toolkitWindow, around, kWhite), area(around)) << "off after one blink";
  blinkCaret();
  EXPECT_EQ(countOf(record.toolkitWindow, bar, kBlack), area(bar)) << "on after the next";
  clearTextBlock(1, 1, 6, 20);
  // If the bar stayed marked as drawn over the cleared ground, the next blink would invert white
  // pixels and leave a bar behind while the state said it was off.
  EXPECT_FALSE(caretState().drawn) << "drawing takes the bar off first";
  EXPECT_EQ(countOf(record.toolkitWindow, around, kWhite), area(around));
  // Turns the bar on again, so that destroying the caret has something to take off.
  blinkCaret();
  destroyCaret();
  EXPECT_EQ(countOf(record.toolkitWindow, around, kWhite), area(around)) << "destroying takes the bar off";
  record.cursorRow = record.cursorColumn = 1;
}

TEST(TextCaret, ItsTimerBlinksIt) {
  WindowRecord& record = textWindow();
  showCaretAtCursor(record);
  ASSERT_TRUE(caretState().drawn);
  // The limit keeps a timer that does not fire from hanging the test; the loop normally ends at
  // the first blink.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (caretState().drawn && std::chrono::steady_clock::now() < giveUp) {
    xp_app_wait_for_events(20);
    test::drainMessages();
  }
  EXPECT_FALSE(caretState().drawn) << "the blink timer took the bar off";
  destroyCaret();
}

TEST(TextInput, PressAnyKeyStandsTenPixelsAboveTheBottomAtTheLeft) {
  WindowRecord& record = textWindow();
  const CellMetrics m = cellMetricsOf(record);
  const Rect whole{0, 0, record.clientWidth, record.clientHeight};
  paint(record, whole, kWhite);
  drawPressAnyKey(record);
  const int baseline = record.clientHeight - 10;
  // The strip reaches from the ascent above the baseline to the descent below it and starts at x =
  // 1, so column 0 must stay blank.
  const Rect line{1, baseline - m.ascent, record.clientWidth, baseline + m.descent};
  for (ToolkitObject* target : {record.toolkitWindow, record.backingPixmap}) {
    const int ink = area(whole) - countOf(target, whole, kWhite);
    EXPECT_GT(ink, 0);
    // The strip holds as many non-white pixels as the whole window, so none lie outside it.
    EXPECT_EQ(area(line) - countOf(target, line, kWhite), ink) << "all of it on the prompt's line";
  }
  paint(record, whole, kWhite);
}

TEST(TextInput, TheEndOfProgramWaitLastsUntilAKeyAndLeavesItQueued) {
  UserInputStandIn typist;
  WindowRecord& record = textWindow();
  const Rect whole{0, 0, record.clientWidth, record.clientHeight};
  paint(record, whole, kWhite);
  // A key left over from before would end the wait at once.
  clearEventQueue();
  // No key is scheduled yet, so this call has to return without waiting for one.
  endOfProgramKeyWait(1);
  EXPECT_EQ(countOf(record.toolkitWindow, whole, kWhite), area(whole)) << "a non-zero flag draws nothing";
  // Set up before the call because the wait blocks; the timer fires from the event loop that runs
  // inside it.
  QTimer::singleShot(30,
                     [&] { test::pressKey(record.toolkitWindow->window->client(), Qt::Key_Y, Qt::NoModifier, "y"); });
  endOfProgramKeyWait(0);
  EXPECT_LT(countOf(record.toolkitWindow, whole, kWhite), area(whole)) << "the prompt was drawn";
  // The wait only notices the key. It must still be there for the program to read, once and
  // unchanged.
  ASSERT_EQ(pendingKeyCount(), 1);
  EXPECT_EQ(takeKey(), 'y');
  EXPECT_EQ(vm.nativeWaitActive, 0);
  paint(record, whole, kWhite);
}

// Without a display and with nobody standing in, no key can come: a key wait without a time-out
// and the end-of-program wait end the process as a quit does, saying so; a running time-out still
// ends the key wait itself.
TEST(TextInput, WithNobodyToPressAKeyTheKeyWaitsEndTheProcessAsAQuit) {
  textWindow();
  clearEventQueue();
  // The statement runs in a child process, so the quit does not end the test run; the pattern is
  // matched against the child's standard error.
  EXPECT_EXIT(waitForKey(), testing::ExitedWithCode(0), "^key wait \"[^\"]*\" -> quit\n$");
  EXPECT_EXIT(endOfProgramKeyWait(0), testing::ExitedWithCode(0), "^key wait \"[^\"]*\": Press any key\\. -> quit\n$");
  startInputTimeout(0);
  try {
    waitForKey();
    // Reached only when the wait returns without raising, which would otherwise pass unnoticed.
    ADD_FAILURE() << "the time-out did not end the wait";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.code(), kInputTimeoutError);
  }
  // The mark must be cleared when the wait is left by an exception too.
  EXPECT_EQ(vm.nativeWaitActive, 0);
}

// States 0 and 1 stay as they are, while 2 and 4 become 1 and 3 becomes 0. A second read of state
// 2 therefore sees 1, and later reads change nothing more.
TEST(TextInput, AReadMouseStateMovesOnOnce) {
  const int32_t cases[][2] = {{0, 0}, {1, 1}, {2, 1}, {3, 0}, {4, 1}};
  for (const auto& c : cases) EXPECT_EQ(mouseStateAfterRead(c[0]), c[1]) << c[0];
}

// Keys without such a code, here 'a' and 13, give -1. Shift matters only for 9 and the keys from
// 331 on. Of those, the listed ones up to 340 give key - 272, and 25 more with shift: 331 gives 59
// and 84. 341 and 342 leave that run, with 133 and 134, and shift adds only 2.
TEST(TextInput, PcKeyCodesWithAndWithoutShift) {
  struct Case {
    int32_t key, plain, shifted;
  } cases[] = {
      {9, 9, 15},           {27, 27, 27},         {kKeyPageUp, 73, 73}, {kKeyPageDown, 81, 81}, {kKeyEnd, 79, 79},
      {kKeyHome, 71, 71},   {kKeyLeft, 75, 75},   {kKeyUp, 72, 72},     {kKeyRight, 77, 77},    {kKeyDown, 80, 80},
      {kKeyInsert, 82, 82}, {kKeyDelete, 83, 83}, {331, 59, 84},        {332, 60, 85},          {339, 67, 92},
      {340, 68, 93},        {341, 133, 135},      {342, 134, 136},      {'a', -1, -1},          {13, -1, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pcKeyCode(c.key, false), c.plain) << c.key;
    EXPECT_EQ(pcKeyCode(c.key, true), c.shifted) << c.key;
  }
}

TEST(TextInput, AResponsiveWaitOfNoTimeStartsNoTimer) {
  textWindow();
  for (int32_t m : {0, -1, INT32_MIN}) {
    responsiveWait(m);
    // A slot of -1 means that no timer is set. Zero and negative times must return at once, even
    // the most negative value.
    EXPECT_EQ(timerSlot(TimerSlot::inputWait), -1) << m;
  }
}

TEST(TextInput, AResponsiveWaitLastsUntilItsTimerFires) {
  textWindow();
  const auto start = std::chrono::steady_clock::now();
  responsiveWait(40);
  const auto waited = std::chrono::steady_clock::now() - start;
  // Only the lower bound is checked, since a busy machine may wake the wait late. The steady clock
  // keeps a change of the system time out of the measurement.
  EXPECT_GE(waited, std::chrono::milliseconds(40));
  EXPECT_EQ(timerSlot(TimerSlot::inputWait), -1);
  EXPECT_EQ(vm.nativeWaitActive, 0) << "the wait mark is restored";
}

}  // namespace
}  // namespace korvel

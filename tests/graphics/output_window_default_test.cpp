// The default window as start-up makes it: its record, colours, font and tools, its first showing,
// drawing on it and its backing pixmap, repainting from the pixmap, and the end of the program.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "graphics/colour_table.h"
#include "graphics/output_window.h"
#include "graphics/snapshot.h"
#include "platform/process_exit.h"
#include "runtime/runtime.h"
#include "support/toolkit_testing.h"
#include "toolkit/draw.h"
#include "toolkit/font.h"
#include "toolkit/window_widget.h"
#include "vm/builtin_table.h"
#include "vm/interpreter.h"

namespace korvel {
namespace {

namespace fs = std::filesystem;

// Plain 0xRRGGBB with an empty top byte, so these compare directly with what a surface returns.
constexpr Colour kRed = 0xFF0000;
constexpr Colour kBlue = 0x0000FF;

// A fresh directory, removed afterwards.
class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (fs::temp_directory_path() / "korvel-snapshots-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's, so it needs the string's own buffer. On failure
    // path_ stays empty, and the destructor then removes nothing.
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~ScratchDir() {
    // With an error code remove_all reports failure without throwing, which a destructor must not
    // do.
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  // A copy would remove the same directory a second time, perhaps while the other object still
  // uses it.
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

int32_t attribute(int32_t number) { return static_cast<int32_t>(xp_app_query_attribute(number, nullptr)); }

// The default window is made once per process, as start-up does; destroying it must not end the
// test program.
WindowRecord& defaultWindow() {
  static bool made = false;
  if (!made) {
    // Set before the window exists, so that no destruction in this process, however early, ends
    // the test run.
    setExitOnDefaultWindowDestroy(false);
    createDefaultWindow(kDefaultWindow);
    // Handles the events that creation queued, so the tests look at a settled window.
    test::drainMessages();
    made = true;
  }
  // Set on each call, not just at creation, because drawing goes to the current window and another
  // test may have changed it.
  setCurrentWindowIndex(kDefaultWindow);
  return windowRecord(kDefaultWindow);
}

// Tests can call this in any order, since the step shows the window only the first time. Draining
// afterwards lets the showing's own events run before a test draws or reads pixels.
WindowRecord& shownDefaultWindow() {
  WindowRecord& record = defaultWindow();
  showDefaultWindowStep();
  test::drainMessages();
  return record;
}

void fillRect(ToolkitObject* target, Rect rect, Colour colour) {
  DrawTools tools;
  // Starts from the target's present tools, so only the brush and the pen pattern change. The new
  // tools stay on the target after the call.
  xp_dwin_get_draw_ctools(target, &tools);
  tools.brushPattern = kBrushSolid;
  tools.brushColour = colour;
  // Without a pen the rectangle gets no outline, so the pixels at its edge have the brush colour
  // too.
  tools.penPattern = kPenHollow;
  xp_dwin_set_draw_ctools(target, &tools);
  xp_dwin_draw_rect(target, &rect);
}

// Reads the object's surface in memory, not the screen, so it works alike for a window and a
// pixmap.
uint32_t pixelOf(ToolkitObject* object, int x, int y) { return drawableOf(object)->surface().pixel(x, y); }

TEST(DefaultWindow, StartsWithTheRecordValuesOfAFreshDocumentWindow) {
  WindowRecord& record = defaultWindow();
  EXPECT_EQ(record.slot, SlotState::kInUse);
  EXPECT_EQ(xp_vobj_get_type(record.toolkitWindow), static_cast<int32_t>(ObjectKind::documentWindow));
  EXPECT_EQ(xp_vobj_get_title(record.toolkitWindow, 128), "Korvel BASIC Amber Edition");
  EXPECT_EQ(record.title, "Korvel BASIC Amber Edition");
  EXPECT_FALSE(record.name.has_value());
  EXPECT_EQ(record.kind, kDocumentWindowKind);
  EXPECT_EQ(record.flags, kWindowResizable | kWindowCloseBox);
  EXPECT_EQ(record.keepBackingPixmap, 1);
  EXPECT_EQ(record.cursorColumn, 1);
  EXPECT_EQ(record.cursorRow, 1);
  EXPECT_EQ(record.caretVisible, 0);
  EXPECT_EQ(record.mouseCursor, kArrowCursorShape);
  EXPECT_EQ(record.user.x1, 0.0);
  EXPECT_EQ(record.user.x2, 1.0);
  EXPECT_EQ(record.user.y1, 0.0);
  EXPECT_EQ(record.user.y2, 1.0);
  EXPECT_EQ(record.foregroundColour, -1);
  EXPECT_EQ(record.backgroundColour, -2);
  // The top byte of a toolkit colour can hold a tag, so only the lower 24 bits are compared.
  EXPECT_EQ(record.backgroundToolkitColour & 0xFFFFFF, kWhite);
  // Both are dereferenced below, so the test has to stop here if either is missing.
  ASSERT_TRUE(record.pen && record.brush);
  EXPECT_EQ(record.pen->colourNumber, -1);
  EXPECT_EQ(record.pen->width, 1);
  EXPECT_EQ(record.brush->colourNumber, -1);
  EXPECT_EQ(record.brush->pattern, 1);
}

// Whether a file whose path holds `part` is mapped into this process.
bool mapped(const std::string& part) {
  // Linux lists one mapping per line with the path of its file, so a plugin loaded at run time
  // shows up here. If the list cannot be opened the loop does not run and the answer is false.
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);) {
    if (line.find(part) != std::string::npos) return true;
  }
  return false;
}

// Start-up pays for printing only when the program prints: the window's print record names the
// default printer without asking the print system for its name.
TEST(DefaultWindow, CreatingItLoadsNoPrintSupport) {
  WindowRecord& record = defaultWindow();
  ASSERT_NE(record.printRecord, nullptr);
  EXPECT_FALSE(record.printRecord->chosen);
  // Qt keeps its print plugins in a directory of this name, so the check holds whichever plugin
  // would be loaded.
  EXPECT_FALSE(mapped("/printsupport/")) << "a print support plugin was loaded";
}

TEST(DefaultWindow, CoversTheScreenButForItsMarginsAndKeepsAScreenSizedPixmap) {
  WindowRecord& record = defaultWindow();
  const int width = attribute(25), height = attribute(24);
  // The margins are 40 pixels at the left, right and bottom and 80 at the top. On a 1920 by 1080
  // screen the client area is 1840 by 960.
  EXPECT_EQ(record.clientOnScreen, (Rect{40, 80, width - 40, height - 40}));
  EXPECT_EQ(record.clientWidth, width - 80);
  EXPECT_EQ(record.clientHeight, height - 120);
  ASSERT_NE(record.backingPixmap, nullptr);
  // The pixmap has the size of the whole screen, not of the client area, so a window enlarged up
  // to that size still has a pixmap behind all of it.
  EXPECT_EQ(xp_vobj_get_client_rect(record.backingPixmap), (Rect{0, 0, width, height}));
}

TEST(DefaultWindow, WritesInTenPointCourierNewMeasuredOnTheWindow) {
  WindowRecord& record = defaultWindow();
  ASSERT_TRUE(record.font);
  const FontRecord& font = *record.font;
  EXPECT_EQ(font.family, "Courier New");
  EXPECT_EQ(font.size, 10);
  EXPECT_EQ(font.style, 0u);
  EXPECT_EQ(xp_font_get_size(font.font), 10);
  EXPECT_EQ(font.font->family, "Courier New");
  EXPECT_GT(font.ascent, 0);
  EXPECT_EQ(font.lineHeight, font.leading + font.ascent + font.descent);
  // The width comes from measuring a W on the window itself, so it matches what text drawn there
  // takes up.
  EXPECT_EQ(font.characterWidth, xp_dwin_get_text_width(record.toolkitWindow, "W", -1));
  EXPECT_GT(dialogMetrics().characterWidth, 0);
  // The dialog sizes scale with the character width: at 8 pixels a button is 72 wide and the
  // margin 16.
  EXPECT_EQ(dialogMetrics().buttonWidth, 9 * dialogMetrics().characterWidth);
  EXPECT_EQ(dialogMetrics().margin, 2 * dialogMetrics().characterWidth);
  // Half the spare height centres a line in an edit field: a field of 24 with lines of 16 gives an
  // offset of 4.
  EXPECT_EQ(dialogMetrics().textOffset, (dialogMetrics().editHeight - dialogMetrics().lineHeight) / 2);
}

TEST(DefaultWindow, DrawsBlackOnWhiteWithAHollowBrushOnWindowAndPixmapAlike) {
  WindowRecord& record = defaultWindow();
  // Output goes to both and repaints copy the pixmap, so differing tools would make the window
  // change its look when repainted.
  for (ToolkitObject* target : {record.toolkitWindow, record.backingPixmap}) {
    DrawTools tools;
    xp_dwin_get_draw_ctools(target, &tools);
    EXPECT_EQ(tools.penColour, kBlack);
    EXPECT_EQ(tools.brushPattern, 1);
    EXPECT_EQ(tools.backgroundColour & 0xFFFFFF, kWhite);
  }
}

TEST(DefaultWindow, ColourNumbersReachBothTablesWithTheirTags) {
  defaultWindow();
  // A true-colour display: 256 colours, the last two black and white.
  ASSERT_EQ(highestColourNumber(), 255);
  // The tag is 16 plus the number without its sign: 17 for -1, 18 for -2 and 30 for 14. The top
  // two entries, 254 and 255, carry no tag.
  EXPECT_EQ(colourOfNumber(-1), tagColour(kBlack, 17));
  EXPECT_EQ(colourOfNumber(-2), tagColour(kWhite, 18));
  EXPECT_EQ(colourOfNumber(14), tagColour(0xFFFF00, 30));
  EXPECT_EQ(colourOfNumber(254), kWhite);
  EXPECT_EQ(colourOfNumber(255), kBlack);
}

TEST(DefaultWindow, StaysHiddenUntilTheFirstOutputShowsItOnce) {
  WindowRecord& record = defaultWindow();
  // The window is shared by the whole process, so an earlier test may already have shown it. The
  // hidden state is checked only while the first showing is still to come.
  if (defaultWindowHiddenPending()) {
    EXPECT_FALSE(record.toolkitWindow->window->isVisible());
    EXPECT_EQ(record.shown, ShownState::kHidden);
    EXPECT_FALSE(record.everShown);
  }
  shownDefaultWindow();
  EXPECT_TRUE(record.toolkitWindow->window->isVisible());
  EXPECT_FALSE(defaultWindowHiddenPending());
  EXPECT_EQ(record.shown, ShownState::kShown);
  EXPECT_TRUE(record.everShown);
  EXPECT_EQ(record.resized, 0) << "showing the window is no resize";
  // Hidden by hand so that the second step has something it could wrongly undo.
  xp_vobj_set_visible(record.toolkitWindow, false);
  showDefaultWindowStep();
  EXPECT_FALSE(record.toolkitWindow->window->isVisible()) << "the step shows the window only the first time";
  // Later tests expect the shared window to be visible, so it is put back.
  xp_vobj_set_visible(record.toolkitWindow, true);
  test::drainMessages();
}

TEST(DefaultWindow, DrawingGoesToTheWindowAndItsBackingPixmap) {
  WindowRecord& record = shownDefaultWindow();
  // The function is handed each target in turn, which is why it must draw on its argument and not
  // on the record's window.
  drawOnCurrentWindow([](ToolkitObject* target) { fillRect(target, Rect{10, 10, 20, 20}, kRed); });
  EXPECT_EQ(pixelOf(record.toolkitWindow, 15, 15), kRed);
  EXPECT_EQ(pixelOf(record.backingPixmap, 15, 15), kRed);
  EXPECT_EQ(pixelOf(record.toolkitWindow, 25, 25), kWhite);
}

TEST(DefaultWindow, RepaintsFromTheBackingPixmap) {
  WindowRecord& record = shownDefaultWindow();
  // Drawn on the pixmap alone, so blue can reach the window only through a repaint.
  fillRect(record.backingPixmap, Rect{30, 30, 40, 40}, kBlue);
  EXPECT_EQ(pixelOf(record.toolkitWindow, 35, 35), kWhite);
  xp_dwin_invalidate_rect(record.toolkitWindow, nullptr);
  // Qt's repaint paints before it returns, so the pixel can be read at once without draining
  // messages.
  record.toolkitWindow->window->client()->repaint();
  EXPECT_EQ(pixelOf(record.toolkitWindow, 35, 35), kBlue);
}

TEST(DefaultWindow, ARepaintSkipCountConsumesRepaints) {
  WindowRecord& record = shownDefaultWindow();
  // A different place from the other tests' squares, as the pixmap keeps what they drew and the
  // window must still be white here.
  fillRect(record.backingPixmap, Rect{50, 30, 60, 40}, kBlue);
  // A count of 1 uses up the first repaint, which leaves the window white; the second finds 0 and
  // copies the blue.
  record.repaintSkip = 1;
  record.toolkitWindow->window->client()->repaint();
  EXPECT_EQ(record.repaintSkip, 0);
  EXPECT_EQ(pixelOf(record.toolkitWindow, 55, 35), kWhite);
  record.toolkitWindow->window->client()->repaint();
  EXPECT_EQ(pixelOf(record.toolkitWindow, 55, 35), kBlue);
}

TEST(DefaultWindow, ResizingClearsToTheBackgroundAndRestoresFromThePixmap) {
  WindowRecord& record = shownDefaultWindow();
  fillRect(record.backingPixmap, Rect{70, 30, 80, 40}, kBlue);
  // Red on the window alone tells the outcomes apart: blue was restored from the pixmap, white was
  // cleared, and red would mean that the resize left the old content.
  xp_dwin_clear(record.toolkitWindow, kRed);
  const int width = record.clientWidth;
  QWidget* client = record.toolkitWindow->window->client();
  client->resize(width - 50, record.clientHeight - 20);
  // The resize has to be delivered before the record's size and its resized flag can be checked.
  test::drainMessages();
  client->repaint();
  EXPECT_EQ(record.clientWidth, width - 50);
  EXPECT_EQ(record.resized, 1);
  EXPECT_EQ(pixelOf(record.toolkitWindow, 75, 35), kBlue);
  EXPECT_EQ(pixelOf(record.toolkitWindow, 5, 5), kWhite) << "cleared to the background, not left red";
  EXPECT_EQ(record.clientOnScreen.right - record.clientOnScreen.left, record.clientWidth);
  EXPECT_EQ(record.clientOnScreen.bottom - record.clientOnScreen.top, record.clientHeight);
  // The record is shared, and the test of the first showing expects this flag to be 0.
  record.resized = 0;
}

// The object layer's handlers, recording what the refresh hands them.
std::vector<ObjectListEntry> drawnObjects, placedControls;
// Sampled inside the handlers, because the flag is down again by the time the refresh returns.
std::vector<bool> busyDuringRefresh;
void recordGraphicObject(WindowRecord& record, const ObjectListEntry& entry) {
  drawnObjects.push_back(entry);
  busyDuringRefresh.push_back(record.objects.busy);
}
void recordControl(WindowRecord& record, const ObjectListEntry& entry) {
  placedControls.push_back(entry);
  busyDuringRefresh.push_back(record.objects.busy);
}

TEST(PostDrawRefresh, DrawsGraphicObjectsAndPlacesControlsInListOrder) {
  WindowRecord& record = defaultWindow();
  setObjectEntryHandlers(recordGraphicObject, recordControl);
  // The first number picks the handler: 10 goes to the graphic one and 15 to the control one,
  // while 3 reaches neither. The second identifies the object, so 101 and 104 show that list order
  // is kept.
  record.objects.entries = {{10, 101}, {15, 102}, {3, 103}, {10, 104}};
  drawnObjects.clear();
  placedControls.clear();
  busyDuringRefresh.clear();
  postDrawRefresh(record, false);
  ASSERT_EQ(drawnObjects.size(), 2u);
  EXPECT_EQ(drawnObjects[0].object, 101);
  EXPECT_EQ(drawnObjects[1].object, 104);
  ASSERT_EQ(placedControls.size(), 1u);
  EXPECT_EQ(placedControls[0].object, 102);
  // One value for each handler call, two graphic objects and one control, and the list must be
  // marked busy in all three.
  EXPECT_EQ(busyDuringRefresh, (std::vector<bool>{true, true, true}));
  EXPECT_FALSE(record.objects.busy);

  // Only the controls are checked while printing, so only their list is emptied before the second
  // refresh.
  record.printing = 1;
  placedControls.clear();
  postDrawRefresh(record, false);
  EXPECT_TRUE(placedControls.empty()) << "a window being printed leaves its controls where they are";
  record.printing = 0;
  record.objects.entries.clear();
  // Entries and handlers are both taken away, so that later refreshes of the shared window do not
  // call into this test's recorders.
  setObjectEntryHandlers(nullptr, nullptr);
}

TEST(WindowSnapshots, WriteEachShownWindowsSurface) {
  WindowRecord& record = shownDefaultWindow();
  // Wipes what earlier tests drew. Clearing and filling touch the window only, so the red in the
  // image must come from its surface and not from the pixmap.
  xp_dwin_clear(record.toolkitWindow, kWhite);
  fillRect(record.toolkitWindow, Rect{2, 3, 4, 5}, kRed);
  ScratchDir dir;
  EXPECT_EQ(writeWindowSnapshots(dir.path().string()).written, 1);
  QImage image(QString::fromStdString((dir.path() / "window-0.png").string()));
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.width(), record.clientWidth);
  // QImage returns alpha in the top byte, which the mask removes. The point 3, 4 lies inside the
  // rectangle and 5, 5 outside it.
  EXPECT_EQ(image.pixel(3, 4) & 0xFFFFFF, kRed);
  EXPECT_EQ(image.pixel(5, 5) & 0xFFFFFF, kWhite);
  // A missing directory is not created: nothing is written, and the failure names the full path of
  // the file along with the system's error number.
  const SnapshotsWritten missing = writeWindowSnapshots((dir.path() / "missing").string());
  EXPECT_EQ(missing.written, 0);
  ASSERT_EQ(missing.failures.size(), 1u);
  EXPECT_EQ(missing.failures[0].path, (dir.path() / "missing/window-0.png").string());
  EXPECT_EQ(missing.failures[0].error, ENOENT);
}

// These run in a fresh copy of the test program, as they end its windows.
TEST(CloseAllWindows, DestroysTheDefaultWindowWithoutEndingTheProgram) {
  // Failed expectations in the child would not reach this process, so the result travels as an
  // exit code, 3 for success and 4 for failure. Ending on destruction is switched on, so
  // closeAllWindows has to hold it back itself and leave the setting on afterwards. The window
  // pointer is taken beforehand because the record is free once the window is closed.
  EXPECT_EXIT(
      {
        setExitOnDefaultWindowDestroy(true);
        createDefaultWindow(kDefaultWindow);
        ToolkitObject* window = windowRecord(kDefaultWindow).toolkitWindow;
        closeAllWindows();
        bool closed = windowRecord(kDefaultWindow).isFree() && !isLiveObject(window);
        exitProcess(closed && exitOnDefaultWindowDestroy() ? 3 : 4);
      },
      testing::ExitedWithCode(3), "");
}

TEST(EndSnapshots, OnlyWindowsThatWereShownLeaveASnapshot) {
  // The first call finds a window that was made but not shown and must write nothing; the second
  // follows the showing and must write the file. The inner block ends before exitProcess, so the
  // directory is removed while the child still runs.
  EXPECT_EXIT(
      {
        bool none = false;
        bool shown = false;
        {
          ScratchDir dir;
          setenv(kSnapshotDirVariable, dir.path().c_str(), 1);
          createDefaultWindow(kDefaultWindow);
          writeEndSnapshots();
          none = !fs::exists(dir.path() / "window-0.png");
          showDefaultWindowStep();
          writeEndSnapshots();
          shown = fs::exists(dir.path() / "window-0.png");
        }
        exitProcess(none && shown ? 3 : 4);
      },
      testing::ExitedWithCode(3), "");
}

// A person closing the default window ends the program; the end's snapshot shows what the window
// showed, as the window is released only after the snapshots are written. The death test's child
// runs this test again from its start and finds the directory made here in the environment it
// inherits.
TEST(EndSnapshots, ClosingTheDefaultWindowEndsTheProgramWithItsSnapshot) {
  // Filled only in the process that finds the variable unset. In the child it stays empty, so the
  // child cannot remove the directory before the parent has read the image.
  std::optional<ScratchDir> made;
  if (std::getenv(kSnapshotDirVariable) == nullptr) {
    made.emplace();
    setenv(kSnapshotDirVariable, made->path().c_str(), 1);
  }
  // Copied out of the environment, so the path remains usable after the variable is unset below.
  const fs::path dir = std::getenv(kSnapshotDirVariable);
  // The run-time is prepared only if its built-ins are not there yet. The red rectangle is drawn
  // before the close event, so the file shows what the window held when it closed. Exit code 0 can
  // come only from the close itself, as a deliverEvent that returned would lead to code 4.
  EXPECT_EXIT(
      {
        // The run-time's own wiring of the end, as start-up makes it.
        if (nativeBuiltin(487) == nullptr) {
          prepareRuntime();
        }
        setExitOnDefaultWindowDestroy(true);
        createDefaultWindow(kDefaultWindow);
        showDefaultWindowStep();
        test::drainMessages();
        ToolkitObject* window = windowRecord(kDefaultWindow).toolkitWindow;
        xp_dwin_clear(window, kWhite);
        fillRect(window, Rect{2, 3, 4, 5}, kRed);
        ToolkitEvent close;
        close.type = ToolkitEventKind::close;
        deliverEvent(window, close);
        exitProcess(4);  // not reached: the close ends the program
      },
      testing::ExitedWithCode(0), "");
  // Unset so that later tests, and the children they start, do not inherit the directory. The
  // directory itself lasts until the end of this test, which still has to load the image.
  unsetenv(kSnapshotDirVariable);
  QImage image(QString::fromStdString((dir / "window-0.png").string()));
  ASSERT_FALSE(image.isNull()) << "no snapshot of the closed window";
  EXPECT_EQ(image.pixel(3, 4) & 0xFFFFFF, kRed);
  EXPECT_EQ(image.pixel(5, 5) & 0xFFFFFF, kWhite);
}

TEST(DefaultWindow, OnlyWindowZeroIsTheDefaultWindow) {
  // The refusal ends the process, so it needs a child. The message is a pattern matched against
  // what the child writes to standard error.
  EXPECT_EXIT(createDefaultWindow(3), testing::ExitedWithCode(kFatalErrorExitCode),
              "Internal error: Tried to open non-default window.");
}

}  // namespace
}  // namespace korvel

// The window table: the fixed set of output windows that the text, drawing and bitmap built-ins
// draw into. Entry 0 is the default window, made once at start-up; the window objects create,
// select and close the others.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "graphics/text_grid.h"
#include "toolkit/draw_state.h"
#include "toolkit/printing.h"
#include "toolkit/toolkit_object.h"

namespace korvel {

struct ToolkitObject;
struct ToolkitFont;

inline constexpr int32_t kWindowTableSize = 100;
inline constexpr int32_t kDefaultWindow = 0;

// A slot is free, reserved while the window objects build a window in it, or in use.
enum class SlotState { kFree, kReserved, kInUse };

// What the window shows of its state to the program: never shown, shown, hidden again.
enum class ShownState : int32_t { kNeverShown = 0, kShown = 1, kHidden = 2 };

// Window flags.
inline constexpr uint32_t kWindowResizable = 0x001;  // the backing pixmap is then as large as the screen
inline constexpr uint32_t kWindowCloseBox = 0x002;
inline constexpr uint32_t kWindowShownWhenCreated = 0x004;
inline constexpr uint32_t kWindowVerticalScrollBar = 0x008;
inline constexpr uint32_t kWindowHorizontalScrollBar = 0x010;
inline constexpr uint32_t kWindowIconizable = 0x020;
inline constexpr uint32_t kWindowNearestColours = 0x040;
inline constexpr uint32_t kWindowCloseKeepsShown = 0x080;
inline constexpr uint32_t kWindowReportsMouseMoves = 0x100;
inline constexpr uint32_t kWindowOpaqueText = 0x200;

// Window kinds: 1 to 3 are the toolkit's own window types; 7 is a child window inside its parent.
inline constexpr int32_t kDocumentWindowKind = static_cast<int32_t>(ObjectKind::documentWindow);
inline constexpr int32_t kPlainWindowKind = static_cast<int32_t>(ObjectKind::plainWindow);
inline constexpr int32_t kDialogFrameWindowKind = static_cast<int32_t>(ObjectKind::dialogFrameWindow);
inline constexpr int32_t kPrintWindowKind = static_cast<int32_t>(ObjectKind::printJob);
inline constexpr int32_t kChildWindowKind = 7;

inline constexpr int16_t kArrowCursorShape = 32512;
inline constexpr int16_t kWaitCursorShape = 32514;

struct FontRecord {
  ToolkitFont* font = nullptr;  // owned: destroyed with the window
  int32_t characterWidth = 0;   // the text width of "W"
  int32_t lineHeight = 0;       // leading + ascent + descent
  int32_t ascent = 0;
  int32_t descent = 0;
  int32_t leading = 0;
  int32_t size = 0;  // points
  uint32_t style = 0;
  std::string family;  // up to 128 characters
};

struct PenRecord {
  int16_t width = 1;
  int32_t colourNumber = -1;
  int32_t style = 0;
  int32_t pattern = 0;
};

struct BrushRecord {
  int32_t colourNumber = -1;
  int32_t pattern = 0;
};

// One entry of a window's list of graphic objects and controls; the object layer fills it.
struct ObjectListEntry {
  int32_t kind = 0;  // 10 a graphic object, 15 a control
  int32_t object = 0;
};

inline constexpr int32_t kGraphicObjectEntry = 10;
inline constexpr int32_t kControlEntry = 15;

struct ObjectList {
  std::vector<ObjectListEntry> entries;
  bool busy = false;
  size_t iteration = 0;
};

// The settings of one of the window's own scroll bars, with the toolkit's orientation word.
inline constexpr int32_t kVerticalOrientation = 16;
inline constexpr int32_t kHorizontalOrientation = 15;
struct ScrollSettings {
  int32_t single = 1, page = 10, position = 0, start = 0, end = 100, proportion = 1;
  int32_t textEdit = -1;  // the linked text edit
  int32_t orientation = kVerticalOrientation;
};
inline constexpr ScrollSettings kHorizontalScrollStart = [] {
  ScrollSettings s;
  s.orientation = kHorizontalOrientation;
  return s;
}();

// The menu words: the id of the window's first menu bar item and whether its menu is installed.
inline constexpr size_t kFirstMenuItemWord = 1;
inline constexpr size_t kMenuInstalledWord = 2;

// The program's own coordinate bounds of a window.
struct UserRect {
  double x1 = 0, x2 = 1, y1 = 0, y2 = 1;
};

struct WindowRecord {
  SlotState slot = SlotState::kFree;
  ToolkitObject* toolkitWindow = nullptr;  // while printing: the print window
  std::optional<std::string> name;         // none for the default window
  int32_t clientWidth = 0, clientHeight = 0;
  std::array<std::array<int32_t, 4>, 3> objectBlocks{};  // the window objects' words
  int16_t mouseVertical = 0, mouseHorizontal = 0;
  int32_t mouseState = 0;
  int32_t caretVisible = 0;
  int32_t cursorColumn = 1, cursorRow = 1;
  std::array<int32_t, 2> timerWords{};
  ObjectList objects;
  std::vector<int32_t> controls;  // the window's controls in focus order, as realised
  int32_t repaintPending = 0;
  int32_t resized = 0;
  int32_t repaintSkip = 0;
  int32_t printing = 0;
  Rect clientOnScreen;  // left, top, right, bottom in screen pixels
  UserRect user;
  Rect outputArea;
  uint32_t flags = 0;
  int32_t kind = kDocumentWindowKind;
  std::unique_ptr<PenRecord> pen;
  std::unique_ptr<BrushRecord> brush;
  int32_t foregroundColour = -1, backgroundColour = -2;  // colour numbers
  uint32_t backgroundToolkitColour = 0;
  int32_t drawingMode = 0;
  std::unique_ptr<FontRecord> font;
  std::string title;
  int32_t keepBackingPixmap = 0;
  std::array<int32_t, 8> scrollWords{};
  std::array<int32_t, 4> menuWords{};
  ShownState shown = ShownState::kNeverShown;
  int16_t mouseCursor = kArrowCursorShape;
  ToolkitObject* backingPixmap = nullptr;
  ScrollSettings verticalScroll{};
  ScrollSettings horizontalScroll = kHorizontalScrollStart;
  std::vector<int32_t> channelWords;  // attached channels, two words each
  int32_t parent = -1;                // the window a child or plain window opens in
  std::unique_ptr<PrintRecord> printRecord;
  // The shown state starts as "hidden" for the default window, so it cannot tell whether the
  // window was ever on the screen; the end-of-program snapshots need to know.
  bool everShown = false;
  TextGrid textCells;  // what the text built-ins wrote, by cell

  bool isFree() const { return slot == SlotState::kFree; }
};

std::array<WindowRecord, kWindowTableSize>& windowTable();
WindowRecord& windowRecord(int32_t index);

// The highest index in use (0: only the default window) and the window the built-ins act on.
int32_t highestWindowIndex();
void setHighestWindowIndex(int32_t index);
int32_t currentWindowIndex();
void setCurrentWindowIndex(int32_t index);
WindowRecord& currentWindowRecord();

// Sets the shown state to shown, as every showing of a window does.
void markShown(WindowRecord& record);

// The record of a window the program names: an index outside 0 to the highest in use raises
// -11220, a free slot -11221.
WindowRecord& validWindow(int32_t index);

// The slot whose toolkit window is `object`, or -1.
int32_t windowIndexOf(const ToolkitObject* object);

}  // namespace korvel

// The text caret of an output window: a blinking bar at the text cursor's cell. The window
// system underneath has no caret of its own, so the bar is inverted on the window's surface by a
// toolkit timer; it is never drawn into the backing pixmap, which holds only the program's output.
#pragma once

#include <cstdint>

#include "graphics/window_table.h"
#include "toolkit/draw_state.h"

namespace korvel {

struct ToolkitObject;

inline constexpr int32_t kCaretWidth = 1;  // the system's caret width
inline constexpr int32_t kCaretBlinkMilliseconds = 530;

struct CaretState {
  bool exists = false;
  ToolkitObject* window = nullptr;  // the toolkit window the caret stands in
  Point position;                   // top left of the bar
  int32_t height = 0;
  bool drawn = false;  // the bar is inverted on the window right now
};
const CaretState& caretState();

// Creates the caret when the window has none, and places it at the top of the cursor cell:
// x = cw·(column − 1), y = lh·(row − 1), as tall as a line.
void showCaretAtCursor(WindowRecord& record);
void destroyCaret();
// A window that goes takes its caret with it; nothing is drawn on the dying window.
void forgetCaretOf(const ToolkitObject* window);

// Takes the bar off before text is drawn or moved under it; the next blink puts it back.
void hideCaretForDrawing(const ToolkitObject* window);

// One blink, as the caret's timer gives it.
void blinkCaret();

}  // namespace korvel

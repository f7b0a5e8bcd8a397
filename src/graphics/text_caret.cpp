/*
 * Draws a blinking bar by inverting pixels, so the same call puts it on and takes it off. One
 * shared state holds where the bar stands and whether it is inverted now. A timer on a private
 * pixmap calls blinkCaret, and code that draws on the window calls hideCaretForDrawing beforehand.
 */
#include "graphics/text_caret.h"

#include <algorithm>

#include "graphics/text_cells.h"
#include "toolkit/draw.h"
#include "toolkit/events.h"
#include "toolkit/pixmap.h"
#include "toolkit/timers.h"
#include "toolkit/toolkit_object.h"

namespace korvel {

namespace {

CaretState& caret() {
  static CaretState state;
  return state;
}

// The blink timer belongs to a pixmap of its own, so that its ticks reach the caret and not the
// window's event handler, which would queue them for the program.
struct BlinkTimer {
  ToolkitObject* owner = nullptr;
  int32_t identifier = -1;
};
BlinkTimer& blinkTimer() {
  static BlinkTimer timer;
  return timer;
}

int32_t blinkEvent(ToolkitObject*, const ToolkitEvent& event) {
  // The identifier test ignores a late tick of a timer that has since been stopped.
  if (event.type == ToolkitEventKind::timer && event.timerId == blinkTimer().identifier) blinkCaret();
  return 0;
}

void startBlinking() {
  BlinkTimer& timer = blinkTimer();
  if (timer.identifier != -1) return;
  if (timer.owner == nullptr) {
    timer.owner = xp_pmap_create(1, 1);
    // Without an owner the bar is shown but does not blink; the next showCaretAtCursor tries
    // again.
    if (timer.owner == nullptr) return;
    timer.owner->handler = blinkEvent;
  }
  timer.identifier = xp_timer_create(timer.owner, kCaretBlinkMilliseconds);
}

void stopBlinking() {
  BlinkTimer& timer = blinkTimer();
  if (timer.identifier != -1) xp_timer_kill(timer.identifier);
  // The owner pixmap is kept, and the next startBlinking uses it again.
  timer.identifier = -1;
}

// Inverts the bar on the window; a second inversion takes it off again.
void invertBar() {
  CaretState& state = caret();
  if (!isLiveObject(state.window)) {
    // Clearing the flag keeps later calls from trying to take a bar off a window that is gone.
    state.drawn = false;
    return;
  }
  const Rect bar{state.position.x, state.position.y, state.position.x + kCaretWidth, state.position.y + state.height};
  DrawTools saved;
  xp_dwin_get_draw_ctools(state.window, &saved);
  DrawTools invert = saved;
  invert.drawingMode = static_cast<int32_t>(DrawingMode::kXor);
  invert.penPattern = kPenHollow;
  invert.brushPattern = kBrushSolid;
  invert.brushColour = kWhite;
  xp_dwin_set_draw_ctools(state.window, &invert);
  xp_dwin_draw_rect(state.window, &bar);
  xp_dwin_set_draw_ctools(state.window, &saved);
  state.drawn = !state.drawn;
}

}  // namespace

const CaretState& caretState() { return caret(); }

void showCaretAtCursor(WindowRecord& record) {
  CaretState& state = caret();
  // This must come before the window, position and height change, or the old bar would stay on the
  // surface.
  if (state.drawn) invertBar();
  const CellMetrics m = cellMetricsOf(record);
  state.exists = true;
  state.window = record.toolkitWindow;
  state.height = std::max(m.lineHeight, 0);
  state.position = Point{textPosition(m, 1, record.cursorColumn).x, textPosition(m, record.cursorRow, 1).y - m.ascent};
  invertBar();
  startBlinking();
}

void destroyCaret() {
  if (caret().drawn) invertBar();
  stopBlinking();
  caret() = CaretState{};
}

void forgetCaretOf(const ToolkitObject* window) {
  if (caret().window != window) return;
  stopBlinking();
  caret() = CaretState{};
}

void hideCaretForDrawing(const ToolkitObject* window) {
  if (caret().drawn && caret().window == window) invertBar();
}

void blinkCaret() {
  if (caret().exists) invertBar();
}

}  // namespace korvel

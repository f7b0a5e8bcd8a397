/*
 * Moves the view's origin, which is the state's firstLine and horizontalOffset, and tells the
 * program about it. The follow and show functions only write these two fields, so several can run
 * before anything is drawn. A change ends in showChanges, which clamps the origin, repaints and
 * then compares it with the last report. The xp_tx_ scroll functions take the same path after
 * adding their distance to the origin.
 */
#include "toolkit/textedit_scroll.h"

#include <algorithm>

#include "toolkit/textedit_layout.h"
#include "toolkit/textedit_paint.h"

namespace korvel {

namespace {

// The caret's pixels to the right of the visible part's edge, so that it is not drawn on it.
constexpr int32_t kCaretSlack = 3;
// Offsets stay within the 16-bit coordinates that points carry.
constexpr int32_t kLargestHorizontalOffset = 32767;

// The offset comes in 64 bits so that callers can add and subtract without overflow before the
// range is applied: -97 gives 0 and 40000 gives 32767.
int32_t clampOffset(int64_t offset) {
  return static_cast<int32_t>(std::clamp<int64_t>(offset, 0, kLargestHorizontalOffset));
}

// Lets the callback tell which of its three values moved.
int32_t unchangedOr(int32_t now, int32_t before) { return now == before ? kTextEditUnchanged : now; }

}  // namespace

// With 100 lines and 20 visible this is 80; a text shorter than the view gives 0, so the upper
// bound used for clamping is never below the lower one.
int32_t lastFirstLine(const TextEditState& state) { return std::max(state.text.totalLines() - visibleLines(state), 0); }

// Needed after the text shrinks: with 30 lines left and 20 visible, a firstLine of 50 becomes 10.
void clampOrigin(TextEditState& state) {
  state.firstLine = std::clamp(state.firstLine, 0, lastFirstLine(state));
  state.horizontalOffset = clampOffset(state.horizontalOffset);
}

int32_t caretLine(const TextEditState& state) { return state.text.globalLine(state.caret.paragraph, state.caret.line); }

void showLineAtTop(TextEditState& state, int32_t line) {
  const int32_t lastVisible = state.firstLine + visibleLines(state) - 1;
  if (line < state.firstLine || line > lastVisible) state.firstLine = std::min(line, lastFirstLine(state));
}

void showColumnMinimally(ToolkitObject* editor, TextEditState& state, const TextPosition& position) {
  const int64_t x = xOfPosition(editor, state, position);
  if (x < state.horizontalOffset) state.horizontalOffset = clampOffset(x);
  // At offset 0 and width 200, a position at x 500 is beyond 197, so the offset becomes 303 and
  // the position is drawn at 197.
  if (x > int64_t{state.horizontalOffset} + state.width - kCaretSlack) {
    state.horizontalOffset = clampOffset(x - state.width + kCaretSlack);
  }
}

void followCaretAfterKey(ToolkitObject* editor, TextEditState& state) {
  const int64_t before = xOfPosition(editor, state, state.caret);
  // Worked out from the caret alone, not from the old offset, so a key can shift the view even
  // when the caret was already visible. With width 200, x 100 gives 0 and x 500 gives 303.
  state.horizontalOffset = clampOffset(before - state.width + kCaretSlack);
  showLineAtTop(state, caretLine(state));
}

void followCaretMinimally(ToolkitObject* editor, TextEditState& state) {
  showColumnMinimally(editor, state, state.caret);
  const int32_t line = caretLine(state);
  const int32_t visible = visibleLines(state);
  if (line < state.firstLine) state.firstLine = line;
  if (line >= state.firstLine + visible) state.firstLine = line - visible + 1;
  clampOrigin(state);
}

void notifyScroll(ToolkitObject* editor, TextEditState& state) {
  const ScrollReport now{state.firstLine, state.text.totalLines(), state.horizontalOffset};
  // A copy, because state.reported is overwritten before the callback's arguments are compared
  // with the old values.
  const ScrollReport before = state.reported;
  if (now.firstLine == before.firstLine && now.lineCount == before.lineCount &&
      now.horizontalOffset == before.horizontalOffset) {
    return;
  }
  // Stored before the call, so that an operation started from inside the callback compares with
  // the new values and does not report the same change again.
  state.reported = now;
  if (state.scrollCallback == nullptr) return;
  state.scrollCallback(editor, unchangedOr(now.firstLine, before.firstLine),
                       unchangedOr(now.lineCount, before.lineCount),
                       unchangedOr(now.horizontalOffset, before.horizontalOffset));
}

void showChanges(ToolkitObject* editor, TextEditState& state) {
  // Comes first so that the painting and the notification see the same origin, already inside the
  // text.
  clampOrigin(state);
  repaintTextEdit(editor, state);
  notifyScroll(editor, state);
}

bool xp_tx_get_origin(ToolkitObject* editor, TextEditOrigin* origin) {
  TextEditState* state = textEditFor(editor, "xp_tx_get_origin");
  if (state == nullptr) return false;
  if (origin == nullptr) {
    reportTextEditError("xp_tx_get_origin", ToolkitErrorCode::invalidParameter);
    return false;
  }
  const TextPosition top = state->text.lineAt(state->firstLine);
  *origin = TextEditOrigin{top.paragraph, top.line, state->firstLine, state->horizontalOffset};
  return true;
}

void xp_tx_scroll_vert(ToolkitObject* editor, int32_t lines) {
  TextEditState* state = textEditFor(editor, "xp_tx_scroll_vert");
  if (state == nullptr) return;
  state->firstLine =
      static_cast<int32_t>(std::clamp<int64_t>(int64_t{state->firstLine} + lines, 0, lastFirstLine(*state)));
  showChanges(editor, *state);
}

void xp_tx_scroll_hor(ToolkitObject* editor, int32_t pixels) {
  TextEditState* state = textEditFor(editor, "xp_tx_scroll_hor");
  if (state == nullptr) return;
  // The only upper bound is the largest offset, not the width of the longest line, so the view can
  // move past the end of the text.
  state->horizontalOffset = clampOffset(int64_t{state->horizontalOffset} + pixels);
  showChanges(editor, *state);
}

Rect xp_tx_get_view(ToolkitObject* editor) {
  TextEditState* state = textEditFor(editor, "xp_tx_get_view");
  if (state == nullptr) return Rect{};
  // Multiplied in 64 bits, since many lines times the line height can exceed 32 bits; the results
  // are then limited to the range of int.
  const int64_t top = int64_t{state->firstLine} * state->lineHeight;
  const auto at = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  return Rect{state->horizontalOffset, at(top), at(int64_t{state->horizontalOffset} + state->width),
              at(top + state->height)};
}

}  // namespace korvel

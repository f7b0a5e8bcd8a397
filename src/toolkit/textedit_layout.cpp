/*
 * Turns the editor's font and size into line breaks and converts between text positions and
 * pixels. applyFont sets the line height that the vertical calculations divide by, and measureOf
 * supplies the text widths that wrapping and both conversions share, so they agree on where a
 * character stands. Layout changes only how a paragraph is split into lines; selections survive it
 * as offsets within the paragraph, taken before and restored after.
 */
#include "toolkit/textedit_layout.h"

#include <algorithm>

#include "toolkit/draw.h"

namespace korvel {

namespace {

constexpr int32_t kTabStopCharacters = 8;
constexpr const char* kDefaultFamily = "helvetica";
constexpr int32_t kDefaultSize = 10;

int32_t lineWidthLimit(const TextEditState& state) { return std::max(wrapWidth(state), 0); }

}  // namespace

// The result holds the editor pointer and measures through its window, so it must not outlive the
// editor, and the editor's font has to be selected there first.
TextMeasure measureOf(ToolkitObject* editor) {
  TextMeasure measure;
  measure.width = [editor](std::string_view text) -> int32_t {
    if (text.empty()) return 0;
    const int32_t length = static_cast<int32_t>(std::min<size_t>(text.size(), INT32_MAX));
    return std::max(xp_dwin_get_text_width(editor, text.data(), length), 0);
  };
  // At least 1, so that a font reporting no width for "x" still gives tab stops that advance.
  measure.tabInterval = std::max(kTabStopCharacters * measure.width("x"), 1);
  return measure;
}

void copyTextEditFont(ToolkitFont& into, const ToolkitFont* from) {
  into = ToolkitFont{};
  into.family = from && !from->family.empty() ? from->family : kDefaultFamily;
  into.size = from && from->size > 0 ? from->size : kDefaultSize;
  into.style = from ? from->style : 0;
}

void applyFont(ToolkitObject* editor, TextEditState& state) {
  xp_dwin_set_font(editor, &state.font);
  int32_t leading = 0, ascent = 0, descent = 0;
  // Without metrics the previous ascent and line height stay in force.
  if (!xp_dwin_get_font_metrics(editor, &leading, &ascent, &descent)) return;
  state.ascent = ascent;
  // Never below 1: visibleLines and positionAtPoint divide by it, and painting steps down the
  // window by it.
  state.lineHeight = std::max(leading + ascent + descent, 1);
}

// In a window 300 wide, a margin of 200 gives 200, while 0 or 400 gives 300.
int32_t wrapWidth(const TextEditState& state) {
  if (state.margin > 0 && state.margin < state.width) return state.margin;
  return state.width;
}

int32_t visibleLines(const TextEditState& state) { return std::max(state.height / state.lineHeight, 1); }

void layOutParagraph(ToolkitObject* editor, TextEditState& state, int32_t paragraph, int32_t fromLine) {
  TextModel& text = state.text;
  if (!isWrapping(state)) {
    text.joinLines(paragraph, 0);
    return;
  }
  const int32_t first = std::clamp(fromLine, 0, text.lineCount(paragraph) - 1);
  std::string rest;
  for (int32_t l = first; l < text.lineCount(paragraph); l++) rest += text.line(paragraph, l);
  text.setLines(paragraph, first, wrapLines(rest, lineWidthLimit(state), measureOf(editor)));
}

void layOutText(ToolkitObject* editor, TextEditState& state) {
  // Must be taken before the first paragraph changes, as line and character numbers lose their
  // meaning once the breaks move.
  const SelectionOffsets kept = SelectionOffsets::of(state);
  for (int32_t p = 0; p < state.text.paragraphCount(); p++) layOutParagraph(editor, state, p, 0);
  kept.restore(state);
}

SelectionOffsets SelectionOffsets::of(const TextEditState& state) {
  return SelectionOffsets{state.text.toOffset(state.anchor), state.text.toOffset(state.caret)};
}

void SelectionOffsets::restore(TextEditState& state) const {
  state.anchor = state.text.fromOffset(anchor);
  state.caret = state.text.fromOffset(caret);
}

int32_t xOfPosition(ToolkitObject* editor, const TextEditState& state, const TextPosition& position) {
  if (state.text.empty()) return 0;
  const std::string& line = state.text.line(position.paragraph, position.line);
  // Measured from the line's start rather than from the visible edge, since a tab's width depends
  // on what precedes it; callers subtract the horizontal offset.
  return expandedWidth(std::string_view(line).substr(0, static_cast<size_t>(position.character)), measureOf(editor));
}

TextPosition positionAtPoint(ToolkitObject* editor, const TextEditState& state, int32_t x, int32_t y) {
  if (state.text.empty()) return TextPosition{};
  // Floor division, so that a point just above the window is in the line above the first.
  const int32_t row = y >= 0 ? y / state.lineHeight : -((-y + state.lineHeight - 1) / state.lineHeight);
  // With 16-pixel lines, y = -1 and y = -16 give row -1, and y = -17 gives -2. The sum is 64-bit
  // and clamped, so a drag far outside the window ends in the first or last line.
  const int64_t global = std::clamp<int64_t>(int64_t{state.firstLine} + row, 0, state.text.totalLines() - 1);
  TextPosition position = state.text.lineAt(static_cast<int32_t>(global));
  const std::string& line = state.text.line(position.paragraph, position.line);
  position.character = characterAt(line, x + state.horizontalOffset, measureOf(editor));
  return position;
}

}  // namespace korvel

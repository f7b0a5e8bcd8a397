/*
 * Paints the whole editor anew: background, text, inverted selection, inverted caret, then border.
 * The visible lines are worked out once from the first visible line and used for both text and
 * selection. Selection and caret are XORed over what is already drawn, so the order of the steps
 * matters. The drawing tools on the window are shared state that each step replaces, and the text
 * tools are put back at the end. Repaint requests go through repaintTextEdit, which holds them
 * back while the editor is suspended.
 */
#include "toolkit/textedit_paint.h"

#include <algorithm>
#include <string>

#include "platform/message_box.h"
#include "toolkit/draw.h"
#include "toolkit/textedit_layout.h"
#include "toolkit/textedit_scroll.h"

namespace korvel {

namespace {

constexpr int32_t kCaretWidth = 1;

// One visible line: where it is in the text and on the window.
struct VisibleLine {
  // Indices into the text; `top` and `baseline` below are window pixels, the baseline lying one
  // ascent under the top.
  int32_t paragraph, line;
  int32_t top, baseline;
};

DrawTools textTools(const TextEditState& state) {
  DrawTools tools;
  tools.penColour = state.textColour;
  tools.foregroundColour = state.textColour;
  tools.backgroundColour = state.backColour;
  tools.opaqueText = 0;  // the background is filled first
  return tools;
}

// Drawing white in XOR mode inverts the pixels, as the system inverts a selection or its caret.
void invert(ToolkitObject* editor, const Rect& area) {
  // selectedPart and caretBar return an empty rectangle when there is nothing to mark.
  if (area.isEmpty()) return;
  DrawTools tools;
  tools.penPattern = kPenHollow;
  tools.brushPattern = kBrushSolid;
  tools.brushColour = kWhite;
  // Inverting the same pixels twice restores them, so an area must be inverted just once in a
  // paint.
  tools.drawingMode = static_cast<int32_t>(DrawingMode::kXor);
  xp_dwin_set_draw_ctools(editor, &tools);
  xp_dwin_draw_rect(editor, &area);
}

void drawBorder(ToolkitObject* editor, const TextEditState& state) {
  DrawTools tools;
  tools.penColour = state.borderColour;
  tools.brushPattern = kBrushHollow;
  xp_dwin_set_draw_ctools(editor, &tools);
  const Rect whole{0, 0, state.width, state.height};
  xp_dwin_draw_rect(editor, &whole);
}

// Each run between tabs is drawn at its tab stop; runs beyond the right edge are left out.
void drawLine(ToolkitObject* editor, const TextEditState& state, const std::string& text, int32_t baseline,
              const TextMeasure& measure) {
  size_t start = 0;
  // For "ab\tcd" the first pass draws "ab", and the second starts at index 3, placed at the width
  // of "ab\t". The `<=` lets a start at the very end, as in an empty line or after a final tab,
  // pass harmlessly: its run is empty and the next start ends the loop.
  while (start <= text.size()) {
    // Negative when the view is scrolled right; such a run is still drawn, as its end may be
    // visible.
    const int64_t x = int64_t{expandedWidth(std::string_view(text).substr(0, start), measure)} - state.horizontalOffset;
    // Later runs start further right still, so the rest of the line can be skipped.
    if (x >= state.width) return;
    size_t end = text.find('\t', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) {
      xp_dwin_draw_text(editor, static_cast<int32_t>(x), baseline, text.data() + start,
                        static_cast<int32_t>(end - start));
    }
    start = end + 1;
  }
}

std::vector<VisibleLine> visibleLinesOf(const TextEditState& state) {
  std::vector<VisibleLine> lines;
  if (state.text.empty()) return lines;
  // lineAt turns the line number counted over the whole text into a paragraph and a line within
  // it.
  TextPosition at = state.text.lineAt(state.firstLine);
  // The line cut off at the bottom is drawn too: its upper part is visible.
  for (int32_t top = 0; top < state.height; top += state.lineHeight) {
    // With a height of 40 and 16-pixel lines the tops are 0, 16 and 32, the third line being cut
    // off.
    lines.push_back(VisibleLine{at.paragraph, at.line, top, top + state.ascent});
    if (++at.line < state.text.lineCount(at.paragraph)) continue;
    // The paragraph's lines are used up, so the walk goes on at the next paragraph's first line or
    // stops at the end of the text.
    at = TextPosition{at.paragraph + 1, 0, 0};
    if (at.paragraph >= state.text.paragraphCount()) break;
  }
  return lines;
}

// The part of the line inside the selection, in window pixels.
Rect selectedPart(ToolkitObject* editor, const TextEditState& state, const VisibleLine& line) {
  const int32_t length = static_cast<int32_t>(state.text.line(line.paragraph, line.line).size());
  const TextPosition from = std::max(selectionStart(state), TextPosition{line.paragraph, line.line, 0});
  const TextPosition to = std::min(selectionEnd(state), TextPosition{line.paragraph, line.line, length});
  if (!(from < to)) return Rect{};
  const int32_t left = xOfPosition(editor, state, from) - state.horizontalOffset;
  const int32_t right = xOfPosition(editor, state, to) - state.horizontalOffset;
  return Rect{left, line.top, right, line.top + state.lineHeight};
}

Rect caretBar(ToolkitObject* editor, const TextEditState& state) {
  const int32_t row = caretLine(state) - state.firstLine;
  // The 64-bit product rejects a caret far below the window; past this test, the 32-bit product
  // for `top` cannot overflow.
  if (row < 0 || int64_t{row} * state.lineHeight >= state.height) return Rect{};
  const int32_t x = xOfPosition(editor, state, state.caret) - state.horizontalOffset;
  const int32_t top = row * state.lineHeight;
  return Rect{x, top, x + kCaretWidth, top + state.lineHeight};
}

}  // namespace

void paintTextEdit(ToolkitObject* editor, TextEditState& state) {
  if (drawableOf(editor) == nullptr) {
    showMessageBox(MessageBoxKind::warning, "Bad hdc! (0)");
    return;
  }
  xp_dwin_set_clip(editor, nullptr);
  const DrawTools tools = textTools(state);
  xp_dwin_set_draw_ctools(editor, &tools);
  xp_dwin_clear(editor, state.backColour);
  // Selected before measuring, because measureOf works with the font set on the window.
  xp_dwin_set_font(editor, &state.font);
  const TextMeasure measure = measureOf(editor);
  const std::vector<VisibleLine> lines = visibleLinesOf(state);
  for (const VisibleLine& line : lines) {
    drawLine(editor, state, state.text.line(line.paragraph, line.line), line.baseline, measure);
  }
  // Comes after all text is drawn, so that glyphs and background are inverted together.
  if (hasSelection(state)) {
    for (const VisibleLine& line : lines) invert(editor, selectedPart(editor, state, line));
  }
  if (state.caretShown && !isReadOnly(state)) invert(editor, caretBar(editor, state));
  // Drawn last, so the border keeps its own colour where a selection or the caret reaches the
  // edge.
  if ((state.flags & kTextEditBorder) != 0) drawBorder(editor, state);
  // invert and drawBorder leave their own tools behind, XOR mode among them; later drawing on this
  // window finds the text tools again.
  xp_dwin_set_draw_ctools(editor, &tools);
}

void repaintTextEdit(ToolkitObject* editor, TextEditState& state) {
  if (!state.suspended) paintTextEdit(editor, state);
}

}  // namespace korvel

// A text edit's layout: its font and line height, where its lines wrap, and the pixel positions
// of its characters.
#pragma once

#include "toolkit/textedit_state.h"
#include "toolkit/textedit_wrap.h"

namespace korvel {

// Widths in the editor's font, with tab stops every eight widths of an "x".
TextMeasure measureOf(ToolkitObject* editor);

// Copies the family, size and style of `from` (none: "helvetica", 10 points, plain; an empty family
// or a size of 0 or less takes the default's).
void copyTextEditFont(ToolkitFont& into, const ToolkitFont* from);

// Selects the editor's font on its window and takes the line height from it.
void applyFont(ToolkitObject* editor, TextEditState& state);

// The width lines wrap at: the window's, or the margin when that is above 0 and narrower.
int32_t wrapWidth(const TextEditState& state);

// Lines that fit the window completely; at least 1, so that scrolling always moves.
int32_t visibleLines(const TextEditState& state);

// Wraps the paragraph again from line `fromLine` on (with wrap off: makes it one line).
void layOutParagraph(ToolkitObject* editor, TextEditState& state, int32_t paragraph, int32_t fromLine);
// Every paragraph from its first line; the selection keeps its characters.
void layOutText(ToolkitObject* editor, TextEditState& state);

// The selection's ends as paragraph offsets, for changes that move line breaks.
struct SelectionOffsets {
  ParagraphOffset anchor, caret;
  static SelectionOffsets of(const TextEditState& state);
  void restore(TextEditState& state) const;
};

// Pixels from the start of the position's line to the position, tabs expanded.
int32_t xOfPosition(ToolkitObject* editor, const TextEditState& state, const TextPosition& position);
// The position whose character boundary is nearest to a point of the editor's window; points
// above or below the visible lines give positions in the lines beyond them.
TextPosition positionAtPoint(ToolkitObject* editor, const TextEditState& state, int32_t x, int32_t y);

}  // namespace korvel

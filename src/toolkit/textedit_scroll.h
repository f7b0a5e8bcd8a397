// A text edit's origin: keeping it inside the text, following the caret, and telling the scroll
// notification what changed.
#pragma once

#include "toolkit/textedit_state.h"

namespace korvel {

// The largest first visible line: the one that shows the last page.
int32_t lastFirstLine(const TextEditState& state);
void clampOrigin(TextEditState& state);

// The caret end of the selection counted over all lines.
int32_t caretLine(const TextEditState& state);

// After a key: the horizontal offset shows the caret 3 pixels inside the right edge (and is 0
// while the caret is that close to the left); a caret line outside the view becomes the first
// visible line, or as near to it as the last page allows.
void followCaretAfterKey(ToolkitObject* editor, TextEditState& state);
// After the mouse: the view moves only as far as it must to show the caret.
void followCaretMinimally(ToolkitObject* editor, TextEditState& state);

// A line outside the view becomes the first visible line, as far as the last page allows.
void showLineAtTop(TextEditState& state, int32_t line);
// The horizontal offset moves as little as it must to show the position.
void showColumnMinimally(ToolkitObject* editor, TextEditState& state, const TextPosition& position);

// Calls the scroll notification when the first visible line, the number of lines or the
// horizontal offset changed since it was last called. The notification may destroy the editor:
// this is the last thing an operation does.
void notifyScroll(ToolkitObject* editor, TextEditState& state);

// The end of every change: the origin kept inside the text, a repaint unless suspended, then the
// scroll notification.
void showChanges(ToolkitObject* editor, TextEditState& state);

}  // namespace korvel

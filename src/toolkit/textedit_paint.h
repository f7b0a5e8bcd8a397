// Drawing a text edit on its window's surface with the toolkit's drawing operations.
#pragma once

#include "toolkit/textedit_state.h"

namespace korvel {

// Draws the whole editor now: the background, the visible lines with their tabs expanded and
// shifted left by the horizontal offset, the selection inverted, the caret and the border.
void paintTextEdit(ToolkitObject* editor, TextEditState& state);

// The same unless the editor is suspended.
void repaintTextEdit(ToolkitObject* editor, TextEditState& state);

}  // namespace korvel

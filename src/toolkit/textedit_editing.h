// What a text edit does with the keys its window's handler passes on, and with focus changes.
#pragma once

#include "toolkit/textedit_state.h"

namespace korvel {

// The editor gained or lost the keyboard focus: it shows or hides its caret.
void textEditFocusChanged(ToolkitObject* editor, TextEditState& state, bool gained);

}  // namespace korvel

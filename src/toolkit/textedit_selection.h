// A text edit's selection and caret: the movement keys, placing the caret with the mouse and
// selecting words.
#pragma once

#include "toolkit/textedit_state.h"

namespace korvel {

// Where a movement key (301 to 310) takes the caret end of the selection. Up and down, page up
// and page down keep the caret's pixel column as nearly as the new line allows; a page is the
// visible lines less one, at least one line.
TextPosition movedCaret(ToolkitObject* editor, const TextEditState& state, int32_t key);
bool isMovementKey(int32_t key);

// Moves the caret end there; without `extend` the selection becomes empty there.
void placeCaret(TextEditState& state, const TextPosition& position, bool extend);

// Selects the word at the position: letters and digits, extended forward over "$". Where there
// is no word, the selection becomes empty at the position.
void selectWordAt(TextEditState& state, const TextPosition& position);

// The letters and digits of the programs' code page.
bool isWordCharacter(unsigned char c);

}  // namespace korvel

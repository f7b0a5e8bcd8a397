// What the window event handler does for the text edit that holds the keyboard focus: its keys
// (key events, trap characters and the selection check), its clicks and mouse releases, and its
// loss of the focus to another control.
#pragma once

#include <cstdint>

#include "objects/object_table.h"

namespace korvel {

struct ToolkitObject;
struct ToolkitEvent;

// The text edit object whose toolkit text edit holds the keyboard focus, or nullptr.
ObjectSlot* focusedTextEdit();

// The trap rule for a key: whether the key counts as trapped and whether it goes on to the
// toolkit. Suspends the text edit where the key's action says so.
struct TrapOutcome {
  bool trapped = false;
  bool passOn = true;
};
TrapOutcome applyTrapRule(TextEditRecord& record, int32_t key);

// A character for the focused text edit when it is active and not suspended: queued as TXE
// KEYPRESS as its flags and traps say, and passed to the toolkit unless swallowed. False, and
// nothing done, when no such text edit is there.
bool textEditCharacter(ToolkitObject* window, const ToolkitEvent& key);

// A press or double click while a text edit has the focus. True when the click was inside it and
// the window is to do nothing more with it.
bool textEditClick(ToolkitObject* window, const ToolkitEvent& click);
// A release inside the focused text edit: TXE MOUSE when it reports mouse events, else what the
// window does with a release. True when the release was inside it.
bool textEditRelease(ToolkitObject* window, const ToolkitEvent& release);

// A control event of another control (not a linked scroll bar) takes the focus from the text
// edit: CONTROL DESELECTED is queued for it and it is marked inactive.
void textEditLosesToControl(ToolkitObject* window, const ToolkitEvent& event);

}  // namespace korvel

// The state a text edit keeps in its toolkit object, and what every part of the editor uses to
// reach it. Internal to the text edit's implementation files.
#pragma once

#include <new>
#include <stdexcept>
#include <string_view>

#include "toolkit/font.h"
#include "toolkit/textedit.h"
#include "toolkit/textedit_text.h"
#include "toolkit/toolkit_errors.h"
#include "toolkit/toolkit_object.h"

namespace korvel {

// What the scroll notification last told its caller.
struct ScrollReport {
  int32_t firstLine = 0;
  int32_t lineCount = 0;
  int32_t horizontalOffset = 0;
};

struct TextEditState {
  TextModel text;
  // The selection runs between the anchor, which stays while Shift or a drag extends it, and the
  // caret end, which moves; an empty selection is the insertion point.
  TextPosition anchor;
  TextPosition caret;

  int32_t firstLine = 0;  // the origin: the first visible line over the whole text
  int32_t horizontalOffset = 0;

  int32_t width = 0, height = 0;  // of the editor's window
  int32_t lineHeight = 1;         // leading + ascent + descent of the font, at least 1
  int32_t ascent = 0;

  uint32_t flags = 0;
  int32_t limit = 0;  // 0 or less: no limit
  int32_t margin = 0;
  ToolkitFont font;  // the editor's own copy
  Colour textColour = kBlack;
  Colour backColour = kWhite;
  Colour borderColour = kBlack;

  bool active = false;
  bool suspended = false;
  bool caretShown = false;
  bool dragging = false;  // the editor holds the pointer capture for a drag selection

  TextEditScrollCallback scrollCallback = nullptr;
  ScrollReport reported;
};

// The editor's state; nullptr, with error 0x20000001 reported under `operation`, for anything
// that is not a live text edit.
TextEditState* textEditFor(ToolkitObject* editor, std::string_view operation);
// The same without a report, for the editor's own window events.
TextEditState* textEditStateOf(ToolkitObject* editor);

void reportTextEditError(std::string_view operation, ToolkitErrorCode code);

// Runs `change`; running out of memory in it is error 0x20000006 and gives false. No text is lost:
// the text's edits are made whole or not at all, and at worst a paragraph stays unwrapped.
template <typename Change>
bool withinMemory(std::string_view operation, Change&& change) {
  try {
    change();
    return true;
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  reportTextEditError(operation, ToolkitErrorCode::insufficientMemory);
  return false;
}

inline bool isReadOnly(const TextEditState& state) { return (state.flags & kTextEditReadOnly) != 0; }
inline bool isWrapping(const TextEditState& state) { return (state.flags & kTextEditWrap) != 0; }

inline TextPosition selectionStart(const TextEditState& state) { return std::min(state.anchor, state.caret); }
inline TextPosition selectionEnd(const TextEditState& state) { return std::max(state.anchor, state.caret); }
inline bool hasSelection(const TextEditState& state) { return state.anchor != state.caret; }

// Both ends of the selection, clamped to the text as it is now.
void clampSelection(TextEditState& state);

}  // namespace korvel

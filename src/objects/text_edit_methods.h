// The text edit methods of object call (20 SUSPEND to 26 SCROLL_HORZ) and the SELECT of a text
// edit.
#pragma once

#include <cstdint>

#include "objects/object_table.h"
#include "objects/value_lists.h"

namespace korvel {

inline constexpr int32_t kMethodSuspend = 20;
inline constexpr int32_t kMethodResume = 21;
inline constexpr int32_t kMethodAddPar = 22;
inline constexpr int32_t kMethodDelPar = 23;
inline constexpr int32_t kMethodAppendPar = 24;
inline constexpr int32_t kMethodScrollVert = 25;
inline constexpr int32_t kMethodScrollHorz = 26;

inline bool isTextEditMethod(int32_t method) { return method >= kMethodSuspend && method <= kMethodScrollHorz; }

// Anything but a text edit raises "TextEdit method passed to non-TextEdit object.".
void runTextEditMethod(ObjectSlot& slot, ObjectCall& call);

// Marks the text edit active and gives it the keyboard focus, when it is shown.
void activateTextEdit(TextEditRecord& record);

// Removes paragraph `index` of a live text edit; false for one it does not have.
bool removeParagraph(ToolkitObject* editor, int32_t index);
// Inserts the text as paragraph `index` of a live text edit, `index` kept within the paragraphs.
void addParagraph(ToolkitObject* editor, int32_t index, const std::string& text);

}  // namespace korvel

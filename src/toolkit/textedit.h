// The toolkit's own multi-paragraph text editor: a child window (object type 23) that keeps its
// text as paragraphs of lines, wraps lines to its width, shows a caret and a selection, scrolls,
// and edits in response to keys and the mouse. It draws itself with the drawing operations on its
// own window's surface.
//
// Every operation checks its editor against the live objects first: a missing editor is error
// 0x20000001, a missing argument 0x20000007, no memory 0x20000006 (family "tx"); after reporting,
// the operation does nothing and returns false, 0 or nullptr.
#pragma once

#include <compare>
#include <cstdint>
#include <string>

#include "toolkit/draw_state.h"
#include "toolkit/events.h"

namespace korvel {

struct ToolkitObject;
struct ToolkitFont;

// Attribute flags given at creation.
inline constexpr uint32_t kTextEditBorder = 0x00040000;     // a one-pixel border in the border colour
inline constexpr uint32_t kTextEditOverwrite = 0x08000000;  // typed characters replace the next one
inline constexpr uint32_t kTextEditReadOnly = 0x10000000;   // no editing; the caret is hidden
inline constexpr uint32_t kTextEditWrap = 0x20000000;       // lines are broken to the window's width

// The paragraph index that always appends.
inline constexpr int32_t kTextEditAppend = 0xFFFF;
// What the scroll notification passes for a value that did not change.
inline constexpr int32_t kTextEditUnchanged = 0xFFFF;

// Key codes the editor window adds to the toolkit's: Control with Home and End.
inline constexpr int32_t kKeyTextStart = 309;
inline constexpr int32_t kKeyTextEnd = 310;

// A text position: paragraph, line within it, character within the line, all from 0. Positions
// compare paragraph first, then line, then character.
struct TextPosition {
  int32_t paragraph = 0;
  int32_t line = 0;
  int32_t character = 0;
  auto operator<=>(const TextPosition&) const = default;
};

// The first visible line as a paragraph and a line within it, the same line counted over the
// whole text, and the horizontal pixel offset.
struct TextEditOrigin {
  int32_t paragraph = 0;
  int32_t line = 0;
  int32_t firstLine = 0;
  int32_t horizontalOffset = 0;
};

// Called whenever the first visible line, the number of lines or the horizontal offset changes;
// the values that did not change are passed as kTextEditUnchanged.
using TextEditScrollCallback = void (*)(ToolkitObject* editor, int32_t firstLine, int32_t lineCount,
                                        int32_t horizontalOffset);

// Creates the editor in `window` (a window of its own kind, not a control) covering `rect`, with
// an empty text, `flags` as its attributes, a copy of `font` (none: "helvetica", 10 points,
// plain), `data` as its data word and `limit` as the most characters typing may give the text
// (0 or less: no limit). The editor gets the keyboard focus. Keys, mouse events and focus changes
// of its window go to `window`'s event handler first (mouse positions in `window`'s pixels, with
// Control + Home and End as 309 and 310); the handler passes keys on with xp_tx_process_event.
ToolkitObject* xp_tx_create(ToolkitObject* window, const Rect& rect, uint32_t flags, const ToolkitFont* font,
                            intptr_t data, int32_t limit);
void xp_tx_destroy(ToolkitObject* editor);

// Text. A paragraph index past the end, or kTextEditAppend, appends. Texts end at their first zero
// byte. Each returns false after reporting an error.
bool xp_tx_add_par(ToolkitObject* editor, int32_t index, const char* text);
// Appends to the paragraph's last line; with wrap on the paragraph is wrapped again from there.
bool xp_tx_append(ToolkitObject* editor, int32_t paragraph, const char* text);
bool xp_tx_rem_par(ToolkitObject* editor, int32_t index);
// Removes all text; the selection and the origin return to 0.
bool xp_tx_clear(ToolkitObject* editor);

int32_t xp_tx_get_num_pars(ToolkitObject* editor);
int32_t xp_tx_get_num_par_lines(ToolkitObject* editor, int32_t paragraph);
int32_t xp_tx_get_num_lines(ToolkitObject* editor);
int32_t xp_tx_get_num_chars(ToolkitObject* editor);
// Copies the line into `buffer`; a line that does not exist is error 0x20000007.
bool xp_tx_get_line(ToolkitObject* editor, int32_t paragraph, int32_t line, std::string* buffer);

// The selection, start never after end; an empty one is the insertion point. Setting clamps each
// position to the text, orders the two, scrolls the start into view and repaints.
bool xp_tx_get_sel(ToolkitObject* editor, TextPosition* start, TextPosition* end);
void xp_tx_set_sel(ToolkitObject* editor, const TextPosition& start, const TextPosition& end);

// The origin, and moving it: by lines (kept within the text) and by pixels (never below 0).
bool xp_tx_get_origin(ToolkitObject* editor, TextEditOrigin* origin);
void xp_tx_scroll_vert(ToolkitObject* editor, int32_t lines);
void xp_tx_scroll_hor(ToolkitObject* editor, int32_t pixels);

// The editor's rectangle in its window's pixels; moving it to another one re-wraps to the new
// width. The view is the visible part in pixels of the whole text: the horizontal offset and the
// first visible line's top, as wide and as tall as the editor.
Rect xp_tx_get_rect(ToolkitObject* editor);
void xp_tx_move(ToolkitObject* editor, const Rect& rect);
Rect xp_tx_get_view(ToolkitObject* editor);

// Active: the editor has the keyboard focus and shows its caret. Suspended: no repaint until
// resumed; resuming repaints and gives the editor the keyboard focus.
void xp_tx_set_active(ToolkitObject* editor, bool active);
void xp_tx_suspend(ToolkitObject* editor);
void xp_tx_resume(ToolkitObject* editor);

// Settings. A new font (copied) or margin recomputes the layout. The margin, when above 0, is the
// width lines wrap at if the window is wider. Attribute words replace the flags as a whole; bits
// besides the four flags are kept and have no effect.
void xp_tx_set_font(ToolkitObject* editor, const ToolkitFont* font);
void xp_tx_set_colors(ToolkitObject* editor, Colour text, Colour background, Colour border);
void xp_tx_set_margin(ToolkitObject* editor, int32_t margin);
void xp_tx_set_limit(ToolkitObject* editor, int32_t limit);
int32_t xp_tx_get_limit(ToolkitObject* editor);
void xp_tx_set_attr(ToolkitObject* editor, uint32_t flags);
uint32_t xp_tx_get_attr(ToolkitObject* editor);
void xp_tx_set_data(ToolkitObject* editor, intptr_t data);
intptr_t xp_tx_get_data(ToolkitObject* editor);
void xp_tx_set_scroll_callback(ToolkitObject* editor, TextEditScrollCallback callback);

// Lets the editor act on a character event (the editing keys) or a focus event addressed to it;
// other events are left alone.
void xp_tx_process_event(ToolkitObject* editor, const ToolkitEvent& event);

}  // namespace korvel

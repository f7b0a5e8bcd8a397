// The operations every toolkit object offers: destruction, rectangles, title, visibility, focus,
// cursor and the mouse capture. Each checks its object first; a bad one is error 0x20000001 and
// the operation does nothing.
#pragma once

#include <cstdint>
#include <string>

#include "toolkit/toolkit_object.h"

namespace korvel {

void xp_vobj_destroy(ToolkitObject* object);

// In pixels; pixmaps and print jobs give (0, 0, width, height).
Rect xp_vobj_get_client_rect(ToolkitObject* object);
Rect xp_vobj_get_outer_rect(ToolkitObject* object);

// The creation copy of the title, at most `capacity` bytes of it.
std::string xp_vobj_get_title(ToolkitObject* object, size_t capacity);
void xp_vobj_set_title(ToolkitObject* object, const std::string& title);

void xp_vobj_set_visible(ToolkitObject* object, bool visible);
void xp_vobj_set_enabled(ToolkitObject* object, bool enabled);
void xp_vobj_raise(ToolkitObject* object);
// Moves the object so that its client area covers `client` (in its parent's pixels).
void xp_vobj_move(ToolkitObject* object, const Rect& client);

intptr_t xp_vobj_get_data(ToolkitObject* object);
void xp_vobj_set_data(ToolkitObject* object, intptr_t data);
int32_t xp_vobj_get_type(ToolkitObject* object);  // 0 for a bad object

void xp_scr_set_focus_vobj(ToolkitObject* object);

// The child control with that identifier; nullptr when there is none.
ToolkitObject* xp_win_get_ctl(ToolkitObject* window, int32_t id);

// By the system's cursor identifiers (32512 arrow, 32513 I-beam, 32514 wait, 32515 cross ...).
void xp_win_set_cursor(ToolkitObject* window, int32_t cursor);
int32_t xp_win_get_cursor(ToolkitObject* window);

void xp_win_trap_pointer(ToolkitObject* window);
void xp_win_release_pointer();

// The object of the system's active window, and of the window holding the keyboard focus.
ToolkitObject* xp_app_get_active_window();
ToolkitObject* xp_app_get_focus_vobj();

// From the native windows: activation saves or restores the focused child and delivers event 2;
// pointer movement is noted for the drag hook.
void windowActivationChanged(ToolkitObject* window, bool active);
void notePointerMove(ToolkitObject* object, int16_t vertical, int16_t horizontal);

// While a text edit holds the mouse capture and its pointer has not moved for 200 ms, a synthetic
// mouse move keeps a drag selection scrolling.
void runDragHook();

}  // namespace korvel

// The drawing operations of every drawable toolkit object (windows of types 1, 2 and 3, the print
// job, the screen and pixmaps). An object that is not drawable, or a missing required pointer, is
// reported by the toolkit's error convention and the operation does nothing.
#pragma once

#include <cstdint>

#include "toolkit/draw_state.h"
#include "toolkit/draw_tools.h"

namespace korvel {

struct ToolkitObject;
struct ToolkitFont;  // toolkit/font.h

// The tools, the stock pens and brushes and the background colour.
void xp_dwin_get_draw_ctools(ToolkitObject* object, DrawTools* tools);
void xp_dwin_set_draw_ctools(ToolkitObject* object, const DrawTools* tools);
void xp_dwin_set_back_color(ToolkitObject* object, Colour colour);
void xp_dwin_set_std_cbrush(ToolkitObject* object, int32_t brush);  // 0 black, 1 white
void xp_dwin_set_std_cpen(ToolkitObject* object, int32_t pen);      // 1 black, 2 none, 4 dotted, 8 white

// Lines; `point` is a point word (toolkit/draw_state.h). Both record the point as the pen position.
void xp_dwin_draw_set_pos(ToolkitObject* object, uint32_t point);
void xp_dwin_draw_line(ToolkitObject* object, uint32_t point);
void xp_dwin_draw_aline(ToolkitObject* object, uint32_t point, int32_t arrowAtStart, int32_t arrowAtEnd);

// Shapes, outlined with the pen and filled with the brush.
void xp_dwin_draw_rect(ToolkitObject* object, const Rect* rect);
void xp_dwin_draw_roundrect(ToolkitObject* object, const Rect* rect, int32_t cornerWidth, int32_t cornerHeight);
void xp_dwin_draw_oval(ToolkitObject* object, const Rect* rect);
void xp_dwin_draw_arc(ToolkitObject* object, const Rect* rect, ToolkitPoint start, ToolkitPoint end);
void xp_dwin_draw_pie(ToolkitObject* object, const Rect* rect, ToolkitPoint start, ToolkitPoint end);
void xp_dwin_draw_polyline(ToolkitObject* object, const ToolkitPoint* points, int32_t count);
void xp_dwin_draw_polygon(ToolkitObject* object, const ToolkitPoint* points, int32_t count);
// The rectangle in one colour by the drawing mode, whatever the pen and brush: what drawing it
// with a solid brush of that colour and a 1-pixel solid or hollow pen of that colour gives.
void xp_dwin_fill_rect(ToolkitObject* object, const Rect* rect, Colour colour);

// Text: `length` -1 takes the text to its first zero byte.
void xp_dwin_draw_text(ToolkitObject* object, int32_t x, int32_t baseline, const char* text, int32_t length);
void xp_dwin_set_font(ToolkitObject* object, ToolkitFont* font);
// False (and error 0x20000003) when there are no metrics to give.
bool xp_dwin_get_font_metrics(ToolkitObject* object, int32_t* leading, int32_t* ascent, int32_t* descent);
int32_t xp_dwin_get_text_width(ToolkitObject* object, const char* text, int32_t length);

// The surface as a whole.
void xp_dwin_clear(ToolkitObject* object, Colour colour);
// No rectangle removes the clip.
void xp_dwin_set_clip(ToolkitObject* object, const Rect* rect);
void xp_dwin_get_clip(ToolkitObject* object, Rect* rect);
// No rectangle invalidates the whole client area.
void xp_dwin_invalidate_rect(ToolkitObject* object, const Rect* rect);
void xp_dwin_scroll_rect(ToolkitObject* object, const Rect* rect, int32_t dx, int32_t dy);
void xp_dwin_draw_pmap(ToolkitObject* object, ToolkitObject* pixmap, const Rect* destination, const Rect* source);

bool xp_rect_has_point(const Rect* rect, uint32_t point);
void xp_rect_set(Rect* rect, int32_t left, int32_t top, int32_t right, int32_t bottom);

}  // namespace korvel

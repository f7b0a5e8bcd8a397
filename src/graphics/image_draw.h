// Drawing an image record scaled into a rectangle of an output window.
#pragma once

#include <cstdint>

#include "graphics/image_record.h"
#include "graphics/window_table.h"

namespace korvel {

// Corners included: the image fills right - left + 1 by bottom - top + 1 pixels from (left, top)
// on the window itself (its backing pixmap is the caller's business); a rectangle of no width or
// height draws nothing. An image of width and height 0 does nothing at all. When the pixels cannot
// be drawn, the debug log gets "SetDIBits error: N" with the errno-style reason. With
// `selectPalette`, a record that has a palette selects it into the window, unless the window's
// objects are being refreshed right now.
void drawImage(WindowRecord& window, const ImageRecord& record, bool selectPalette, int32_t left, int32_t top,
               int32_t right, int32_t bottom);

}  // namespace korvel

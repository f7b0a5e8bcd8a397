// Drawing a graphic object in its window, with its own pen, brush, colours and drawing mode; the
// window's tools are put back afterwards. Objects are drawn on the window only: the window's
// refresh draws them again over its backing pixmap every time.
#pragma once

#include "graphics/window_table.h"
#include "objects/object_table.h"

namespace korvel {

void drawGraphicObject(WindowRecord& window, const ObjectSlot& slot);

}  // namespace korvel

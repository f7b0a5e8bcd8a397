// SET and GET of graphic objects and controls: the core attributes both share (1 to 11) and the
// graphic attributes (12 to 35). Each attribute takes its values from the call's lists and
// produces its answers there.
#pragma once

#include <cstdint>

#include "objects/object_table.h"
#include "objects/value_lists.h"

namespace korvel {

void setObjectAttributes(ObjectSlot& slot, ObjectCall& call);
void getObjectAttributes(ObjectSlot& slot, ObjectCall& call);

// The rectangle from user coordinates to the owner window's pixels, for objects whose units
// are the window's: positions unless the edge's relative bit makes it a distance.
int32_t userToPixelX(const WindowRecord& window, double x, bool distance);
int32_t userToPixelY(const WindowRecord& window, double y, bool distance);

}  // namespace korvel

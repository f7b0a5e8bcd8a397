// The controls' part of COPY and FREE: what a copy takes over by type, and what a freed control
// gives up (its toolkit control, its place in the window's focus order, the exit mark).
#pragma once

#include "objects/object_table.h"

namespace korvel {

// The type and the settings of its type; the copy is unrealised and in no group.
void copyControlRecord(const ControlRecord& from, ControlRecord& to);

void releaseControl(ObjectSlot& slot);

}  // namespace korvel

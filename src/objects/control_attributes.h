// SET and GET of the control attributes (12 and up of the control table); the core attributes
// 1 to 11 are object_attributes'. An attribute that the control's type does not have raises
// "Attribute not used for specified object.".
#pragma once

#include <cstdint>

#include "objects/object_table.h"
#include "objects/value_lists.h"

namespace korvel {

void setControlAttribute(ObjectSlot& slot, ObjectCall& call, int32_t number);
void getControlAttribute(ObjectSlot& slot, ObjectCall& call, int32_t number);

// A button's state: for a shown check box the mark the user left, which is stored first.
int32_t buttonState(ControlRecord& control);

}  // namespace korvel

// SET and GET of a text edit's own attributes (control table numbers 16 and up); the core
// attributes and "control type" and "cid" are the other tables'. Any other number raises
// "Attribute not used for specified object.".
#pragma once

#include <cstdint>

#include "objects/object_table.h"
#include "objects/value_lists.h"

namespace korvel {

void setTextEditAttribute(ObjectSlot& slot, ObjectCall& call, int32_t number);
void getTextEditAttribute(ObjectSlot& slot, ObjectCall& call, int32_t number);

// The core attribute "sensitive" of a shown text edit: its active bit, and activation when on.
void textEditSensitivityChanged(ObjectSlot& slot);

}  // namespace korvel

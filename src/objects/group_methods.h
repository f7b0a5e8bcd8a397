// The methods of groups: CREATE, SET (adding members), GET, SHOW and HIDE of every member, FREE.
// A radio group's members are buttons; showing the group checks the first one that is on.
#pragma once

#include "objects/group_table.h"
#include "objects/object_table.h"
#include "objects/value_lists.h"

namespace korvel {

void runGroupMethod(ObjectCall& call);
void createGroup(ObjectCall& call, ObjectSlotKind kind);

// Checks the radio button among the toolkit controls of its group; its state becomes 1 and
// every other member's 0.
void checkRadioMember(GroupSlot& group, ObjectSlot& member);

// Takes an object that is being freed out of the group that lists it, so that the group never
// names an id that is handed out again.
void leaveGroup(const ObjectSlot& slot);

}  // namespace korvel

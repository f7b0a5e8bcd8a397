// The methods of menu items: CREATE (kind 3) of menu bar items and sub-items, SET and GET of
// their attributes, SHOW (the whole menu of the item's window goes to the toolkit) and FREE of an
// item with everything below it. COPY and HIDE do nothing.
#pragma once

#include "objects/object_table.h"
#include "objects/value_lists.h"

namespace korvel {

inline constexpr int32_t kMenuBarItemType = 0;
inline constexpr int32_t kSubItemType = 1;

void runMenuMethod(ObjectCall& call);
// Kind, item type, parent, then the values of the call's attributes.
void createMenuItem(ObjectCall& call, ObjectSlotKind kind);

// Installs the menu methods, CREATE kind 3, the window SHOW hooks and the release of a window's
// menu items with its slot.
void installMenus();

}  // namespace korvel

// The methods of menu items: CREATE (kind 3) of menu bar items and sub-items, SET and GET of
// their attributes, SHOW (the whole menu of the item's window goes to the toolkit) and FREE of an
// item with everything below it. COPY and HIDE do nothing.
#pragma once

#include "objects/object_table.h"
#include "objects/value_lists.h"

namespace korvel {

struct MenuTree;

inline constexpr int32_t kMenuBarItemType = 0;
inline constexpr int32_t kSubItemType = 1;

void runMenuMethod(ObjectCall& call);
// Kind, item type, parent, then the values of the call's attributes.
void createMenuItem(ObjectCall& call, ObjectSlotKind kind);

// The window SHOW hooks (window_objects.h), installed by the runtime with the methods above and the
// release of a window's menu items with its slot (menu_table.h): the window's menu tree, built
// from its items, and the note that the toolkit has it.
const MenuTree* menuTreeOfWindow(int32_t window);
void menuItemsInstalled(int32_t window);

}  // namespace korvel

// SET and GET of the menu item attributes: text, mkey, enabled, checked, checkable, separator.
// Changes of text, enabled and checked reach an installed menu at once; everything else waits for
// the next SHOW of the menu.
#pragma once

#include "base/errors.h"
#include "objects/menu_table.h"
#include "objects/value_lists.h"

namespace korvel {

namespace err {
inline constexpr ErrorCode kUnknownMenuItemType = -11254;      // an unknown menu item type
inline constexpr ErrorCode kCantCheckSeparator = -11255;       // "Can't check a menu separator. "
inline constexpr ErrorCode kSeparatorNotCheckable = -11256;    // "Menu separators are not checkable. "
inline constexpr ErrorCode kCantCheckMenuBarItem = -11261;     // "Can't check a menubar item."
inline constexpr ErrorCode kMenuBarItemNotSeparator = -11262;  // "Can't make menubar item a separator."
inline constexpr ErrorCode kMenuParentIncorrect = -11263;      // "Menu parent incorrect for menu type."
}  // namespace err

// The refusals of checked, checkable and separator are raised only when the program traps them;
// otherwise the refused bit stays clear and the SET goes on (checkable) or ends there (the others).
void setMenuItemAttributes(int32_t id, MenuItemSlot& item, ObjectCall& call);
void getMenuItemAttributes(const MenuItemSlot& item, ObjectCall& call);

}  // namespace korvel

#include "objects/menu_methods.h"

#include "graphics/output_window.h"
#include "objects/menu_attributes.h"
#include "objects/menu_image.h"
#include "objects/menu_table.h"
#include "objects/object_errors.h"
#include "objects/object_methods.h"
#include "objects/window_objects.h"
#include "toolkit/menus.h"
#include "vm/dispatch.h"

namespace korvel {

namespace {

bool isWindowInUse(int32_t window) {
  return window >= 0 && window < kWindowTableSize && window <= highestWindowIndex() && !windowRecord(window).isFree();
}

// A menu bar item goes at the end of its window's bar; the first one makes the bar.
MenuItemSlot& addMenuBarItem(int32_t id, int32_t window) {
  if (!isWindowInUse(window)) RaiseError(err::kMenuParentIncorrect);
  WindowMenu& menu = windowMenu(window);
  if (!menu.exists) {
    menu.exists = true;
    windowRecord(window).menuWords[kFirstMenuItemWord] = id;
  }
  menu.barItems.push_back(id);
  MenuItemSlot& item = claimMenuItem(id);
  item.window = window;
  item.flags = kMenuEnabled;
  return item;
}

// An item with children opens a sub-menu and so cannot be checked.
MenuItemSlot& addSubItem(int32_t id, int32_t parentId) {
  MenuItemSlot* parent = liveMenuItem(parentId);
  if (parent == nullptr) RaiseError(err::kMenuParentIncorrect);
  parent->flags &= ~kMenuCheckable;
  parent->children.push_back(id);
  parent->hasSubMenu = true;
  MenuItemSlot& item = claimMenuItem(id);
  item.window = parent->window;
  item.flags = kMenuEnabled | kMenuCheckable;
  return item;
}

// The whole bar goes to the toolkit, which replaces the window's old one; later changes of
// structure wait for the next SHOW.
void showMenu(const MenuItemSlot& item) {
  const int32_t window = item.window;
  WindowRecord& record = windowRecord(window);
  if (record.toolkitWindow == nullptr || record.shown == ShownState::kNeverShown) return;
  MenuImage& image = windowMenuImage(window);
  image.build(window);
  if (image.tree() == nullptr) return;
  record.menuWords[kMenuInstalledWord] = 1;
  xp_menu_set_tree(record.toolkitWindow, image.barItems());
  markWindowMenuInstalled(window);
  ProcessMessages(true);
}

}  // namespace

const MenuTree* menuTreeOfWindow(int32_t window) {
  if (window < 0 || window >= kWindowTableSize) return nullptr;
  MenuImage& image = windowMenuImage(window);
  image.build(window);
  return image.tree();
}

void menuItemsInstalled(int32_t window) {
  if (window >= 0 && window < kWindowTableSize) markWindowMenuInstalled(window);
}

void runMenuMethod(ObjectCall& call) {
  MenuItemSlot& item = validMenuItem(call.id);
  switch (call.method) {
    case kMethodCopy:
    case kMethodHide: return;
    case kMethodSet: return setMenuItemAttributes(call.id, item, call);
    case kMethodGet: return getMenuItemAttributes(item, call);
    case kMethodShow: return showMenu(item);
    case kMethodFree: return freeMenuItem(call.id);
    case kMethodSelect: RaiseError(err::kUnknownObjectId);
    default: RaiseError(err::kUnknownObjectMethod);
  }
}

// The id is handed to the program before the parent is checked: a refused CREATE leaves the id
// handed out and free, as a freed one is.
void createMenuItem(ObjectCall& call, ObjectSlotKind) {
  const int32_t id = freeMenuItemId();
  call.newId = id;
  if (call.storeNewId) call.storeNewId(id);
  call.numbers.need(2);
  const int32_t type = takeInteger(call.numbers);
  const int32_t parent = takeInteger(call.numbers);
  if (type != kMenuBarItemType && type != kSubItemType) RaiseError(err::kUnknownMenuItemType);
  MenuItemSlot& item = type == kMenuBarItemType ? addMenuBarItem(id, parent) : addSubItem(id, parent);
  item.parent = parent;
  if (call.names.empty()) return;
  call.numbers.skipFrom(3);
  setMenuItemAttributes(id, item, call);
}

}  // namespace korvel

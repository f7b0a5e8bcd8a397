/*
 * Stores the menu items and, for each window, the list of its bar items, and keeps the two in step
 * when items are freed. An item is made in two steps: freeMenuItemId finds or adds a slot and
 * claimMenuItem marks it used; without the claim the next search finds the same id again. Items
 * refer to each other by id, and an id is turned into a slot through the table each time.
 */
#include "objects/menu_table.h"

#include <algorithm>
#include <memory>

#include "objects/object_errors.h"

namespace korvel {

namespace {

// Indexed by id - 10001. Each slot keeps its place while the table grows, so CREATE may hold
// the parent while the new id is allocated.
std::vector<std::unique_ptr<MenuItemSlot>>& items() {
  static std::vector<std::unique_ptr<MenuItemSlot>> table;
  return table;
}

std::array<WindowMenu, kWindowTableSize>& windowMenus() {
  static std::array<WindowMenu, kWindowTableSize> menus;
  return menus;
}

MenuItemSlot& itemAt(int32_t id) { return *items()[static_cast<size_t>(id - kFirstMenuItemId)]; }

// The list that holds the item: its parent's children, or its window's menu bar.
std::vector<int32_t>* siblingsOf(const MenuItemSlot& item) {
  // A parent of 3 means window 3, a parent of 10007 means the item of that id.
  if (item.isMenuBarItem()) {
    if (item.parent < 0 || item.parent >= kWindowTableSize) return nullptr;
    return &windowMenus()[static_cast<size_t>(item.parent)].barItems;
  }
  MenuItemSlot* parent = liveMenuItem(item.parent);
  return parent ? &parent->children : nullptr;
}

// Depth first with a list of its own: a deep tree must not run the native stack out.
void freeSubtree(int32_t id) {
  std::vector<int32_t> pending{id};
  while (!pending.empty()) {
    const int32_t next = pending.back();
    pending.pop_back();
    MenuItemSlot* item = liveMenuItem(next);
    if (item == nullptr) continue;
    // The children's ids are copied out before the slot is reset, since the reset empties the list
    // they are in.
    pending.insert(pending.end(), item->children.begin(), item->children.end());
    *item = MenuItemSlot{};
  }
}

}  // namespace

int32_t freeMenuItemId() {
  IdCounters& counters = idCounters();
  for (int32_t id = kFirstMenuItemId; id <= counters.menuItems; ++id) {
    if (itemAt(id).isFree()) return id;
  }
  if (counters.menuItems == kLastMenuItemId) RaiseError(err::kOutOfMemory);
  // The slot and the counter must grow together: itemAt finds the new id only at the end of the
  // table.
  items().push_back(std::make_unique<MenuItemSlot>());
  counters.menuItems += 1;
  return counters.menuItems;
}

MenuItemSlot& claimMenuItem(int32_t id) {
  MenuItemSlot& item = itemAt(id);
  // The reset removes what the id's last holder left, such as flags, text and the installed mark.
  item = MenuItemSlot{};
  item.inUse = true;
  return item;
}

MenuItemSlot* liveMenuItem(int32_t id) {
  if (id < kFirstMenuItemId || id > idCounters().menuItems) return nullptr;
  MenuItemSlot& item = itemAt(id);
  return item.isFree() ? nullptr : &item;
}

MenuItemSlot& validMenuItem(int32_t id) {
  if (id < kFirstMenuItemId || id > idCounters().menuItems) RaiseError(err::kUnknownObjectId);
  MenuItemSlot& item = itemAt(id);
  if (item.isFree()) RaiseError(err::kFreedObjectId);
  return item;
}

WindowMenu& windowMenu(int32_t window) { return windowMenus()[static_cast<size_t>(window)]; }

void freeMenuItem(int32_t id) {
  MenuItemSlot* item = liveMenuItem(id);
  if (item == nullptr) return;
  // Found before anything is freed, because freeSubtree resets the parent field that leads to the
  // list. The list outlives the freeing: it belongs to the parent or the window, and only the item
  // and what lies below it are reset.
  std::vector<int32_t>* siblings = siblingsOf(*item);
  freeSubtree(id);
  if (siblings) std::erase(*siblings, id);
}

void releaseWindowMenu(int32_t window) {
  if (window < 0 || window >= kWindowTableSize) return;
  WindowMenu& menu = windowMenu(window);
  // The list is moved out and dropped as a whole, since freeSubtree leaves the lists that hold an
  // item alone.
  const std::vector<int32_t> bar = std::move(menu.barItems);
  for (int32_t id : bar) freeSubtree(id);
  menu = WindowMenu{};
}

void markWindowMenuInstalled(int32_t window) {
  for (const std::unique_ptr<MenuItemSlot>& item : items()) {
    // A sub-item gets its parent's window at CREATE, so one pass over the table reaches the items
    // at every depth.
    if (!item->isFree() && item->window == window) item->installed = true;
  }
}

void clearMenuTable() {
  items().clear();
  windowMenus().fill(WindowMenu{});
}

}  // namespace korvel

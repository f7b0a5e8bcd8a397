// Menu items (ids 10001 to 14999) and the menu trees of the windows. Each item sits in its
// parent's list of children, or in its window's menu bar; the toolkit is given the whole tree
// built from these lists (see menu_image.h). Freed ids are handed out again, lowest first.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "objects/object_table.h"

namespace korvel {

// A free slot is marked apart from its fields, as groups are.
struct MenuItemSlot {
  bool inUse = false;
  int32_t parent = 0;      // the window (0 to 99) for a menu bar item, else the parent item's id
  int32_t window = 0;      // the window whose menu bar the item belongs to
  bool installed = false;  // the toolkit's menu holds the item since the last SHOW
  std::optional<std::string> text;
  int16_t mkey = 0;
  uint32_t flags = 0;             // the toolkit's item flags
  std::vector<int32_t> children;  // in menu order
  bool hasSubMenu = false;        // once a child was added, even when all are freed again

  bool isFree() const { return !inUse; }
  bool isMenuBarItem() const { return parent < kFirstMenuItemId; }
};

// A window's menu bar; it exists once the first menu bar item is created for the window.
struct WindowMenu {
  bool exists = false;
  std::vector<int32_t> barItems;  // in menu order
};

// The lowest free id, else the next one; 5000 when no id is left. The slot stays free until
// `claimMenuItem` fills it.
int32_t freeMenuItemId();
MenuItemSlot& claimMenuItem(int32_t id);

// The item of `id`: -11220 outside 10001 to the highest id handed out, -11221 for a freed one.
MenuItemSlot& validMenuItem(int32_t id);
// The live item of `id`, or nullptr.
MenuItemSlot* liveMenuItem(int32_t id);

WindowMenu& windowMenu(int32_t window);

// Frees the item and everything below it and takes it out of its parent's list (or its window's
// menu bar). The toolkit is not told.
void freeMenuItem(int32_t id);

// Frees every item of the window's menu bar and forgets the bar: the window's slot is released.
void releaseWindowMenu(int32_t window);

// Every live item of the window counts as installed.
void markWindowMenuInstalled(int32_t window);

// Forgets every menu item and menu bar (a new program starts).
void clearMenuTable();

}  // namespace korvel

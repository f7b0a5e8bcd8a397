// Menu bars built from item trees. Choosing an item delivers a menu command (event 13) with the
// item's tag to the window's handler.
#pragma once

#include <cstdint>
#include <string>

#include "toolkit/toolkit_object.h"

namespace korvel {

// Item flags.
inline constexpr uint32_t kMenuEnabled = 0x1;
inline constexpr uint32_t kMenuChecked = 0x2;
inline constexpr uint32_t kMenuCheckable = 0x4;
inline constexpr uint32_t kMenuSeparator = 0x8;

// One item of an array that ends with an item of tag 0.
struct MenuItemDef {
  int16_t tag = 0;
  const char* title = nullptr;  // none: an empty title
  int16_t mnemonic = 0;         // a character of the title, 0 for none
  uint32_t flags = 0;
  const MenuItemDef* children = nullptr;  // the sub-menu's items, or none
};

// A window's menu as a WindowDef carries it: the bar's items.
struct MenuTree {
  int32_t reserved = 0;
  int32_t count = 0;  // of bar items; the array's tag-0 end is what counts
  const MenuItemDef* items = nullptr;
};

// Sub-menus nested deeper than this are refused (error 0x20000007): a tree that leads back into
// itself would otherwise never end.
inline constexpr int kMenuDepthLimit = 32;

// Builds a new menu bar from `items` and replaces the window's old one. A window that takes no
// menus is error 0x20000001; no items 0x20000005.
void xp_menu_set_tree(ToolkitObject* window, const MenuItemDef* items);
void xp_menu_update(ToolkitObject* window);

// Change the item recorded for the tag; a tag the window's menu lacks is error 0x20000007. A new
// title keeps the item's sub-menu.
void xp_menu_set_item_checked(ToolkitObject* window, int32_t tag, bool checked);
void xp_menu_set_item_enabled(ToolkitObject* window, int32_t tag, bool enabled);
void xp_menu_set_item_title(ToolkitObject* window, int32_t tag, const std::string& title);

// The native title of an item: the first occurrence of the mnemonic (without regard to case) is
// marked.
std::string menuItemTitle(const std::string& title, int16_t mnemonic);

}  // namespace korvel

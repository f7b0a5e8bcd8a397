/*
 * Turns the id lists of a window's menu into descriptor arrays that point to one another, working
 * from the bar down and finishing each sub-menu before its parent's array is stored. The image
 * owns the arrays and the titles, so pointers taken from it die when build runs again for that
 * window.
 */
#include "objects/menu_image.h"

#include <array>

#include "objects/menu_table.h"

namespace korvel {

void MenuImage::build(int32_t window) {
  arrays_.clear();
  titles_.clear();
  tree_ = MenuTree{};
  const std::vector<int32_t>& bar = windowMenu(window).barItems;
  tree_.count = static_cast<int32_t>(bar.size());
  tree_.items = arrayOf(bar, 0);
}

const MenuItemDef* MenuImage::arrayOf(const std::vector<int32_t>& ids, int depth) {
  std::vector<MenuItemDef> array;
  array.reserve(ids.size() + 1);
  for (int32_t id : ids) {
    const MenuItemSlot* item = liveMenuItem(id);
    if (item == nullptr) continue;
    MenuItemDef def;
    def.tag = static_cast<int16_t>(id);
    if (item->text) def.title = titles_.emplace_back(*item->text).c_str();
    def.mnemonic = item->mkey;
    def.flags = item->flags;
    // The bar is depth 0, so the deepest array made is at kMenuDepthLimit + 1 and its items get no
    // children. A sub-menu whose children were all freed still gets an array, holding the end item
    // alone.
    if (item->hasSubMenu && depth <= kMenuDepthLimit) def.children = arrayOf(item->children, depth + 1);
    array.push_back(def);
  }
  array.push_back(MenuItemDef{});
  return arrays_.emplace_back(std::move(array)).data();
}

MenuImage& windowMenuImage(int32_t window) {
  static std::array<MenuImage, kWindowTableSize> images;
  return images[static_cast<size_t>(window)];
}

}  // namespace korvel

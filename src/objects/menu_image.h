// The toolkit's form of a window's menu bar: arrays of item descriptors, each ended by an item
// of tag 0, built afresh from the menu table whenever the toolkit is to be given the tree.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "toolkit/menus.h"

namespace korvel {

class MenuImage {
 public:
  // Builds the image of the window's menu bar. Sub-menus nested deeper than the toolkit takes
  // are cut one level below its limit, so that the toolkit still refuses the tree as it would
  // the whole one, and the building never recurses without bound.
  void build(int32_t window);

  // The tree as a WindowDef carries it; none when the menu bar has no items.
  const MenuTree* tree() const { return tree_.count > 0 ? &tree_ : nullptr; }
  const MenuItemDef* barItems() const { return tree_.items; }

  MenuImage() = default;
  MenuImage(const MenuImage&) = delete;
  MenuImage& operator=(const MenuImage&) = delete;

 private:
  const MenuItemDef* arrayOf(const std::vector<int32_t>& ids, int depth);

  // Each array keeps its storage when the outer list grows; the titles likewise.
  std::deque<std::vector<MenuItemDef>> arrays_;
  std::deque<std::string> titles_;
  MenuTree tree_;
};

// The image kept for each window: the toolkit reads it while it builds the menu.
MenuImage& windowMenuImage(int32_t window);

}  // namespace korvel

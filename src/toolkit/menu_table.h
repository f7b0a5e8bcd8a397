// A window's menu as the tag operations find it: for every tag, the native menu that holds the
// item and the item's position there. Included only by toolkit implementation files.
#pragma once

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <vector>

namespace korvel {

struct MenuRecord {
  int32_t tag = 0;
  QPointer<QWidget> menu;  // the bar or a pop-up menu
  int position = 0;        // among the menu's actions, separators included
};

struct MenuTable {
  QPointer<QWidget> bar;
  std::vector<MenuRecord> records;
};

}  // namespace korvel

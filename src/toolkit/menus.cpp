/*
 * Builds a window's menu bar from an item tree and later changes single items by tag. MenuBuilder
 * walks the tree recursively, making one QAction per item and noting in a MenuTable which menu
 * holds it and where. Only a complete bar is installed, together with its table, so a failed build
 * leaves the window's old menu as it was. The setters find their action through that table, and a
 * picked item travels from Qt's triggered signal to the window's handler as its tag.
 */
#include "toolkit/menus.h"

#include <QMenu>
#include <QMenuBar>
#include <cctype>
#include <memory>
#include <new>

#include "toolkit/application_menu.h"
#include "toolkit/control_host.h"
#include "toolkit/event_recorder.h"
#include "toolkit/menu_table.h"
#include "toolkit/qt_text.h"
#include "toolkit/toolkit_errors.h"
#include "toolkit/window_widget.h"

namespace korvel {

namespace {

// Fills one bar and its table for one window. It is needed only during the build; the signal
// connections it leaves behind hold no reference to it.
class MenuBuilder {
 public:
  MenuBuilder(ToolkitObject* window, MenuTable& table) : window_(window), table_(table) {}

  // False when the tree is nested too deeply.
  bool build(QWidget* menu, const MenuItemDef* items, int depth) {
    // The bar is depth 0, so sub-menus down to depth 32 are built and one at 33 makes every
    // enclosing call fail.
    if (depth > kMenuDepthLimit) return false;
    // Tag 0 ends the array, so separators need a nonzero tag too.
    for (const MenuItemDef* item = items; item->tag != 0; ++item) {
      QAction* action = item->flags & kMenuSeparator ? separator(menu) : entry(menu, *item, depth);
      if (!action) return false;
      menu->addAction(action);
      // The position is that of the action just added: the third one gets 2. A sub-menu's items
      // are recorded before the item that opens it, so if both share a tag, the record ends up
      // naming the opener.
      record(item->tag, menu, static_cast<int>(menu->actions().size()) - 1);
    }
    return true;
  }

 private:
  QAction* separator(QWidget* menu) {
    auto* action = new QAction(menu);
    action->setSeparator(true);
    return action;
  }

  QAction* entry(QWidget* menu, const MenuItemDef& item, int depth) {
    QString title = toQt(menuItemTitle(item.title ? item.title : "", item.mnemonic));
    QAction* action = nullptr;
    if (item.children) {
      // Parented to the enclosing menu, as the actions are, so that deleting the bar frees a
      // half-built tree as well.
      auto* sub = new QMenu(title, menu);
      if (!build(sub, item.children, depth + 1)) return nullptr;
      // The item of a sub-menu is the sub-menu's own action. It gets no command connection, so its
      // tag serves only to find it.
      action = sub->menuAction();
    } else {
      action = new QAction(title, menu);
      connectCommand(action, item.tag);
    }
    action->setEnabled((item.flags & kMenuEnabled) != 0);
    if (item.flags & (kMenuChecked | kMenuCheckable)) {
      action->setCheckable(true);
      action->setChecked((item.flags & kMenuChecked) != 0);
    }
    return action;
  }

  // A classic menu item never checks itself: the program decides, so Qt's toggle is undone
  // before the command goes out.
  void connectCommand(QAction* action, int32_t tag) {
    // The window is copied to a local so that the lambda doesn't capture the builder, which is
    // gone by the time an item is picked. With the action as context, the connection ends when the
    // action does.
    ToolkitObject* window = window_;
    QObject::connect(action, &QAction::triggered, action, [action, window, tag] {
      // setChecked emits toggled but not triggered, so undoing the toggle doesn't run this handler
      // again.
      if (action->isCheckable()) action->setChecked(!action->isChecked());
      recordMenuPick(window, action);
      deliverMenuCommand(window, tag);
    });
  }

  // A tag seen before keeps its first record, which now names the later item.
  void record(int32_t tag, QWidget* menu, int position) {
    for (MenuRecord& r : table_.records) {
      if (r.tag != tag) continue;
      r.menu = menu;
      r.position = position;
      return;
    }
    table_.records.push_back(MenuRecord{tag, menu, position});
  }

  ToolkitObject* window_;
  MenuTable& table_;
};

WindowWidget* menuWindow(ToolkitObject* window, const char* operation) {
  if (isLiveObject(window) && isWindowKind(window->type) && window->window) return window->window;
  reportToolkitError(operation, "menu", ToolkitErrorCode::illegalWindow);
  return nullptr;
}

// The item the tag names, or nullptr after reporting `operation`'s error.
QAction* itemAction(ToolkitObject* window, int32_t tag, const char* operation) {
  if (!menuWindow(window, operation)) return nullptr;
  if (window->menu) {
    for (const MenuRecord& r : window->menu->records) {
      // The menu pointer turns null by itself once its widget is deleted. A position past the end
      // yields a null action, and the search then goes on to the error.
      if (r.tag != tag || !r.menu) continue;
      if (QAction* action = r.menu->actions().value(r.position)) return action;
    }
  }
  reportToolkitError(operation, "menu", ToolkitErrorCode::invalidParameter);
  return nullptr;
}

// The new bar goes up before the old one is deleted, later: a menu command may be what asked.
void replaceBar(ToolkitObject* window, QMenuBar* bar, std::unique_ptr<MenuTable> table) {
  // The old bar must be fetched before setMenuBar, after which menuBar() would return the new one.
  QMenuBar* old = window->window->menuBar();
  window->window->setMenuBar(bar);
  bar->show();
  if (old) {
    old->hide();
    old->deleteLater();
  }
  window->menu = std::move(table);
}

}  // namespace

std::string menuItemTitle(const std::string& title, int16_t mnemonic) {
  // A mnemonic outside 1 to 255 cannot match a single byte of the title, so the title stays
  // unmarked.
  if (mnemonic <= 0 || mnemonic > 0xFF) return title;
  auto wanted = std::tolower(static_cast<unsigned char>(mnemonic));
  for (size_t i = 0; i < title.size(); ++i) {
    // The marker goes before the matching character, whose own case is kept: "Open" with mnemonic
    // 'P' gives "O&pen". Without a match the title comes back unchanged.
    if (std::tolower(static_cast<unsigned char>(title[i])) == wanted) return title.substr(0, i) + "&" + title.substr(i);
  }
  return title;
}

void xp_menu_set_tree(ToolkitObject* window, const MenuItemDef* items) {
  if (!menuWindow(window, "xp_menu_set_tree")) return;
  if (!items) return reportToolkitError("xp_menu_set_tree", "menu", ToolkitErrorCode::nullPointer);
  auto bar = std::make_unique<QMenuBar>();
  auto table = std::make_unique<MenuTable>();
  try {
    // On failure the early return destroys the new bar and table, and replaceBar is not reached.
    if (!MenuBuilder(window, *table).build(bar.get(), items, 0)) {
      return reportToolkitError("xp_menu_set_tree", "menu", ToolkitErrorCode::invalidParameter);
    }
  } catch (const std::bad_alloc&) {
    return reportToolkitError("xp_menu_set_tree", "menu", ToolkitErrorCode::insufficientMemory);
  }
  // Taken before release(), which leaves `bar` null.
  table->bar = bar.get();
  replaceBar(window, bar.release(), std::move(table));
}

void xp_menu_update(ToolkitObject* window) {
  WindowWidget* widget = menuWindow(window, "xp_menu_update");
  if (widget && widget->menuBar()) widget->menuBar()->update();
}

void xp_menu_set_item_checked(ToolkitObject* window, int32_t tag, bool checked) {
  QAction* action = itemAction(window, tag, "xp_menu_set_item_checked");
  if (!action) return;
  // Qt shows a check mark only on a checkable action, so the item is made checkable first, and
  // stays so when `checked` is false.
  action->setCheckable(true);
  action->setChecked(checked);
}

void xp_menu_set_item_enabled(ToolkitObject* window, int32_t tag, bool enabled) {
  if (QAction* action = itemAction(window, tag, "xp_menu_set_item_enabled")) action->setEnabled(enabled);
}

void xp_menu_set_item_title(ToolkitObject* window, int32_t tag, const std::string& title) {
  // The title is set as given, without passing through menuItemTitle, so no mnemonic is marked
  // here.
  if (QAction* action = itemAction(window, tag, "xp_menu_set_item_title")) action->setText(toQt(title));
}

}  // namespace korvel

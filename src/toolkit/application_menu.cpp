#include "toolkit/application_menu.h"

#include <QGuiApplication>
#include <QMenuBar>

#include "toolkit/qt_text.h"
#include "toolkit/window_widget.h"

namespace korvel {

namespace {

struct MenuItem {
  const char* text;
  int32_t tag;
};

struct MenuColumn {
  const char* title;
  std::initializer_list<MenuItem> items;
};

// Resource 500. No item carries a shortcut: every key combination belongs to the program.
const MenuColumn kMainMenu[] = {
    {"&File", {{"E&xit", kMenuTagExit}}},
    {"&Edit", {{"&Copy", kMenuTagCopy}, {"&Paste", kMenuTagPaste}}},
};

}  // namespace

void deliverMenuCommand(ToolkitObject* window, int32_t tag) {
  if (!isLiveObject(window)) return;
  Qt::KeyboardModifiers held = QGuiApplication::keyboardModifiers();
  ToolkitEvent e;
  e.type = ToolkitEventKind::menuCommand;
  e.tag = tag;
  e.shift = shiftState(held);
  e.control = controlState(held);
  deliverEvent(window, e);
}

QMenuBar* resourceMenuBar(int32_t resource, ToolkitObject* window) {
  if (resource != kMainMenuResource) return nullptr;
  auto* bar = new QMenuBar;
  for (const MenuColumn& column : kMainMenu) {
    QMenu* menu = bar->addMenu(toQt(column.title));
    for (const MenuItem& item : column.items) {
      QAction* action = menu->addAction(toQt(item.text));
      int32_t tag = item.tag;
      QObject::connect(action, &QAction::triggered, bar, [window, tag] { deliverMenuCommand(window, tag); });
    }
  }
  return bar;
}

}  // namespace korvel

/*
 * Carries out SET and GET of menu item attributes by turning each name of the call into a number
 * and switching on it. The values come from the call's shared number and text lists in the order
 * of the names, so each handler must take its own value even when it then refuses it. SET changes
 * the slot first and passes text, enabled and checked on to a menu the toolkit already has. A
 * handler that answers stop ends the whole list, and the names after it are not looked at.
 */
#include "objects/menu_attributes.h"

#include "objects/attribute_tables.h"
#include "toolkit/menus.h"
#include "vm/exceptions.h"

namespace korvel {

namespace {

constexpr int32_t kTextAttribute = 1;
constexpr int32_t kMkeyAttribute = 2;
constexpr int32_t kEnabledAttribute = 3;
constexpr int32_t kCheckedAttribute = 4;
constexpr int32_t kCheckableAttribute = 5;
constexpr int32_t kSeparatorAttribute = 6;

enum class SetOutcome { next, stop };

// The toolkit window of the item's window, once the window's menu is in the toolkit.
ToolkitObject* installedMenuWindow(const MenuItemSlot& item) {
  const WindowRecord& record = windowRecord(item.window);
  if (record.menuWords[kMenuInstalledWord] == 0) return nullptr;
  return record.toolkitWindow;
}

void setBit(MenuItemSlot& item, uint32_t bit, bool on) {
  if (on) {
    item.flags |= bit;
  } else {
    item.flags &= ~bit;
  }
}

// Only the lowest bit counts: 3 and -1 switch on, 2 switches off.
bool takeBit(ObjectCall& call) { return (takeInteger(call.numbers) & 1) != 0; }

void setText(int32_t id, MenuItemSlot& item, ObjectCall& call) {
  call.texts.need(1);
  item.text = call.texts.take();
  // An item created after the last SHOW is not yet in the toolkit's menu; its text waits in the
  // slot until the image is built again.
  if (!item.installed) return;
  if (ToolkitObject* window = windowRecord(item.window).toolkitWindow) xp_menu_set_item_title(window, id, *item.text);
}

void setEnabled(int32_t id, MenuItemSlot& item, ObjectCall& call) {
  const bool on = takeBit(call);
  setBit(item, kMenuEnabled, on);
  ToolkitObject* window = installedMenuWindow(item);
  if (window == nullptr) return;
  xp_menu_set_item_enabled(window, id, on);
  if (item.isMenuBarItem()) xp_menu_update(window);
}

SetOutcome setChecked(int32_t id, MenuItemSlot& item, ObjectCall& call) {
  const bool on = takeBit(call);
  setBit(item, kMenuChecked, on);
  // The new bit is already in the flags here, so a refusal has to take it out again. It does so
  // before raising, which leaves the item unchecked whether or not the program traps the error.
  // Unchecking a separator is no error and goes through.
  if (on && (item.flags & kMenuSeparator)) {
    setBit(item, kMenuChecked, false);
    RaiseIfTrapped(err::kCantCheckSeparator);
    return SetOutcome::stop;
  }
  if (on && item.isMenuBarItem()) {
    setBit(item, kMenuChecked, false);
    RaiseIfTrapped(err::kCantCheckMenuBarItem);
    return SetOutcome::stop;
  }
  if (ToolkitObject* window = installedMenuWindow(item)) xp_menu_set_item_checked(window, id, on);
  return SetOutcome::next;
}

void setCheckable(MenuItemSlot& item, ObjectCall& call) {
  setBit(item, kMenuCheckable, takeBit(call));
  // The order of names matters: checkable 1 and then separator 1 is accepted and ends with
  // checkable off, while separator 1 and then checkable 1 is refused here. The value has been
  // taken by then, so the next name still finds its own.
  if ((item.flags & kMenuCheckable) && (item.flags & kMenuSeparator)) {
    setBit(item, kMenuCheckable, false);
    RaiseIfTrapped(err::kSeparatorNotCheckable);
  }
}

SetOutcome setSeparator(MenuItemSlot& item, ObjectCall& call) {
  const bool on = takeBit(call);
  setBit(item, kMenuSeparator, on);
  if (on && item.isMenuBarItem()) {
    setBit(item, kMenuSeparator, false);
    RaiseIfTrapped(err::kMenuBarItemNotSeparator);
    return SetOutcome::stop;
  }
  // The bits are dropped without an error: after checked 1 and separator 1 in one list, checked
  // reads 0.
  if (on) item.flags &= ~(kMenuCheckable | kMenuChecked);
  return SetOutcome::next;
}

SetOutcome setAttribute(int32_t id, MenuItemSlot& item, ObjectCall& call, int32_t attribute) {
  switch (attribute) {
    case kTextAttribute: setText(id, item, call); break;
    // Kept in 16 bits, so 65601 is stored as 65.
    case kMkeyAttribute: item.mkey = static_cast<int16_t>(takeInteger(call.numbers)); break;
    case kEnabledAttribute: setEnabled(id, item, call); break;
    case kCheckedAttribute: return setChecked(id, item, call);
    case kCheckableAttribute: setCheckable(item, call); break;
    case kSeparatorAttribute: return setSeparator(item, call);
    default: break;
  }
  return SetOutcome::next;
}

int32_t bitValue(const MenuItemSlot& item, uint32_t bit) { return (item.flags & bit) ? 1 : 0; }

void getAttribute(const MenuItemSlot& item, ObjectCall& call, int32_t attribute) {
  switch (attribute) {
    // An item whose text was never set answers with an empty string, so the name still gets its
    // value.
    case kTextAttribute: call.texts.produce(item.text.value_or(std::string())); return;
    case kMkeyAttribute: produceInteger(call.numbers, item.mkey); return;
    case kEnabledAttribute: produceInteger(call.numbers, bitValue(item, kMenuEnabled)); return;
    case kCheckedAttribute: produceInteger(call.numbers, bitValue(item, kMenuChecked)); return;
    case kCheckableAttribute: produceInteger(call.numbers, bitValue(item, kMenuCheckable)); return;
    case kSeparatorAttribute: produceInteger(call.numbers, bitValue(item, kMenuSeparator)); return;
    default: return;
  }
}

}  // namespace

void setMenuItemAttributes(int32_t id, MenuItemSlot& item, ObjectCall& call) {
  for (const std::string& name : call.names) {
    const int32_t attribute = lookupAttribute(AttributeFamily::menu, name);
    if (setAttribute(id, item, call, attribute) == SetOutcome::stop) return;
  }
}

void getMenuItemAttributes(const MenuItemSlot& item, ObjectCall& call) {
  for (const std::string& name : call.names) getAttribute(item, call, lookupAttribute(AttributeFamily::menu, name));
}

}  // namespace korvel

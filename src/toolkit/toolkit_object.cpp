#include "toolkit/toolkit_object.h"

#include <algorithm>
#include <array>
#include <unordered_map>

#include "toolkit/control_host.h"
#include "toolkit/menu_table.h"
#include "toolkit/textedit_state.h"
#include "toolkit/timers.h"
#include "toolkit/window_widget.h"

namespace korvel {

namespace {

// Every live record, owned here; the order of creation is kept for the tear-down.
struct LiveSet {
  std::unordered_map<const ToolkitObject*, std::unique_ptr<ToolkitObject>> owned;
  std::vector<ToolkitObject*> order;
};

LiveSet& live() {
  static LiveSet set;
  return set;
}

// The two objects last found live: drawing asks after a window and its pixmap over and over, and
// comparing pointers costs less than hashing them. Freeing an object takes it out first.
std::array<const ToolkitObject*, 2>& recentlyLive() {
  static std::array<const ToolkitObject*, 2> recent{};
  return recent;
}

void forgetInParent(ToolkitObject* object) {
  if (!isLiveObject(object->parent)) return;
  for (ToolkitObject*& child : object->parent->children) {
    // The slot is emptied, not erased, so the other children keep their indexes and a loop over
    // the list stays valid.
    if (child == object) child = nullptr;
  }
}

}  // namespace

// The native window may still have events on their way (a paint, a close); it is detached from
// the record and Qt deletes it once no event of its is being delivered.
ToolkitObject::~ToolkitObject() {
  if (!window) return;
  // Detached first, so that the events hide() raises no longer lead to a record that is being
  // destroyed.
  window->detach();
  window->hide();
  window->deleteLater();
}

ToolkitObject* newToolkitObject(ObjectKind type) {
  auto object = std::make_unique<ToolkitObject>();
  object->type = type;
  ToolkitObject* raw = object.get();
  live().owned.emplace(raw, std::move(object));
  live().order.push_back(raw);
  return raw;
}

void freeToolkitObject(ToolkitObject* object) {
  auto found = live().owned.find(object);
  if (found == live().owned.end()) return;
  for (const ToolkitObject*& recent : recentlyLive()) {
    if (recent == object) recent = nullptr;
  }
  killTimersOf(object);
  forgetInParent(object);
  std::unique_ptr<ToolkitObject> owned = std::move(found->second);
  live().owned.erase(found);
  std::erase(live().order, object);
}

bool isLiveObject(const ToolkitObject* object) {
  if (object == nullptr) return false;
  std::array<const ToolkitObject*, 2>& recent = recentlyLive();
  if (object == recent[0] || object == recent[1]) return true;
  if (live().owned.count(object) == 0) return false;
  recent[1] = recent[0];
  recent[0] = object;
  return true;
}

bool isWindowKind(ObjectKind type) {
  return type == ObjectKind::documentWindow || type == ObjectKind::plainWindow ||
         type == ObjectKind::dialogFrameWindow || type == ObjectKind::taskWindow;
}

bool isDrawableKind(ObjectKind type) {
  return type == ObjectKind::documentWindow || type == ObjectKind::plainWindow ||
         type == ObjectKind::dialogFrameWindow || type == ObjectKind::printJob || type == ObjectKind::screen ||
         type == ObjectKind::pixmap || type == ObjectKind::textEdit;
}

bool isControlKind(ObjectKind type) {
  auto n = static_cast<int32_t>(type);
  // Relies on the enum's numbering, 12 to 24. A text edit, 23, therefore counts as a control as
  // well as a drawable.
  return n >= static_cast<int32_t>(ObjectKind::pushButton) && n <= static_cast<int32_t>(ObjectKind::icon);
}

Drawable* drawableOf(ToolkitObject* object) {
  if (!isLiveObject(object) || !isDrawableKind(object->type)) return nullptr;
  return object->drawable.get();
}

std::vector<ToolkitObject*> liveWindows() {
  std::vector<ToolkitObject*> windows;
  for (ToolkitObject* o : live().order) {
    if (isWindowKind(o->type) && o->type != ObjectKind::taskWindow) windows.push_back(o);
  }
  return windows;
}

}  // namespace korvel

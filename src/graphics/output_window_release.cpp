// What graphics does for the objects in an output window and at its end: the refresh of the
// window's object list after drawing, through the handlers the object layer offers; the release of
// what else a window owns; and the closing of every window at the end of the program.
#include "graphics/output_window.h"
#include "toolkit/draw.h"
#include "toolkit/pixmap.h"
#include "toolkit/window_operations.h"
#include "vm/dispatch.h"

namespace korvel {

namespace {
ObjectEntryHandler graphicObjectHandler = nullptr;
ObjectEntryHandler controlHandler = nullptr;
WindowReleasedHandler releasedHandler = nullptr;
ToolkitEventHandler windowEventHandler = nullptr;
bool exitOnDestroy = true;
}  // namespace

void setOutputWindowEventHandler(ToolkitEventHandler handler) { windowEventHandler = handler; }
ToolkitEventHandler outputWindowEventHandler() { return windowEventHandler; }

void postDrawRefresh(WindowRecord& record, bool copy) {
  if (copy && record.backingPixmap) {
    Rect whole{0, 0, record.clientWidth, record.clientHeight};  // pixels (0, 0) to (width - 1, height - 1)
    xp_dwin_draw_pmap(record.toolkitWindow, record.backingPixmap, &whole, &whole);
  }
  ObjectList& list = record.objects;
  list.busy = true;
  for (list.iteration = 0; list.iteration < list.entries.size(); ++list.iteration) {
    const ObjectListEntry entry = list.entries[list.iteration];
    if (entry.kind == kGraphicObjectEntry && graphicObjectHandler) graphicObjectHandler(record, entry);
    if (entry.kind == kControlEntry && controlHandler && !record.printing) controlHandler(record, entry);
  }
  list.busy = false;
}

void setObjectEntryHandlers(ObjectEntryHandler drawGraphicObject, ObjectEntryHandler placeControl) {
  graphicObjectHandler = drawGraphicObject;
  controlHandler = placeControl;
}

void setWindowReleasedHandler(WindowReleasedHandler handler) { releasedHandler = handler; }

void windowReleased(int32_t index) {
  if (releasedHandler) releasedHandler(index);
}

bool exitOnDefaultWindowDestroy() { return exitOnDestroy; }
void setExitOnDefaultWindowDestroy(bool exit) { exitOnDestroy = exit; }

namespace {

// The window objects' close method: window 0 is hidden, never freed; the others are destroyed.
void closeWindow(int32_t index) {
  WindowRecord& record = windowRecord(index);
  if (index == kDefaultWindow) {
    xp_vobj_set_visible(record.toolkitWindow, false);
    record.shown = ShownState::kHidden;
    return;
  }
  xp_vobj_destroy(record.toolkitWindow);
}

}  // namespace

void closeAllWindows() {
  bool saved = exitOnDestroy;
  exitOnDestroy = false;
  for (int32_t i = highestWindowIndex(); i >= 1; --i) {
    if (windowRecord(i).slot == SlotState::kInUse) closeWindow(i);
  }
  WindowRecord& first = windowRecord(kDefaultWindow);
  if (first.slot == SlotState::kInUse) {
    closeWindow(kDefaultWindow);
    xp_vobj_destroy(first.toolkitWindow);
  }
  ProcessMessages(true);
  exitOnDestroy = saved;
}

}  // namespace korvel

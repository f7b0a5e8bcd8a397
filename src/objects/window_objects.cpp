/*
 * Takes windows from a reserved table slot to a toolkit window and back. CREATE and SET only fill
 * the window's record; the first SHOW builds the toolkit window from it, and later calls just
 * change its visibility. Methods that draw therefore do nothing while the record has no toolkit
 * window, and otherwise work on the window and its backing pixmap alike. FREE releases the
 * controls, then the toolkit window, and may hand over to the image's routine for attached
 * channels. Showing and selecting can deliver events, during which the program may change or close
 * the window.
 */
#include "objects/window_objects.h"

#include <algorithm>

#include "graphics/output_window.h"
#include "objects/attached_channels.h"
#include "objects/event_delivery.h"
#include "objects/object_attributes.h"
#include "objects/object_errors.h"
#include "objects/object_methods.h"
#include "objects/window_attributes.h"
#include "objects/window_callbacks.h"
#include "objects/window_geometry.h"
#include "objects/window_printing.h"
#include "objects/window_records.h"
#include "objects/window_scroll_settings.h"
#include "toolkit/application.h"
#include "toolkit/draw.h"
#include "toolkit/printing.h"
#include "toolkit/window.h"
#include "toolkit/window_operations.h"
#include "vm/dispatch.h"
#include "vm/interpreter.h"
#include "vm/machine.h"

namespace korvel {

namespace {

// Both hooks are null until setWindowMenuHooks is called, so they are tested before use; without
// the first, a window is created with no menu tree.
WindowMenuTree menuTreeOf = nullptr;
WindowMenuItemsInstalled markMenuItemsInstalled = nullptr;

// Child windows (kind 7) are plain windows inside their parent's client area.
ObjectKind toolkitTypeOf(int32_t kind) {
  switch (kind) {
    case kPlainWindowKind:
    case kChildWindowKind: return ObjectKind::plainWindow;
    case kDialogFrameWindowKind: return ObjectKind::dialogFrameWindow;
    default: return ObjectKind::documentWindow;
  }
}

// The visibility bit is inverted: the toolkit is told when a window starts invisible, the record
// when it starts shown. Flags of 0 thus give kCreatedInvisible alone.
uint32_t styleOf(uint32_t flags) {
  uint32_t style = 0;
  if (flags & kWindowResizable) style |= kSizeableFrame;
  if (flags & kWindowCloseBox) style |= kCaption;
  if (flags & kWindowVerticalScrollBar) style |= kVerticalScrollBar;
  if (flags & kWindowHorizontalScrollBar) style |= kHorizontalScrollBar;
  if (flags & kWindowIconizable) style |= kMinimiseBox;
  if ((flags & kWindowShownWhenCreated) == 0) style |= kCreatedInvisible;
  return style;
}

// An index outside the table gives null instead of an error, so a stored parent number can be
// passed in unchecked; parentFor's caller turns the null into a failed SHOW.
ToolkitObject* toolkitWindowOf(int32_t index) {
  if (index < 0 || index >= kWindowTableSize) return nullptr;
  return windowRecord(index).toolkitWindow;
}

// Document and dialog-frame windows open on the screen; plain windows in their parent when they
// have one; child windows always in a window, the default one when no parent is named. Nothing
// when that window has no toolkit window.
ToolkitObject* parentFor(const WindowRecord& record) {
  switch (record.kind) {
    case kPlainWindowKind: return record.parent == -1 ? screenObject() : toolkitWindowOf(record.parent);
    case kChildWindowKind: return toolkitWindowOf(record.parent == -1 ? kDefaultWindow : record.parent);
    default: return screenObject();
  }
}

// Puts the record back to its state before SHOW. The toolkit window is still null here, as
// createAndShow stores it only after success, so a later SHOW tries the creation again.
void failToShow(WindowRecord& record) {
  record.shown = ShownState::kNeverShown;
  record.menuWords[kMenuInstalledWord] = 0;
  RaiseError(err::kUnableToShowWindow);
}

ToolkitObject* makeToolkitWindow(int32_t index, WindowRecord& record) {
  ToolkitObject* parent = parentFor(record);
  if (parent == nullptr) failToShow(record);
  WindowDef def;
  def.type = toolkitTypeOf(record.kind);
  def.rect = toolkitRectangle(record.clientOnScreen);
  def.title = record.title.empty() ? " " : record.title;
  def.flags = styleOf(record.flags);
  def.menu = menuTreeOf ? menuTreeOf(index) : nullptr;
  // Noted before the creation is tried; failToShow clears it again if no window comes back.
  record.menuWords[kMenuInstalledWord] = def.menu ? 1 : 0;
  ToolkitObject* window = xp_win_create_def(def, parent, false, outputWindowEvent, index);
  if (window == nullptr) failToShow(record);
  return window;
}

// The dialog boxes take the caption and frame metrics of the last window shown.
void readDialogMetrics() {
  DialogMetrics& m = dialogMetrics();
  m.lineHeight = appMetric(AppAttribute::captionHeight);
  m.buttonHeight = appMetric(AppAttribute::buttonHeight);
  m.verticalGap = appMetric(AppAttribute::captionHeight);
  m.editHeight = appMetric(AppAttribute::editHeight);
}

// The toolkit window goes into the record first, because the scroll settings, font and tools
// applied below read it from there. Without kWindowShownWhenCreated the window exists afterwards
// but stays hidden.
void createAndShow(int32_t index, WindowRecord& record) {
  ToolkitObject* window = makeToolkitWindow(index, record);
  record.toolkitWindow = window;
  record.slot = SlotState::kInUse;
  if (record.flags & kWindowShownWhenCreated) {
    markShown(record);
  } else {
    record.shown = ShownState::kHidden;
  }
  if (markMenuItemsInstalled) markMenuItemsInstalled(index);
  applyScrollSettings(record, record.verticalScroll);
  applyScrollSettings(record, record.horizontalScroll);
  readDialogMetrics();
  applyWindowFont(record);
  applyWindowTools(record);
  makeWindowCurrentOrSaved(index);
  // Handlers run in here and may free this window. The check that follows compares with the
  // pointer kept above, not with null, so it also notices a slot that has since been given a
  // different toolkit window.
  ProcessMessages(true);
  if (windowRecord(index).toolkitWindow != window) return;  // closed while events were delivered
  drawOnWindowAndPixmap(record, [&](ToolkitObject* target) { xp_dwin_clear(target, record.backgroundToolkitColour); });
}

// The kind is tested too, so an id that now belongs to another sort of object does not count as a
// control.
bool isLiveControl(int32_t id) {
  const ObjectSlot* slot = liveObject(id);
  return slot != nullptr && slot->kind == ObjectSlotKind::control;
}

// Each control goes through its own FREE, which takes it out of the list; what is left names
// no live control any more.
void freeControls(WindowRecord& record) {
  // A copy, since each FREE removes its control from record.controls and would upset a loop over
  // the list itself. The test on each turn skips ids that are no longer live, such as a second
  // entry for a control just freed.
  const std::vector<int32_t> ids = record.controls;
  for (int32_t id : ids) {
    if (!isLiveControl(id)) continue;
    ObjectCall free;
    free.method = kMethodFree;
    free.id = id;
    dispatchObjectCall(free);
  }
  std::erase_if(record.controls, [](int32_t id) { return !isLiveControl(id); });
}

void hide(WindowRecord& record) {
  // A window not yet shown keeps kNeverShown, the state by which SELECT refuses it.
  if (record.toolkitWindow == nullptr || record.kind == kPrintWindowKind) return;
  xp_win_release_pointer();
  record.shown = ShownState::kHidden;
  xp_vobj_set_visible(record.toolkitWindow, false);
}

// A window the program never showed has no toolkit window whose destruction would free it.
void destroyToolkitWindow(WindowRecord& record) {
  if (record.toolkitWindow == nullptr) {
    record = WindowRecord{};
    return;
  }
  xp_vobj_destroy(record.toolkitWindow);
}

// A pixel rectangle from left, right, bottom, top as the program gives them: pixels in mode 0,
// else positions in the window's user coordinates.
Rect rectangleOf(const WindowRecord& record, ObjectCall& call, int32_t mode) {
  int32_t v[4];
  for (int i = 0; i < 4; ++i) {
    if (mode == 0) {
      v[i] = takeInteger(call.numbers);
      continue;
    }
    call.numbers.need(1);
    const double d = toDouble(call.numbers.take());
    v[i] = i < 2 ? userToPixelX(record, d, false) : userToPixelY(record, d, false);
  }
  // Either corner order is accepted. In mode 0, the numbers 50, 10, 80, 20 give left 10, top 20,
  // right 50, bottom 80.
  return Rect{std::min(v[0], v[1]), std::min(v[2], v[3]), std::max(v[0], v[1]), std::max(v[2], v[3])};
}

// The conversions get true here, where rectangleOf passes false: the value is a length, not a
// position.
int32_t distanceOf(const WindowRecord& record, ObjectCall& call, int32_t mode, bool vertical) {
  if (mode == 0) return takeInteger(call.numbers);
  call.numbers.need(1);
  const double d = toDouble(call.numbers.take());
  return vertical ? userToPixelY(record, d, true) : userToPixelX(record, d, true);
}

}  // namespace

void createWindow(ObjectCall& call, ObjectSlotKind) {
  const int32_t index = reserveWindowSlot();
  call.newId = index;
  // The id is handed over before the attributes are set, so the program already has it if one of
  // them raises an error.
  if (call.storeNewId) call.storeNewId(index);
  if (call.names.empty()) return;
  call.numbers.skipFrom(1);
  setWindowAttributes(index, call);
}

void setWindow(ObjectCall& call) { setWindowAttributes(call.id, call); }
void getWindow(ObjectCall& call) { getWindowAttributes(call.id, call); }

// Without a toolkit window this creates one; a hidden one is made visible; a window already shown,
// or a printer window, is left alone. A window created without kWindowShownWhenCreated therefore
// needs a second SHOW to appear.
void showWindow(ObjectCall& call) {
  const int32_t index = call.id;
  WindowRecord& record = validWindow(index);
  if (record.toolkitWindow == nullptr) return createAndShow(index, record);
  if (record.shown != ShownState::kHidden || record.kind == kPrintWindowKind) return;
  xp_vobj_set_visible(record.toolkitWindow, true);
  markShown(record);
  if (index == kDefaultWindow) setDefaultWindowHiddenPending(false);
  ProcessMessages(true);
}

void hideWindow(ObjectCall& call) { hide(validWindow(call.id)); }

void freeWindow(ObjectCall& call) {
  const int32_t index = call.id;
  WindowRecord& record = validWindow(index);
  // Read before anything is released: ending a printer job empties channelWords, and destroying
  // the window can reset the whole record, its kind included.
  const bool hadChannels = !record.channelWords.empty();
  xp_win_release_pointer();
  freeControls(record);
  // The default window loses its controls but keeps its slot and toolkit window, as other code
  // falls back on it.
  if (index == kDefaultWindow) return hide(record);
  const bool printer = record.kind == kPrintWindowKind;
  if (printer) endPrinterWindowJob(record);
  destroyToolkitWindow(record);
  windowReleased(index);
  record.channelWords.clear();
  // The routine starts only after this built-in returns, and ends with method 99. That method
  // needs the record's kind to recognise a printer window and frees the record itself, so the
  // clearing below must be skipped.
  if (hadChannels && enterWindowRoutine(index, kCloseChannelsRoutine)) return;
  if (printer) record = WindowRecord{};
  // Text and drawing go on in a window that exists.
  if (currentWindowIndex() == index && windowRecord(index).isFree()) setCurrentWindowIndex(kDefaultWindow);
}

// The flags are bits: 2 raises the window and gives it the focus, 1 makes it current for output, 3
// does both. With 2, a hidden window is refused unless it is the default one; with 1 alone, hidden
// windows are accepted.
void selectWindow(ObjectCall& call) {
  const int32_t index = call.id;
  WindowRecord& record = validWindow(index);
  const int32_t flags = takeInteger(call.numbers);
  if (record.shown == ShownState::kNeverShown) RaiseError(err::kCantSelectUnshown);
  if (flags & 2) {
    if (index != kDefaultWindow && record.shown == ShownState::kHidden) RaiseError(err::kCantSelectUnshown);
    if (record.kind != kPrintWindowKind) {
      xp_vobj_raise(record.toolkitWindow);
      xp_scr_set_focus_vobj(record.toolkitWindow);
      ProcessMessages(true);
    }
  }
  if (flags & 1) setCurrentWindowIndex(index);
}

void redrawWindow(ObjectCall& call) {
  WindowRecord& record = validWindow(call.id);
  const int32_t mode = takeInteger(call.numbers);
  // The rectangle is taken from the call even if there is no window to redraw.
  const Rect area = rectangleOf(record, call, mode);
  if (record.toolkitWindow == nullptr) return;
  Rect saved;
  xp_dwin_get_clip(record.toolkitWindow, &saved);
  // The clip limits the redraw to the area on both surfaces; afterwards the window's former clip
  // is put on both.
  drawOnWindowAndPixmap(record, [&](ToolkitObject* target) { xp_dwin_set_clip(target, &area); });
  postDrawRefresh(record, true);
  drawOnWindowAndPixmap(record, [&](ToolkitObject* target) { xp_dwin_set_clip(target, &saved); });
}

void setWindowPalette(ObjectCall& call) {
  WindowRecord& record = validWindow(call.id);
  if (record.toolkitWindow != nullptr && record.kind != kPrintWindowKind) installWindowPalette(record);
}

// Moves the rectangle's pixels dx to the right and dy up.
void scrollWindow(ObjectCall& call) {
  WindowRecord& record = validWindow(call.id);
  // One mode, four edges and two distances, checked together before the first is taken.
  call.numbers.need(7);
  const int32_t mode = takeInteger(call.numbers);
  const Rect area = rectangleOf(record, call, mode);
  const int32_t dx = distanceOf(record, call, mode, false);
  const int32_t dy = distanceOf(record, call, mode, true);
  // While a window is being printed its toolkitWindow is the printer page, which must not be
  // scrolled.
  if (record.toolkitWindow == nullptr || record.printing) return;
  // Pixel rows count downwards, so the sign is turned: a dy of 5 becomes -5. INT32_MIN has no
  // positive counterpart in 32 bits and becomes INT32_MAX.
  const int32_t up = dy == INT32_MIN ? INT32_MAX : -dy;
  drawOnWindowAndPixmap(record, [&](ToolkitObject* target) { xp_dwin_scroll_rect(target, &area, dx, up); });
  postDrawRefresh(record, false);
}

// The window is only checked; the answer is a single setting, not one for each window, and a later
// allowQuit or refuseQuit call replaces it.
void allowQuit(ObjectCall& call) {
  validWindow(call.id);
  setQuitAnswer(QuitAnswer::allowed);
}

void refuseQuit(ObjectCall& call) {
  validWindow(call.id);
  setQuitAnswer(QuitAnswer::refused);
}

// Accepts the call for a valid window and has no other effect.
void windowMethod16(ObjectCall& call) { validWindow(call.id); }

// Replaces both hooks at once; windows already created keep the menu they were given.
void setWindowMenuHooks(WindowMenuTree tree, WindowMenuItemsInstalled installed) {
  menuTreeOf = tree;
  markMenuItemsInstalled = installed;
}

void registerWindowObjectBuiltins() {
  registerPrintBuiltins();
  registerAttachedChannelBuiltins();
}

}  // namespace korvel

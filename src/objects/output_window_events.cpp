// The window event handler of the output windows: what creation, resizing, repainting and
// destruction must do so that a window can always be repainted from its backing pixmap, and the
// events it queues for `get event` and keyboard input. The output windows of graphics are created
// with it through the handler the runtime installs (setOutputWindowEventHandler).
#include "graphics/colour_table.h"
#include "graphics/event_queue.h"
#include "graphics/output_window.h"
#include "graphics/text_caret.h"
#include "objects/control_events.h"
#include "objects/event_delivery.h"
#include "objects/text_edit_events.h"
#include "objects/text_edit_realise.h"
#include "objects/window_callbacks.h"
#include "toolkit/application.h"
#include "toolkit/draw.h"
#include "toolkit/font.h"
#include "toolkit/pixmap.h"
#include "toolkit/printing.h"
#include "toolkit/toolkit_object.h"
#include "toolkit/window_operations.h"
#include "vm/dispatch.h"
#include "vm/interpreter.h"
#include "vm/machine.h"
#include "vm/reentry.h"

namespace korvel {

namespace {

// The record an event belongs to: the window data names the slot.
WindowRecord* recordOf(ToolkitObject* object) {
  intptr_t index = xp_vobj_get_data(object);
  if (index < 0 || index >= kWindowTableSize) return nullptr;
  return &windowRecord(static_cast<int32_t>(index));
}

void windowCreated(WindowRecord& record, ToolkitObject* window) {
  Colour background = static_cast<Colour>(appMetric(AppAttribute::windowBackground));
  xp_dwin_clear(window, background);
  // The window's surface already has the client size; the native window is not laid out before
  // its first showing, so the toolkit's client rectangle cannot give it yet.
  const Surface& surface = drawableOf(window)->storedSurface();
  record.clientWidth = surface.width();
  record.clientHeight = surface.height();
  record.printRecord = std::make_unique<PrintRecord>(xp_print_default_record());
  record.backingPixmap = nullptr;
  if (!record.keepBackingPixmap) return;
  bool screenSized = (record.flags & kWindowResizable) != 0;
  int32_t width = screenSized ? appMetric(AppAttribute::screenWidth) : record.clientWidth;
  int32_t height = screenSized ? appMetric(AppAttribute::screenHeight) : record.clientHeight;
  record.backingPixmap = xp_pmap_create(width, height);
  if (record.backingPixmap) xp_dwin_clear(record.backingPixmap, background);
}

// A size event that leaves the client size as it was (the window system's report of the size a
// window was created with, on its first showing) is no resize.
int32_t slotOf(ToolkitObject* object) { return static_cast<int32_t>(xp_vobj_get_data(object)); }

void windowResized(WindowRecord& record, ToolkitObject* window, const ToolkitEvent& event) {
  if (event.width == record.clientWidth && event.height == record.clientHeight) return;
  record.clientWidth = event.width;
  record.clientHeight = event.height;
  Rect client{0, 0, event.width, event.height};
  xp_dwin_set_clip(window, &client);
  xp_dwin_clear(window, record.backgroundToolkitColour);
  Rect outer = xp_vobj_get_outer_rect(window);
  record.clientOnScreen.left = outer.left + appMetric(AppAttribute::sizingFrameWidth);
  record.clientOnScreen.right = record.clientOnScreen.left + record.clientWidth;
  record.clientOnScreen.bottom = outer.bottom - appMetric(AppAttribute::sizingFrameHeight);
  record.clientOnScreen.top = record.clientOnScreen.bottom - record.clientHeight;
  record.resized = 1;
  if (eventMode()) appendEvent(window, event);
  xp_dwin_invalidate_rect(window, nullptr);
  // The program lays out the channels attached to the window again. A resize that arrives while
  // a built-in waits or is still reading its operands leaves that to the next one.
  if (!record.channelWords.empty() && betweenInstructions()) enterWindowRoutine(slotOf(window), kLayoutRoutine);
}

// While the system creates or resumes a text edit the repaints it causes are the text edit's own.
void repaintRequested(WindowRecord& record, ToolkitObject* window, const ToolkitEvent& event) {
  if (textEditBusy()) return;
  if (record.repaintSkip > 0) {
    --record.repaintSkip;
    return;
  }
  if (record.repaintPending) {
    record.repaintPending = 0;
    xp_dwin_invalidate_rect(window, nullptr);
  } else if (record.keepBackingPixmap && record.backingPixmap != nullptr) {
    Rect saved;
    xp_dwin_get_clip(window, &saved);
    postDrawRefresh(record, true);
    xp_dwin_set_clip(window, &saved);
  }
  if (eventMode()) appendEvent(window, event);
}

void windowDestroyed(WindowRecord& record, int32_t index) {
  // In event mode the program decides what the loss of its default window means. Otherwise the
  // program ends with it, and ends before anything of the window is released, so that the end's
  // snapshot still shows what the window showed.
  if (index == kDefaultWindow && exitOnDefaultWindowDestroy() && !eventMode()) ToolkitExit();
  windowReleased(index);
  forgetCaretOf(record.toolkitWindow);
  if (record.font && record.font->font) xp_font_destroy(record.font->font);
  if (record.backingPixmap) xp_pmap_destroy(record.backingPixmap);
  record = WindowRecord{};
}

void focusChanged(WindowRecord& record, ToolkitObject* window, const ToolkitEvent& event) {
  if (!event.active && slotOf(window) != kDefaultWindow) record.repaintPending = 1;
  if (eventMode()) appendEvent(window, event);
}

// Until the program collects events, closing a window destroys it; afterwards the program is
// told and the window only hides, unless it must stay on the screen.
void closeRequested(WindowRecord& record, ToolkitObject* window, const ToolkitEvent& event) {
  if (!eventMode()) {
    xp_vobj_destroy(window);
    return;
  }
  if ((record.flags & kWindowCloseKeepsShown) != 0) return;
  xp_vobj_set_visible(window, false);
  record.shown = ShownState::kHidden;
  if (slotOf(window) == kDefaultWindow) setDefaultWindowHiddenPending(true);
  appendEvent(window, event);
}

void storeMousePosition(WindowRecord& record, const ToolkitEvent& event) {
  record.mouseVertical = event.vertical;
  record.mouseHorizontal = event.horizontal;
}

// Mouse states of the left button: pressed, pressed with shift, released.
constexpr int32_t kLeftPressed = 2;
constexpr int32_t kLeftReleased = 3;
constexpr int32_t kLeftPressedWithShift = 4;

// The window system keeps the pointer with the pressed window until the release by itself. A
// click inside the focused text edit is the text edit's alone.
void mousePressed(WindowRecord& record, ToolkitObject* window, const ToolkitEvent& event) {
  if (textEditClick(window, event)) return;
  storeMousePosition(record, event);
  if (event.button == MouseButton::left) record.mouseState = event.shift ? kLeftPressedWithShift : kLeftPressed;
  if (eventMode()) appendEvent(window, event);
}

void mouseReleased(WindowRecord& record, ToolkitObject* window, const ToolkitEvent& event) {
  storeMousePosition(record, event);
  if (event.button == MouseButton::left) record.mouseState = kLeftReleased;
  if (textEditRelease(window, event)) return;
  if (eventMode()) appendEvent(window, event);
}

void mouseMoved(WindowRecord& record, ToolkitObject* window, const ToolkitEvent& event) {
  if (event.vertical == record.mouseVertical && event.horizontal == record.mouseHorizontal) return;
  storeMousePosition(record, event);
  if (eventMode() && (record.flags & kWindowReportsMouseMoves) != 0) appendEvent(window, event);
}

constexpr int32_t kInsertKey = 312;

// Keys are queued in either mode, so that keyboard input finds them; none while the window shows
// the wait pointer. A key that reaches the window while an edit field is being edited ends the
// edit instead, and one for the active text edit goes there; Insert is always a key of its own.
void characterTyped(const WindowRecord& record, ToolkitObject* window, const ToolkitEvent& event) {
  if (record.mouseCursor == kWaitCursorShape) return;
  if (event.key != kInsertKey && endEditWithKey(window, event)) return;
  if (event.key != kInsertKey && textEditCharacter(window, event)) return;
  appendEvent(window, event);
}

// The window system runs its own loop while a scroll bar is dragged; a slice of the program runs
// here so that it can follow the bar, without polling from inside this handler.
void scrollTrackingBurst() { runEventSlice(); }

void windowScrolled(WindowRecord& record, ToolkitObject* window, const ToolkitEvent& event) {
  constexpr int32_t kFirstThumbAction = static_cast<int32_t>(ScrollAction::thumbReleased);
  bool horizontal = event.type == ToolkitEventKind::horizontalScroll;
  if (event.action < 1 || event.action > static_cast<int32_t>(ScrollAction::thumbDragged)) return;
  // The toolkit reports the bar's position with every action.
  record.scrollWords[horizontal ? kHorizontalBarWord : kVerticalBarWord] = event.position;
  if (!eventMode()) return;
  int32_t type =
      event.action < kFirstThumbAction ? synthetic::kScrollUp + 2 * (event.action - 1) : synthetic::kVerticalThumb;
  ToolkitEvent queued = event;
  queued.type = syntheticType(type + (horizontal ? 1 : 0));
  appendEventNode(window, queued, horizontal ? kHorizontalBarDetail : kVerticalBarDetail, 0);
  scrollTrackingBurst();
}

}  // namespace

int32_t outputWindowEvent(ToolkitObject* object, const ToolkitEvent& event) {
  WindowRecord* record = recordOf(object);
  if (record == nullptr) return 0;
  switch (event.type) {
    case ToolkitEventKind::create: windowCreated(*record, object); break;
    case ToolkitEventKind::size: windowResized(*record, object, event); break;
    case ToolkitEventKind::update: repaintRequested(*record, object, event); break;
    case ToolkitEventKind::focus: focusChanged(*record, object, event); break;
    case ToolkitEventKind::close: closeRequested(*record, object, event); break;
    case ToolkitEventKind::destroy: windowDestroyed(*record, slotOf(object)); break;
    case ToolkitEventKind::mouseDown:
    case ToolkitEventKind::doubleClick: mousePressed(*record, object, event); break;
    case ToolkitEventKind::mouseUp: mouseReleased(*record, object, event); break;
    case ToolkitEventKind::mouseMove: mouseMoved(*record, object, event); break;
    case ToolkitEventKind::character: characterTyped(*record, object, event); break;
    case ToolkitEventKind::verticalScroll:
    case ToolkitEventKind::horizontalScroll: windowScrolled(*record, object, event); break;
    case ToolkitEventKind::menuCommand: appendEvent(object, event); break;
    case ToolkitEventKind::control: controlEvent(object, event); break;
    case ToolkitEventKind::timer: timerFired(event.timerId); break;
    case ToolkitEventKind::quit: answerQuitRequest(object, event); break;
    default: break;
  }
  return 0;
}

}  // namespace korvel

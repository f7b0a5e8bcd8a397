// A text edit's window: a child of its host window's client area with a surface of its own. Its
// mouse, key and focus events go to the host window's handler first, as the host's own events
// (mouse positions in the host's pixels); then the editor acts on the mouse and focus itself.
// Keys are the host handler's to pass on with xp_tx_process_event.
#include <QEvent>
#include <QWidget>

#include "toolkit/keys.h"
#include "toolkit/textedit.h"
#include "toolkit/textedit_editing.h"
#include "toolkit/textedit_layout.h"
#include "toolkit/textedit_paint.h"
#include "toolkit/textedit_scroll.h"
#include "toolkit/textedit_selection.h"
#include "toolkit/textedit_state.h"
#include "toolkit/window_operations.h"
#include "toolkit/window_widget.h"

namespace korvel {

namespace {

constexpr int32_t kIBeamCursor = 32513;

// The watched object must be a widget, as the first cast is unchecked; a parent that is no
// WindowWidget gives nullptr.
ToolkitObject* editorOfClient(QObject* client) {
  auto* widget = client ? dynamic_cast<WindowWidget*>(static_cast<QWidget*>(client)->parentWidget()) : nullptr;
  return widget ? widget->owner() : nullptr;
}

// The client area reports no focus changes of its own; the editor needs them for its caret. The
// editor is found through its widget, which forgets it once the record is freed.
class FocusWatcher : public QObject {
 public:
  using QObject::QObject;

 protected:
  // Only watches: it returns false on every path, so Qt still handles the focus change itself. A
  // client whose editor is gone yields no state, and the event is dropped here.
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type != QEvent::FocusIn && type != QEvent::FocusOut) return false;
    ToolkitObject* editor = editorOfClient(watched);
    if (textEditStateOf(editor) == nullptr) return false;
    ToolkitEvent focus;
    focus.type = ToolkitEventKind::focus;
    focus.active = type == QEvent::FocusIn ? 1 : 0;
    deliverEvent(editor, focus);
    return false;
  }
};

// Differs from isWindowKind: dialogs may hold a text edit, the task window may not.
bool isHostKind(ObjectKind type) {
  return type == ObjectKind::documentWindow || type == ObjectKind::plainWindow ||
         type == ObjectKind::dialogFrameWindow || type == ObjectKind::modalDialog || type == ObjectKind::modelessDialog;
}

// Right and bottom are exclusive, unlike QRect::right(): a widget at left 10 and 100 wide gives
// right 110, where Qt would say 109.
Rect rectOfWidget(const QWidget* widget) {
  const QRect g = widget->geometry();
  return Rect{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

void giveFocus(ToolkitObject* editor) { editor->window->setFocus(Qt::OtherFocusReason); }

// The host's handler sees the editor's events as its own.
void forwardToHost(ToolkitObject* editor, ToolkitEvent event) {
  ToolkitObject* host = editor->parent;
  if (!isLiveObject(host)) return;
  const bool mouse = event.type == ToolkitEventKind::mouseDown || event.type == ToolkitEventKind::mouseUp ||
                     event.type == ToolkitEventKind::mouseMove || event.type == ToolkitEventKind::doubleClick;
  // The editor's widget is a child of the host's client area, so its geometry is the offset
  // between the two: a click 5 across and 3 down in an editor at left 20, top 10 reaches the host
  // as 25 and 13. The event is a copy, so the editor goes on with its own coordinates.
  if (mouse) {
    const Rect at = rectOfWidget(editor->window);
    event.vertical = static_cast<int16_t>(event.vertical + at.top);
    event.horizontal = static_cast<int16_t>(event.horizontal + at.left);
  }
  deliverEvent(host, event);
}

// The editor window's own codes for Control with Home and End.
ToolkitEvent withEditorKeys(ToolkitEvent event) {
  if (event.control != 0 && event.key == kKeyHome) event.key = kKeyTextStart;
  if (event.control != 0 && event.key == kKeyEnd) event.key = kKeyTextEnd;
  return event;
}

// Reached from the size event and directly from xp_tx_move, so one move may run it twice; the
// second run finds the surface and width already right and only calls showChanges.
void resized(ToolkitObject* editor, TextEditState& state, int32_t width, int32_t height) {
  Drawable* drawable = drawableOf(editor);
  if (drawable && (drawable->storedSurface().width() != width || drawable->storedSurface().height() != height)) {
    drawable->surface().resize(width, height);
  }
  // Taken before state.width is overwritten. Only a new width lays the text out again: going from
  // 300 by 200 to 300 by 400 resizes the surface but keeps the lines.
  const bool widthChanged = width != state.width;
  state.width = width;
  state.height = height;
  if (widthChanged) withinMemory("xp_tx_move", [&] { layOutText(editor, state); });
  showChanges(editor, state);
}

void pressed(ToolkitObject* editor, TextEditState& state, const ToolkitEvent& event) {
  state.active = true;
  state.caretShown = true;
  giveFocus(editor);
  // Paired with the release in released(), or in xp_tx_destroy when the editor goes in mid-drag;
  // `dragging` records that the pointer is still held.
  xp_win_trap_pointer(editor);
  state.dragging = true;
  placeCaret(state, positionAtPoint(editor, state, event.horizontal, event.vertical), event.shift != 0);
  followCaretMinimally(editor, state);
  showChanges(editor, state);
}

void dragged(ToolkitObject* editor, TextEditState& state, const ToolkitEvent& event) {
  const TextPosition to = positionAtPoint(editor, state, event.horizontal, event.vertical);
  // Moves that stay at the same text position end here, without scrolling or drawing.
  if (to == state.caret) return;
  placeCaret(state, to, true);
  followCaretMinimally(editor, state);
  showChanges(editor, state);
}

void released(TextEditState& state) {
  state.dragging = false;
  xp_win_release_pointer();
}

// Does not set `dragging`, so moves with the button still down do not turn the selected word into
// a drag selection.
void doubleClicked(ToolkitObject* editor, TextEditState& state, const ToolkitEvent& event) {
  selectWordAt(state, positionAtPoint(editor, state, event.horizontal, event.vertical));
  followCaretMinimally(editor, state);
  showChanges(editor, state);
}

// The host may destroy or suspend the editor while it handles the event: the editor looks again.
void mouseEvent(ToolkitObject* editor, const ToolkitEvent& event) {
  forwardToHost(editor, event);
  TextEditState* state = textEditStateOf(editor);
  // Suspension stops only the editor's own reaction to the mouse; the host has had the event by
  // now.
  if (state == nullptr || state->suspended) return;
  const bool left = event.button == MouseButton::left;
  switch (event.type) {
    case ToolkitEventKind::mouseDown:
      if (left) pressed(editor, *state, event);
      return;
    case ToolkitEventKind::mouseMove:
      if (state->dragging) dragged(editor, *state, event);
      return;
    case ToolkitEventKind::mouseUp:
      if (left && state->dragging) released(*state);
      return;
    case ToolkitEventKind::doubleClick:
      if (left) doubleClicked(editor, *state, event);
      return;
    default: return;
  }
}

// Unlike mouseEvent, the editor acts before the host hears of the event: the host's handler may
// free the editor, and nothing here touches the state after forwarding.
void focusEvent(ToolkitObject* editor, TextEditState& state, const ToolkitEvent& event) {
  textEditFocusChanged(editor, state, event.active != 0);
  forwardToHost(editor, event);
}

// The handler of the editor's own window.
int32_t textEditWindowEvent(ToolkitObject* editor, const ToolkitEvent& event) {
  TextEditState* state = textEditStateOf(editor);
  // The handler is set before the widget is made and the state only afterwards, so an event that
  // arrives while the editor is still being built ends here.
  if (state == nullptr) return 0;
  switch (event.type) {
    case ToolkitEventKind::update: repaintTextEdit(editor, *state); break;
    case ToolkitEventKind::size: resized(editor, *state, event.width, event.height); break;
    case ToolkitEventKind::mouseDown:
    case ToolkitEventKind::mouseUp:
    case ToolkitEventKind::mouseMove:
    case ToolkitEventKind::doubleClick: mouseEvent(editor, event); break;
    case ToolkitEventKind::character: forwardToHost(editor, withEditorKeys(event)); break;
    case ToolkitEventKind::focus: focusEvent(editor, *state, event); break;
    case ToolkitEventKind::help: forwardToHost(editor, event); break;
    default: break;
  }
  return 0;
}

// The record and its native window; the caller fills in the state.
ToolkitObject* newEditorObject(ToolkitObject* host, const Rect& rect, intptr_t data) {
  ToolkitObject* editor = newToolkitObject(ObjectKind::textEdit);
  editor->parent = host;
  editor->data = data;
  editor->handler = textEditWindowEvent;
  editor->cursor = kIBeamCursor;
  auto* widget = new WindowWidget(*editor, host->window->client(), Qt::Widget);
  editor->window = widget;
  widget->setGeometry(rect.left, rect.top, rect.width(), rect.height());
  widget->client()->setCursor(Qt::IBeamCursor);
  // The watcher's Qt parent is the client widget, which deletes it; nothing else has to.
  widget->client()->installEventFilter(new FocusWatcher(widget->client()));
  auto surface = std::make_unique<WindowSurface>(*editor, rect.width(), rect.height());
  surface->setClient(widget->client());
  editor->drawable = std::move(surface);
  return editor;
}

void startEditor(ToolkitObject* editor, uint32_t flags, const ToolkitFont* font, int32_t limit, const Rect& rect) {
  auto state = std::make_unique<TextEditState>();
  state->flags = flags;
  state->limit = limit;
  // With the size stored from the start, a later size event of the same width does not lay the
  // text out again.
  state->width = rect.width();
  state->height = rect.height();
  state->active = true;
  state->caretShown = true;
  copyTextEditFont(state->font, font);
  editor->textEditState = std::move(state);
  // The local pointer is empty after the move, so the state is reached through the record.
  applyFont(editor, *editor->textEditState);
}

}  // namespace

ToolkitObject* xp_tx_create(ToolkitObject* window, const Rect& rect, uint32_t flags, const ToolkitFont* font,
                            intptr_t data, int32_t limit) {
  constexpr const char* kOperation = "xp_tx_create";
  if (!isLiveObject(window) || !window->window || !isHostKind(window->type)) {
    reportTextEditError(kOperation, ToolkitErrorCode::illegalWindow);
    return nullptr;
  }
  if (rect.width() < 0 || rect.height() < 0) {
    reportTextEditError(kOperation, ToolkitErrorCode::invalidParameter);
    return nullptr;
  }
  ToolkitObject* editor = nullptr;
  const bool made = withinMemory(kOperation, [&] {
    editor = newEditorObject(window, rect, data);
    startEditor(editor, flags, font, limit, rect);
    // Comes last, so the host lists only a completed editor. If this step itself fails,
    // freeToolkitObject simply finds no entry to clear.
    window->children.push_back(editor);
  });
  if (!made) {
    if (editor) freeToolkitObject(editor);
    return nullptr;
  }
  editor->window->show();
  // The focus change reaches the host's handler through FocusWatcher, and that handler may destroy
  // the editor. Hence the state is looked up afresh before painting, and the caller gets nullptr
  // rather than a pointer to a freed record.
  giveFocus(editor);
  if (TextEditState* state = textEditStateOf(editor)) paintTextEdit(editor, *state);
  return isLiveObject(editor) ? editor : nullptr;
}

void xp_tx_destroy(ToolkitObject* editor) {
  TextEditState* state = textEditFor(editor, "xp_tx_destroy");
  if (state == nullptr) return;
  // Must come before the destruction, which takes the state and its `dragging` flag with it.
  if (state->dragging) xp_win_release_pointer();
  xp_vobj_destroy(editor);
}

Rect xp_tx_get_rect(ToolkitObject* editor) {
  if (textEditFor(editor, "xp_tx_get_rect") == nullptr) return Rect{};
  return rectOfWidget(editor->window);
}

void xp_tx_move(ToolkitObject* editor, const Rect& rect) {
  TextEditState* state = textEditFor(editor, "xp_tx_move");
  if (state == nullptr) return;
  if (rect.width() < 0 || rect.height() < 0)
    return reportTextEditError("xp_tx_move", ToolkitErrorCode::invalidParameter);
  // For a visible editor Qt can deliver the resize from inside this call, so the state is fetched
  // again afterwards instead of reusing the pointer from above.
  editor->window->setGeometry(rect.left, rect.top, rect.width(), rect.height());
  // A hidden window hears of its new size only when it is shown; the editor needs it now.
  if (TextEditState* now = textEditStateOf(editor)) resized(editor, *now, rect.width(), rect.height());
}

void xp_tx_set_active(ToolkitObject* editor, bool active) {
  TextEditState* state = textEditFor(editor, "xp_tx_set_active");
  if (state == nullptr) return;
  state->active = active;
  state->caretShown = active;
  // Deactivating leaves the keyboard focus where it is. Giving focus can run the host's handler,
  // so the state is fetched again before the repaint.
  if (active) giveFocus(editor);
  if (TextEditState* now = textEditStateOf(editor)) repaintTextEdit(editor, *now);
}

// Suspensions do not nest: the flag is plain, and one xp_tx_resume undoes however many calls came
// before.
void xp_tx_suspend(ToolkitObject* editor) {
  if (TextEditState* state = textEditFor(editor, "xp_tx_suspend")) state->suspended = true;
}

void xp_tx_resume(ToolkitObject* editor) {
  TextEditState* state = textEditFor(editor, "xp_tx_resume");
  if (state == nullptr) return;
  // Cleared before the focus and drawing calls, so that they meet an editor already running again.
  state->suspended = false;
  state->caretShown = true;
  giveFocus(editor);
  if (TextEditState* now = textEditStateOf(editor)) showChanges(editor, *now);
}

}  // namespace korvel

// Helpers of the event queue tests: an output window in a slot of its own, whose handler is the
// output windows' event handler, with event mode set as the test asks.
#pragma once

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include "graphics/event_queue.h"
#include "graphics/output_window.h"
#include "objects/event_delivery.h"
#include "support/toolkit_testing.h"

namespace korvel::test {

// Sets up one output window in a fixed slot and sends native input to it, so that tests can look
// at what its handler queues. EventWindow creates the window, empties the queue and sets event
// mode; on destruction it turns the mode off and empties the queue again. The slot's record and
// the queue are shared state, so only one EventWindow should exist at a time.
inline constexpr int32_t kEventSlot = 7;

class EventWindow {
 public:
  explicit EventWindow(bool mode = true, uint32_t recordFlags = 0) {
    WindowRecord& record = windowRecord(kEventSlot);
    // Drops whatever an earlier test left in the slot.
    record = WindowRecord{};
    record.slot = SlotState::kInUse;
    record.flags = recordFlags;
    WindowDef def;
    def.type = ObjectKind::documentWindow;
    def.rect = Rect{40, 50, 240, 170};
    def.title = "events";
    def.flags = kAllDecorations;
    object_ = xp_win_create_def(def, taskWindow(), false, outputWindowEvent, kEventSlot);
    record.toolkitWindow = object_;
    // Drain before clearing: handling the pending messages can itself queue events.
    drainMessages();
    // What creation itself reported is not the tests' business.
    clearEventQueue();
    setEventMode(mode);
  }
  ~EventWindow() {
    // Turned off first, so that the teardown below runs outside event mode.
    setEventMode(false);
    // The test may have destroyed the window itself.
    if (isLiveObject(object_)) xp_vobj_destroy(object_);
    drainMessages();
    clearEventQueue();
  }
  EventWindow(const EventWindow&) = delete;
  EventWindow& operator=(const EventWindow&) = delete;

  ToolkitObject* object() { return object_; }
  QWidget* client() { return object_->window->client(); }
  WindowRecord& record() { return windowRecord(kEventSlot); }

 private:
  ToolkitObject* object_;
};

inline void pressKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                     const QString& text = {}) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
  QCoreApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
  QCoreApplication::sendEvent(target, &release);
}

inline void sendMouse(QWidget* target, QEvent::Type type, Qt::MouseButton button, QPointF at,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  // After a release no button counts as held; otherwise the given one does.
  Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
  QMouseEvent event(type, at, target->mapToGlobal(at), button, held, modifiers);
  QCoreApplication::sendEvent(target, &event);
}

// Fields other than the type keep their defaults.
inline ToolkitEvent eventOf(ToolkitEventKind type) {
  ToolkitEvent e;
  e.type = type;
  return e;
}

}  // namespace korvel::test

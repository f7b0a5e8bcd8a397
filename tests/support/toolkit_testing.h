// Helpers of the toolkit tests: a window whose handler records the events it is given.
#pragma once

#include <QCoreApplication>
#include <QWidget>
#include <vector>

#include "toolkit/application.h"
#include "toolkit/window.h"
#include "toolkit/window_operations.h"
#include "toolkit/window_widget.h"

namespace korvel::test {

inline constexpr const char* kScreenshotChildVariable = "KORVEL_TOOLKIT_SCREENSHOT_CHILD";

// Run in the child under Xvfb: 0 when a shown window's pixels on the display match its surface.
int screenshotCheck();

// The events delivered to any window created through RecordingWindow, oldest first.
inline std::vector<ToolkitEvent>& recordedEvents() {
  static std::vector<ToolkitEvent> events;
  return events;
}

inline int32_t recordEvent(ToolkitObject*, const ToolkitEvent& event) {
  recordedEvents().push_back(event);
  return 0;
}

// Every recorded event of that kind.
inline std::vector<ToolkitEvent> eventsOf(ToolkitEventKind kind) {
  std::vector<ToolkitEvent> found;
  for (const ToolkitEvent& e : recordedEvents()) {
    if (e.type == kind) found.push_back(e);
  }
  return found;
}

inline void drainMessages() {
  xp_app_process_pending_events(true);
  QCoreApplication::sendPostedEvents();
  xp_app_process_pending_events(true);
}

// A document window that records its events, destroyed with the fixture.
class RecordingWindow {
 public:
  explicit RecordingWindow(uint32_t flags = kAllDecorations, Rect rect = Rect{40, 50, 240, 170}) {
    recordedEvents().clear();
    WindowDef def;
    def.type = ObjectKind::documentWindow;
    def.rect = rect;
    def.title = "recording";
    def.flags = flags;
    object_ = xp_win_create_def(def, taskWindow(), false, recordEvent, 0);
    drainMessages();
  }
  ~RecordingWindow() {
    if (isLiveObject(object_)) xp_vobj_destroy(object_);
    drainMessages();
  }
  RecordingWindow(const RecordingWindow&) = delete;
  RecordingWindow& operator=(const RecordingWindow&) = delete;

  ToolkitObject* object() { return object_; }
  QWidget* client() { return object_->window->client(); }

 private:
  ToolkitObject* object_;
};

}  // namespace korvel::test

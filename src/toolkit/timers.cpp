/*
 * Runs all toolkit timers on one hidden QObject and turns Qt's ticks into toolkit events. Creation
 * checks the object, starts a Qt timer and files it under an identifier of the toolkit's own; a
 * tick is traced back from Qt's id to that entry and delivered to the object. The entries hold
 * plain pointers, so killTimersOf must run before a record is freed, as freeToolkitObject does.
 */
#include "toolkit/timers.h"

#include <QCoreApplication>
#include <QObject>
#include <QTimerEvent>
#include <map>

#include "toolkit/toolkit_errors.h"

namespace korvel {

namespace {

// Does not own the object. Qt may reuse the native id after a kill, so callers never see it.
struct Timer {
  ToolkitObject* object;
  int nativeId;
};

bool takesTimers(ObjectKind type) {
  return type == ObjectKind::documentWindow || type == ObjectKind::plainWindow ||
         type == ObjectKind::dialogFrameWindow || type == ObjectKind::taskWindow || type == ObjectKind::pixmap ||
         type == ObjectKind::screen || type == ObjectKind::modalDialog || type == ObjectKind::modelessDialog;
}

// One receiver for every toolkit timer: pixmaps and the screen have no widget of their own.
class TimerHost : public QObject {
 public:
  int32_t add(ToolkitObject* object, int milliseconds) {
    // Precise: a coarse timer may fire a twentieth early, and a pause must last its whole time.
    int nativeId = startTimer(milliseconds, Qt::PreciseTimer);
    // Qt returns 0 when it cannot start a timer; the caller gets -1 and no error is reported.
    if (nativeId == 0) return -1;
    int32_t id = nextId_++;
    if (nextId_ <= 0) nextId_ = 1;
    timers_[id] = Timer{object, nativeId};
    return id;
  }

  bool kill(int32_t id) {
    auto found = timers_.find(id);
    if (found == timers_.end()) return false;
    killTimer(found->second.nativeId);
    timers_.erase(found);
    return true;
  }

  void killAllOf(const ToolkitObject* object) {
    for (auto it = timers_.begin(); it != timers_.end();) {
      if (it->second.object != object) {
        ++it;
        continue;
      }
      killTimer(it->second.nativeId);
      // erase returns the next entry, so the iterator advances by hand only past timers of other
      // objects.
      it = timers_.erase(it);
    }
  }

 protected:
  void timerEvent(QTimerEvent* event) override {
    for (const auto& [id, timer] : timers_) {
      if (timer.nativeId != event->timerId()) continue;
      ToolkitEvent e;
      e.type = ToolkitEventKind::timer;
      e.timerId = id;
      deliverEvent(timer.object, e);  // last: the handler may kill the timer
      return;
    }
  }

 private:
  std::map<int32_t, Timer> timers_;
  int32_t nextId_ = 1;
};

TimerHost& host() {
  // Never deleted, so no destructor runs at exit after Qt's application object has gone.
  static TimerHost* timers = new TimerHost;  // lives as long as the application
  return *timers;
}

}  // namespace

int32_t xp_timer_create(ToolkitObject* object, int32_t milliseconds) {
  if (!isLiveObject(object) || !takesTimers(object->type)) {
    reportToolkitError("xp_timer_create", "timer", ToolkitErrorCode::illegalWindow);
    return -1;
  }
  // Zero is allowed: Qt then fires each time its event queue has been worked off.
  if (milliseconds < 0 || !QCoreApplication::instance()) {
    reportToolkitError("xp_timer_create", "timer", ToolkitErrorCode::invalidParameter);
    return -1;
  }
  return host().add(object, milliseconds);
}

void xp_timer_kill(int32_t identifier) {
  if (!host().kill(identifier)) reportToolkitError("xp_timer_kill", "timer", ToolkitErrorCode::invalidParameter);
}

void killTimersOf(const ToolkitObject* object) {
  if (!QCoreApplication::instance()) return;
  host().killAllOf(object);
}

}  // namespace korvel

#include "toolkit/application_quit.h"

#include <QApplication>
#include <QSessionManager>

#include "platform/process_exit.h"
#include "toolkit/application.h"

namespace korvel {

namespace {

bool granted = false;
// A quit the application asked for itself (xp_app_request_quit) that the program has not allowed.
bool requested = false;

void deliverQuit(int32_t query) {
  ToolkitEvent e;
  e.type = ToolkitEventKind::quit;
  e.query = query;
  deliverEvent(taskWindow(), e);
}

// Qt's quit request, which the system's shutdown also arrives as: the task window is told that
// the application ends, and should its handler return, the process ends here.
class QuitFilter : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != qApp || event->type() != QEvent::Quit) return false;
    xp_app_quit();
  }
};

}  // namespace

void watchSystemQuit() {
  qApp->installEventFilter(new QuitFilter(qApp));
  QObject::connect(qApp, &QGuiApplication::commitDataRequest, qApp, [](QSessionManager& session) {
    deliverQuit(1);
    if (!granted) session.cancel();
  });
}

void xp_app_grant_quit() {
  granted = true;
  if (requested) xp_app_quit();
}

void xp_app_request_quit() {
  requested = true;
  deliverQuit(1);
  if (granted) xp_app_quit();
}

void xp_app_quit() {
  deliverQuit(0);
  exitProcess(0);
}

bool quitGranted() { return granted; }

}  // namespace korvel

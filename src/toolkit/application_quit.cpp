#include "toolkit/application_quit.h"

#include <QApplication>
#include <QSessionManager>

#include "platform/process_exit.h"
#include "toolkit/application.h"

namespace korvel {

namespace {

bool granted = false;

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
    deliverQuit(0);
    exitProcess(0);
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

void xp_app_grant_quit() { granted = true; }
bool quitGranted() { return granted; }

}  // namespace korvel

#include "toolkit/application.h"

#include <unistd.h>

#include <QApplication>
#include <QMenuBar>
#include <QScreen>
#include <QStyle>
#include <cstdlib>
#include <memory>

#include "platform/message_box.h"
#include "platform/process_exit.h"
#include "toolkit/application_quit.h"
#include "toolkit/message_box.h"
#include "toolkit/printing.h"
#include "toolkit/window.h"

namespace korvel {

namespace {

// The desktop's surface: drawing on the screen object draws here. Few programs do, so its pixels
// are made when something first draws on it, reads it or asks its size, not at start-up.
class ScreenSurface : public Drawable {
 public:
  ScreenSurface(ToolkitObject& owner, int width, int height) : owner_(owner), width_(width), height_(height) {}
  Surface& surface() override {
    if (!surface_) surface_ = std::make_unique<Surface>(width_, height_);
    return *surface_;
  }
  DrawTools& toolsRecord() override { return owner_.tools; }
  void changed(const Rect&) override {}
  // Nothing shows the desktop's surface, so there is nothing to repaint.
  bool invalidate(const Rect&) override { return true; }

 private:
  ToolkitObject& owner_;
  int width_;
  int height_;
  std::unique_ptr<Surface> surface_;
};

struct Application {
  // Qt keeps a reference to the argument count for the application's lifetime.
  int argc = 1;
  char* argv[2] = {nullptr, nullptr};
  std::unique_ptr<QApplication> qt;
  ToolkitObject* screen = nullptr;
  ToolkitObject* task = nullptr;
  KeyTranslationHook keyHook = nullptr;
  intptr_t attribute13 = 0;
};

Application app;

// Qt's own chatter (missing runtime directories, fonts) would mix with the program's standard
// error, which belongs to the program and its error boxes; only Qt's fatal messages get through.
void quietQtMessages(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type != QtFatalMsg) return;
  std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

// With no display Qt would stop with an error; the run-time works headless instead.
void chooseHeadlessWithoutDisplay() {
  if (std::getenv("QT_QPA_PLATFORM") || std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY")) return;
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

// Qt looks into the session's runtime directory while it chooses its platform, and without
// XDG_RUNTIME_DIR it creates one of its own in the temporary directory and leaves it there. A
// private directory stands in for the start and is removed again, so that the run-time leaves
// nothing behind and its children inherit the environment as it was.
class StandInRuntimeDirectory {
 public:
  StandInRuntimeDirectory() {
    if (std::getenv("XDG_RUNTIME_DIR")) return;
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/korvel-runtime-XXXXXX";
    if (!mkdtemp(pattern.data())) return;
    path_ = pattern;
    setenv("XDG_RUNTIME_DIR", path_.c_str(), 1);
  }
  ~StandInRuntimeDirectory() {
    if (path_.empty()) return;
    unsetenv("XDG_RUNTIME_DIR");
    rmdir(path_.c_str());
  }
  StandInRuntimeDirectory(const StandInRuntimeDirectory&) = delete;
  StandInRuntimeDirectory& operator=(const StandInRuntimeDirectory&) = delete;

 private:
  std::string path_;
};

bool configurationComplete(const AppConfig& c, ToolkitEventHandler handler) {
  return handler && !c.baseName.empty() && !c.applicationName.empty() && !c.title.empty();
}

void createScreenObject() {
  ToolkitObject* screen = newToolkitObject(ObjectKind::screen);
  QSize size = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->size() : QSize(1024, 768);
  screen->pixelWidth = size.width();
  screen->pixelHeight = size.height();
  screen->drawable = std::make_unique<ScreenSurface>(*screen, size.width(), size.height());
  app.screen = screen;
}

int captionHeight() { return QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight); }
int scrollBarExtent() { return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent); }
int frameWidth() { return QApplication::style()->pixelMetric(QStyle::PM_DefaultFrameWidth); }
// An empty bar has no height; one with a column has the height every menu bar shows.
int menuBarHeight() {
  QMenuBar bar;
  bar.addMenu("File");
  return bar.sizeHint().height();
}

int screenDepth() { return QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->depth() : 24; }

// The display's colour class: 0 for 2 bits per pixel, 1 for 4, 3 for 8, 5 for more.
int colourClass() {
  int depth = screenDepth();
  if (depth <= 2) return 0;
  if (depth <= 4) return 1;
  if (depth <= 8) return 3;
  return 5;
}

QSize screenSize() { return QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->size() : QSize(); }

}  // namespace

int xp_app_create(int, char** argv, uint32_t, ToolkitEventHandler taskHandler, const AppConfig& config) {
  if (!configurationComplete(config, taskHandler)) {
    reportToolkitError("xp_app_create", "app", ToolkitErrorCode::invalidParameter);
    return -1;
  }
  chooseHeadlessWithoutDisplay();
  qInstallMessageHandler(quietQtMessages);
  app.argv[0] = argv[0];
  {
    StandInRuntimeDirectory runtimeDirectory;
    app.qt = std::make_unique<QApplication>(app.argc, app.argv);
  }
  QGuiApplication::setApplicationDisplayName(QString::fromStdString(config.applicationName));
  QGuiApplication::setQuitOnLastWindowClosed(false);
  createScreenObject();
  if (!isHeadless()) setMessageBoxPresenter(presentMessageBox);
  watchSystemQuit();
  // What creating windows posted must be delivered before the program's loop starts polling, or
  // the first repaints wait for a drain that the clock gate may postpone.
  QCoreApplication::sendPostedEvents();
  app.task = createTaskWindow(config.title, taskHandler, config.menuBarResource);
  ToolkitEvent created;
  created.type = ToolkitEventKind::create;
  deliverEvent(app.task, created);
  // Only a task handler that returns gets here: the application waits for events until it quits.
  exitProcess(QApplication::exec());
}

void ToolkitExit() { exitProcess(0); }

// Windows first, then the task window and the screen. Before the application exists there is
// nothing to tear down.
void tearDownApplication() {
  if (!app.qt) return;
  setMessageBoxPresenter(nullptr);
  for (ToolkitObject* w : liveWindows()) {
    if (isLiveObject(w)) freeToolkitObject(w);
  }
  if (isLiveObject(app.task)) freeToolkitObject(app.task);
  if (isLiveObject(app.screen)) freeToolkitObject(app.screen);
  app.task = app.screen = nullptr;
}

intptr_t xp_app_query_attribute(int32_t number, ToolkitObject* object) {
  switch (number) {
    case 0: return 0xFFFFFF;  // the window background: white
    case 1: return captionHeight() + 3;
    case 2:
    case 5:
    case 6:
    case 27: return captionHeight();
    case 3: return captionHeight() + 5;
    case 4: return scrollBarExtent();
    case 7: return scrollBarExtent();
    case 8:
    case 11:
    case 9:
    case 12: return frameWidth() + 3;  // the sizing frame
    case 10: return colourClass();
    case 13: return app.attribute13;
    case 14:
    case 15: return frameWidth() + 2;  // the dialog frame
    case 16: return reinterpret_cast<intptr_t>(app.keyHook);
    case 17: return menuBarHeight();
    case 19: return reinterpret_cast<intptr_t>(drawableOf(object));
    case 20: return isLiveObject(object) ? reinterpret_cast<intptr_t>(object->window) : 0;
    case 21:
    case 22: {
      int32_t width = 0, height = 0;
      defaultPrintablePage(&width, &height);
      return number == 21 ? height : width;
    }
    case 23:
    case 30: return 1;
    case 24: return screenSize().height();
    case 25: return screenSize().width();
    default: return 0;
  }
}

void xp_app_set_attribute(int32_t number, intptr_t value) {
  if (number == 13) app.attribute13 = value;
  if (number == 16) app.keyHook = reinterpret_cast<KeyTranslationHook>(value);
}

KeyTranslationHook keyTranslationHook() { return app.keyHook; }

ToolkitObject* screenObject() { return app.screen; }
ToolkitObject* taskWindow() { return app.task; }

bool isHeadless() {
  if (!app.qt) return true;
  QString platform = QGuiApplication::platformName();
  return platform == "offscreen" || platform == "minimal";
}

void xp_mem_free(void* memory) {
  if (!memory) {
    reportToolkitError("xp_mem_free", "mem", ToolkitErrorCode::invalidParameter);
    return;
  }
  std::free(memory);
}

}  // namespace korvel

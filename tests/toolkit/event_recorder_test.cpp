// Recording a person's session as an event script: the window system's own input (made here with
// its input entry points, as a display delivers it) becomes script lines, a click on a control the
// script can name a click on that control, two quick clicks one double click, a press released
// elsewhere a drag; answers go before the action that brought their dialog up; input made in the
// person's place is not recorded.
#include "toolkit/event_recorder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QWindow>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/controls_testing.h"
#include "support/toolkit_testing.h"
#include "toolkit/synthetic_input.h"

Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global,
                                      Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type,
                                      Qt::KeyboardModifiers mods, int timestamp);
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* window, QEvent::Type type, int key, Qt::KeyboardModifiers mods,
                                    const QString& text, bool autorep, ushort count);

// What QtTest does to make an event look as if it came from the window system.
class QSpontaneKeyEvent {
 public:
  static void setSpontaneous(QEvent* event) { event->setSpontaneous(); }
};

namespace korvel {
namespace {

namespace fs = std::filesystem;

ToolkitObject* recordedWindow = nullptr;
ToolkitObject* namedButton = nullptr;

int32_t windowNumber(const ToolkitObject* window) { return window == recordedWindow ? 4 : -1; }
std::optional<std::string> controlName(ToolkitObject* control) {
  return control == namedButton ? std::optional<std::string>("Go on") : std::nullopt;
}

class Person {
 public:
  explicit Person(QWindow* window) : window_(window) {}
  void press(QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    mouse(at, QEvent::MouseButtonPress, button, button);
  }
  void release(QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    mouse(at, QEvent::MouseButtonRelease, Qt::NoButton, button);
  }
  void move(QPoint at) { mouse(at, QEvent::MouseMove, Qt::LeftButton, Qt::NoButton); }
  void click(QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    stamp_ += 1000;
    press(at, button);
    release(at, button);
  }
  void key(int key, Qt::KeyboardModifiers held, const QString& text) {
    qt_handleKeyEvent(window_, QEvent::KeyPress, key, held, text, false, 1);
    qt_handleKeyEvent(window_, QEvent::KeyRelease, key, held, text, false, 1);
  }

 private:
  void mouse(QPoint at, QEvent::Type type, Qt::MouseButtons held, Qt::MouseButton button) {
    qt_handleMouseEvent(window_, QPointF(at), window_->mapToGlobal(QPointF(at)), held, button, type, Qt::NoModifier,
                        ++stamp_);
  }

  QWindow* window_;
  int stamp_ = 100000;
};

std::vector<std::string> recorded(const fs::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(EventRecorder, WritesThePersonsActionsAsScriptLines) {
  test::RecordingWindow window;
  recordedWindow = window.object();
  namedButton = test::createControl(window.object(), ObjectKind::pushButton, 1, "Go", 0, Rect{100, 10, 180, 40});
  ToolkitObject* unnamed =
      test::createControl(window.object(), ObjectKind::pushButton, 2, "?", 0, Rect{100, 50, 180, 80});
  window.object()->window->activateWindow();
  test::drainMessages();
  const fs::path file = fs::temp_directory_path() / ("korvel-recording-" + std::to_string(getpid()) + ".txt");
  std::string why;
  ASSERT_TRUE(startEventRecording(file.string(), RecordingNames{windowNumber, controlName}, why)) << why;
  QWindow* native = window.object()->window->windowHandle();
  Person person(native);
  person.click(QPoint(20, 30));
  recordDialogAnswer(std::string("Yes"));  // the click brought the dialog up
  person.click(QPoint(140, 25));           // on the named button
  person.click(QPoint(5, 5));
  person.press(QPoint(5, 5));  // at once: the second click of a double click
  person.release(QPoint(5, 5));
  person.click(QPoint(7, 8), Qt::RightButton);
  person.click(QPoint(140, 65));  // on the button without a name: its point
  person.press(QPoint(10, 10));
  person.move(QPoint(30, 25));
  person.release(QPoint(50, 40));
  person.key(Qt::Key_F2, Qt::ShiftModifier, "");
  person.key(Qt::Key_A, Qt::NoModifier, "a");
  person.key(Qt::Key_Shift, Qt::ShiftModifier, "");
  recordFileChoice("/tmp/a \"b\".txt");  // the key a brought the file dialog up
  QMenuBar bar;
  QMenu* menu = bar.addMenu("&File");
  QAction* open = menu->addAction("&Open");
  recordMenuPick(window.object(), open);
  QCloseEvent close;
  QSpontaneKeyEvent::setSpontaneous(&close);
  QCoreApplication::instance()->notify(native, &close);  // sendEvent would make it the program's own
  // Input made in the person's place is not the person's.
  clickAt(window.object(), 60, 60, MouseButton::left, false);
  stopEventRecording();
  EXPECT_EQ(recorded(file), (std::vector<std::string>{
                                "# Recorded by the Korvel run-time; replay it with KORVEL_EVENTS=FILE.",
                                "answer dialog \"Yes\"",
                                "click 20 30 window 4",
                                "click control \"Go on\"",
                                "click 5 5 window 4 double",
                                "click 7 8 right window 4",
                                "click 140 65 window 4",
                                "drag 10 10 50 40 window 4",
                                "key shift+F2",
                                "choose file \"/tmp/a \\\"b\\\".txt\"",
                                "key \"a\"",
                                "pick menu \"File/Open\" window 4",
                                "close window 4",
                            }));
  fs::remove(file);
  xp_vobj_destroy(unnamed);
  namedButton = nullptr;
  recordedWindow = nullptr;
}

}  // namespace
}  // namespace korvel

/*
 * Turns input from the window system into lines of an event script and rewrites the script file
 * after each line. An application-wide event filter sees keys, mouse buttons and closed windows; a
 * press is held until its release, which decides between click, drag and double click. Menu picks
 * and dialog answers come in through the record functions instead, and do nothing until
 * startEventRecording() has succeeded. Answers are inserted before the last action, so the
 * remembered line indexes move with them.
 */
#include "toolkit/event_recorder.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QWindow>
#include <cstdio>
#include <fstream>
#include <memory>
#include <vector>

#include "toolkit/control_host.h"
#include "toolkit/key_names.h"
#include "toolkit/synthetic_input.h"
#include "toolkit/window_widget.h"

namespace korvel {

namespace {

// A press is a click where it is released within this many pixels of it, else a drag.
constexpr int kClickSlack = 3;

constexpr char kHeading[] = "# Recorded by the Korvel run-time; replay it with KORVEL_EVENTS=FILE.";

// Where a press went: a control, or a point of a window's client area.
struct Press {
  Qt::MouseButton button = Qt::NoButton;
  ToolkitObject* control = nullptr;
  ToolkitObject* window = nullptr;
  QPoint at;  // in the window's client area
  bool twice = false;
};

// The last click written, which a double click turns into one line at its point.
struct WrittenClick {
  // An index into the recorder's lines, which add() moves on when it inserts a line at or before
  // it.
  size_t line = 0;
  int32_t window = -1;
  QPoint at;
  Qt::MouseButton button = Qt::NoButton;
};

class Recorder : public QObject {
 public:
  Recorder(std::string file, const RecordingNames& names) : file_(std::move(file)), names_(names) {}

  bool write(std::string& why) {
    std::ofstream out(file_, std::ios::trunc);
    out << kHeading << "\n";
    for (const std::string& line : lines_) out << line << "\n";
    // Flushed before the stream is tested, so that a failure to write out buffered text is seen
    // here and not lost when the stream closes.
    out.flush();
    if (out) return true;
    why = "cannot write " + file_;
    return false;
  }

  // A line after the person's last action, or, for an answer, before it.
  void add(std::string line, bool beforeLastAction = false) {
    if (beforeLastAction && lastAction_) {
      // With two lines and the last action at index 1, an answer goes in at 1 and the action moves
      // to 2. A second answer then goes in at 2, so answers keep their order ahead of the action.
      const size_t at = *lastAction_;
      lines_.insert(lines_.begin() + static_cast<ptrdiff_t>(at), std::move(line));
      lastAction_ = at + 1;
      if (lastClick_ && lastClick_->line >= at) ++lastClick_->line;
    } else {
      lines_.push_back(std::move(line));
      lastAction_ = lines_.size() - 1;
    }
    flush();
  }

  void replace(size_t index, std::string line) {
    lines_[index] = std::move(line);
    flush();
  }

  void flush() {
    std::string why;
    // Later lines still try the file again, but only the first failure is printed.
    if (write(why) || complained_) return;
    complained_ = true;
    std::fprintf(stderr, "KORVEL_RECORD: %s; the recording stops growing here\n", why.c_str());
  }

  // The object is checked for being alive before the callback sees it, as it may have been
  // destroyed since the press. Without a callback the answer is -1 as well.
  int32_t windowNumber(const ToolkitObject* window) const {
    return names_.windowNumber && isLiveObject(window) ? names_.windowNumber(window) : -1;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* window = qobject_cast<QWindow*>(watched);
    // Qt hands native input to the QWindow first and then to widgets; taking it only at the
    // QWindow keeps one key or click from being written several times. False is returned
    // throughout, so the program still gets the event.
    if (!window || !event->spontaneous() || deliveringSyntheticInput()) return false;
    // What is done in a dialog is recorded as the dialog's answer.
    if (QApplication::activeModalWidget()) return false;
    switch (event->type()) {
      case QEvent::KeyPress: keyPressed(window, static_cast<QKeyEvent*>(event)); break;
      case QEvent::MouseButtonPress: pressed(window, static_cast<QMouseEvent*>(event)); break;
      case QEvent::MouseButtonDblClick: doubleClicked(); break;
      case QEvent::MouseButtonRelease: released(window, static_cast<QMouseEvent*>(event)); break;
      case QEvent::Close: closed(window); break;
      default: break;
    }
    return false;
  }

 private:
  // Null for a native window whose widget is not a WindowWidget; keys, presses and closes there
  // are not recorded.
  static WindowWidget* programWindowOf(QWindow* window) {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (top->windowHandle() == window) return dynamic_cast<WindowWidget*>(top);
    }
    return nullptr;
  }

  // A modifier pressed alone writes no line; Shift and Control are passed on with the key pressed
  // while they are held.
  static bool isModifierKey(int key) {
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
           key == Qt::Key_AltGr || key == Qt::Key_CapsLock || key == Qt::Key_NumLock;
  }

  void keyPressed(QWindow* window, QKeyEvent* key) {
    if (!programWindowOf(window) || isModifierKey(key->key())) return;
    std::optional<std::string> name =
        scriptNameOfKey(key->key(), key->modifiers().testFlag(Qt::ShiftModifier),
                        key->modifiers().testFlag(Qt::ControlModifier), key->text().toStdString());
    if (name) add("key " + *name);
  }

  void pressed(QWindow* window, QMouseEvent* mouse) {
    // Dropped first, so that a press that is not recorded cannot leave an older one to be paired
    // with the next release.
    press_.reset();
    WindowWidget* top = programWindowOf(window);
    if (!top) return;
    QWidget* hit = top->childAt(mouse->position().toPoint());
    if (!hit) return;
    Press p;
    p.button = mouse->button();
    p.control = controlOwning(hit);
    // A text edit is a window of its own inside its host's client area.
    for (QWidget* w = hit; w && !p.window; w = w->parentWidget()) {
      auto* client = dynamic_cast<ClientArea*>(w);
      auto* owner = client ? dynamic_cast<WindowWidget*>(client->parentWidget()) : nullptr;
      // Climbing goes on past a client area whose window has no number, so a click in a text edit
      // can be given to the numbered window around it.
      if (owner && windowNumber(owner->owner()) >= 0) {
        p.window = owner->owner();
        p.at = client->mapFrom(top, mouse->position().toPoint());
      }
    }
    if (p.window) press_ = p;
  }

  void doubleClicked() {
    // Marks the press already held, so the second press has to arrive before the double click
    // event.
    if (press_) press_->twice = true;
  }

  void released(QWindow* window, QMouseEvent* mouse) {
    // A release of another button, or a window destroyed in between, discards the press.
    if (!press_ || press_->button != mouse->button() || !isLiveObject(press_->window)) return press_.reset();
    const Press p = *press_;
    press_.reset();
    QPoint at = p.at;
    if (WindowWidget* top = programWindowOf(window))
      at = p.window->window->client()->mapFrom(top, mouse->position().toPoint());
    const int32_t number = windowNumber(p.window);
    // The first click's line is rewritten at its own point, even if it named a control: it
    // becomes, say, "click 40 12 window 2 double". If window or button differ, the second click
    // gets its own line.
    if (p.twice && lastClick_ && lastClick_->window == number && lastClick_->button == p.button) {
      replace(lastClick_->line, pointClick(number, lastClick_->at, p.button) + " double");
      lastClick_.reset();
      return;
    }
    // The distance is the sum of both axes: 3 across and 0 down is still a click, 2 and 2 is a
    // drag. Other buttons, and presses on a control, are written as clicks at the press point
    // however far they moved.
    if ((at - p.at).manhattanLength() > kClickSlack && p.button == Qt::LeftButton && !p.control) {
      add("drag " + std::to_string(p.at.x()) + " " + std::to_string(p.at.y()) + " " + std::to_string(at.x()) + " " +
          std::to_string(at.y()) + " window " + std::to_string(number));
      return;
    }
    std::optional<std::string> name =
        p.control && p.button == Qt::LeftButton && names_.controlName ? names_.controlName(p.control) : std::nullopt;
    // A second click soon after turns the line into a double click at the point.
    add(name ? "click control " + quotedScriptText(*name) : pointClick(number, p.at, p.button));
    // Read after add(), which has appended the click as the last line.
    lastClick_ = WrittenClick{lines_.size() - 1, number, p.at, p.button};
  }

  static std::string pointClick(int32_t window, QPoint at, Qt::MouseButton button) {
    std::string line = "click " + std::to_string(at.x()) + " " + std::to_string(at.y());
    if (button == Qt::RightButton) line += " right";
    return line + " window " + std::to_string(window);
  }

  void closed(QWindow* window) {
    WindowWidget* top = programWindowOf(window);
    const int32_t number = top ? windowNumber(top->owner()) : -1;
    // Written when the close is asked for, before the program has handled it.
    if (number >= 0) add("close window " + std::to_string(number));
  }

  std::string file_;
  RecordingNames names_;
  std::vector<std::string> lines_;
  std::optional<size_t> lastAction_;
  std::optional<Press> press_;
  std::optional<WrittenClick> lastClick_;
  bool complained_ = false;
};

// Null while nothing is recorded, which the record functions test first.
Recorder* recorder = nullptr;

std::string menuPath(const QAction* item) {
  auto shown = [](const QString& title) {
    QString text;
    for (qsizetype i = 0; i < title.size(); ++i) {
      // An ampersand marks the shortcut letter and is skipped, while the character after it is
      // kept: "&File" gives "File" and "R&&D" gives "R&D".
      if (title.at(i) == u'&' && i + 1 < title.size()) ++i;
      text += title.at(i);
    }
    return text;
  };
  QString path = shown(item->text());
  // Climbs through the parent menus, putting each title in front, until the parent is no QMenu:
  // "Save" inside "Export" inside "File" gives "File/Export/Save".
  for (auto* menu = dynamic_cast<const QMenu*>(item->parent()); menu;
       menu = dynamic_cast<const QMenu*>(menu->parent())) {
    path = shown(menu->title()) + "/" + path;
  }
  return path.toStdString();
}

}  // namespace

bool startEventRecording(const std::string& file, const RecordingNames& names, std::string& why) {
  auto started = std::make_unique<Recorder>(file, names);
  // Writing the heading alone tests the file before anything is installed; on failure the new
  // recorder is freed and no filter is left behind.
  if (!started->write(why)) return false;
  recorder = started.release();
  recorder->setParent(qApp);
  qApp->installEventFilter(recorder);
  return true;
}

void stopEventRecording() {
  // Destroying the object also takes it off the application's event filters. Nothing needs saving
  // here, since each line was written as it was added.
  delete recorder;
  recorder = nullptr;
}

void recordDialogAnswer(const std::optional<std::string>& pressedTitle) {
  if (!recorder || deliveringSyntheticInput()) return;
  // A dialog closed without a button is written with a bare 0 in place of a title.
  recorder->add("answer dialog " + (pressedTitle ? quotedScriptText(*pressedTitle) : std::string("0")), true);
}

void recordFileChoice(const std::string& path) {
  if (!recorder || deliveringSyntheticInput()) return;
  recorder->add("choose file " + quotedScriptText(path), true);
}

void recordMenuPick(ToolkitObject* window, const QAction* item) {
  if (!recorder || deliveringSyntheticInput() || !item) return;
  const int32_t number = recorder->windowNumber(window);
  // Picks in a window without a number are left out, as a script could not name the window.
  if (number < 0) return;
  recorder->add("pick menu " + quotedScriptText(menuPath(item)) + " window " + std::to_string(number));
}

}  // namespace korvel

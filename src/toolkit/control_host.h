// The native side of a control: the Qt widget in its window's client area and the bridge that
// turns the widget's signals and key presses into toolkit events. Included only by toolkit
// implementation files (and the toolkit's tests, which drive the widgets).
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <optional>
#include <string>

#include "toolkit/events.h"
#include "toolkit/toolkit_object.h"

namespace korvel {

// Receives the widget's notifications. It lives as the widget's child, so Qt deletes it with the
// widget; the record detaches it first when the record goes, so that an event still on its way
// finds no owner instead of a freed one.
class ControlBridge : public QObject {
 public:
  ControlBridge(ToolkitObject& owner, QWidget* widget);
  ToolkitObject* owner() const { return owner_; }
  void detach() { owner_ = nullptr; }

  // Event 15 to the parent's handler, with the detail flag and, for scroll bars, action and position.
  void command(int32_t detail, int32_t action = 0, int32_t position = 0);
  // Event 15 for a change of focus: the detail is 1 when gained, 0 when lost. A list's focus
  // gain would otherwise look like its double click.
  void focusCommand(bool gained);
  // Event 10 to the parent's handler, as the sub-classed controls pass keys on.
  void passKey(int32_t key, int32_t shift, int32_t control);

  // While the toolkit itself changes a selection the widget's change signals are not the user's.
  bool programmatic() const { return programmatic_ > 0; }
  void beginProgrammatic() { ++programmatic_; }
  void endProgrammatic() { --programmatic_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool filterKey(QKeyEvent* event);
  void deliverCommand(int32_t detail, int32_t action, int32_t position, bool focus);

  ToolkitObject* owner_;
  int programmatic_ = 0;
};

struct ControlHost {
  QPointer<QWidget> widget;
  QPointer<ControlBridge> bridge;

  ControlHost() = default;
  ControlHost(const ControlHost&) = delete;
  ControlHost& operator=(const ControlHost&) = delete;
  // The widget may be on the stack (a handler destroying the button it was told about), so it is
  // hidden now and deleted once control returns to the event loop.
  ~ControlHost();
};

// A selection change made by the toolkit, not by the user; signals inside it produce no event.
class ProgrammaticChange {
 public:
  explicit ProgrammaticChange(ControlBridge* bridge) : bridge_(bridge) {
    if (bridge_) bridge_->beginProgrammatic();
  }
  ~ProgrammaticChange() {
    if (bridge_) bridge_->endProgrammatic();
  }
  ProgrammaticChange(const ProgrammaticChange&) = delete;
  ProgrammaticChange& operator=(const ProgrammaticChange&) = delete;

 private:
  QPointer<ControlBridge> bridge_;
};

// The live control's widget; nullptr for anything else, and for a control whose widget went with
// its window.
QWidget* controlWidget(ToolkitObject* object);
ControlBridge* controlBridge(ToolkitObject* object);

// The control object whose widget is `widget` or holds it; nullptr when none is.
ToolkitObject* controlOwning(QWidget* widget);

// The title as the native controls show it: the first "~" becomes the mnemonic mark.
QString controlTitle(const std::string& title);
// The title of a static text, whose label has no mnemonic: the first "~" is left out.
QString staticTextTitle(const std::string& title);

// The text the user sees: edit fields and list edits their current text, nothing for other kinds.
std::optional<std::string> liveControlText(ToolkitObject* object);
// Changes the text a control shows; false for a control without one.
bool setControlText(ToolkitObject* object, const std::string& text);

}  // namespace korvel

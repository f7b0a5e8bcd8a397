#include "toolkit/dialogs.h"

#include <QCoreApplication>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/message_box.h"
#include "toolkit/control_host.h"
#include "toolkit/controls.h"
#include "toolkit/event_recorder.h"
#include "toolkit/font_qt.h"
#include "toolkit/qt_text.h"
#include "toolkit/toolkit_errors.h"
#include "toolkit/user_input.h"
#include "toolkit/window_operations.h"
#include "toolkit/window_widget.h"

namespace korvel {

namespace {

struct ModalRun {
  bool ended = false;
  int32_t result = 0;
  std::optional<std::string> pressed;  // the title of the last button pressed in it
};

// The modal dialogs running now, each with the record its run waits on.
std::unordered_map<const ToolkitObject*, ModalRun*>& modalRuns() {
  static std::unordered_map<const ToolkitObject*, ModalRun*> runs;
  return runs;
}

class ModalRegistration {
 public:
  ModalRegistration(const ToolkitObject* dialog, ModalRun* run) : dialog_(dialog) { modalRuns()[dialog] = run; }
  ~ModalRegistration() { modalRuns().erase(dialog_); }
  ModalRegistration(const ModalRegistration&) = delete;
  ModalRegistration& operator=(const ModalRegistration&) = delete;

 private:
  const ToolkitObject* dialog_;
};

bool isDialogKind(ObjectKind type) { return type == ObjectKind::modalDialog || type == ObjectKind::modelessDialog; }

Qt::WindowFlags dialogFrame(uint32_t flags) {
  Qt::WindowFlags frame = Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
  if (flags & kDialogPlainFrame) return frame | Qt::Window | Qt::WindowSystemMenuHint;
  return frame | Qt::Dialog;
}

// A dialog has no drawing surface: its client area is filled with the dialog colour instead.
ToolkitObject* makeDialog(const WindowDef& def, ToolkitEventHandler handler, intptr_t data) {
  ToolkitObject* dialog = newToolkitObject(def.type);
  dialog->handler = handler;
  dialog->data = data;
  dialog->title = def.title;
  dialog->style = def.flags;
  auto* widget = new WindowWidget(*dialog, nullptr, dialogFrame(def.flags));
  dialog->window = widget;
  widget->setWindowTitle(toQt(def.title));
  widget->client()->setAttribute(Qt::WA_OpaquePaintEvent, false);
  widget->client()->setAutoFillBackground(true);
  if (def.font) widget->setFont(qtFontOf(*def.font));
  if (def.type == ObjectKind::modalDialog) widget->setWindowModality(Qt::ApplicationModal);
  QSize size(std::max(def.rect.width(), 0), std::max(def.rect.height(), 0));
  widget->setGeometry(def.rect.left, def.rect.top, size.width(), size.height());
  widget->setFixedSize(size);
  return dialog;
}

// The items are placed in pixels, as they are defined: there are no dialog units to convert to.
void addItems(ToolkitObject* dialog, const WindowDef* items, intptr_t data) {
  for (const WindowDef* item = items; item->type != ObjectKind::none; ++item) {
    xp_ctl_create_def(*item, dialog, data);
  }
}

ToolkitObject* defaultButton(ToolkitObject* dialog) {
  for (ToolkitObject* child : dialog->children) {
    if (isLiveObject(child) && child->type == ObjectKind::pushButton && (child->style & kDefaultButton)) return child;
  }
  return nullptr;
}

// A title as the person reads it: the mnemonic mark goes.
std::string shownTitle(std::string title) {
  if (size_t mark = title.find('~'); mark != std::string::npos) title.erase(mark, 1);
  return title;
}

// What the dialog shows, in item order: its static texts, and its edit fields' texts in brackets.
std::string dialogText(ToolkitObject* dialog) {
  std::string text;
  for (ToolkitObject* child : dialog->children) {
    if (!isLiveObject(child)) continue;
    std::string part;
    if (child->type == ObjectKind::staticText) part = shownTitle(child->title);
    if (child->type == ObjectKind::editField) part = "[" + xp_vobj_get_title(child, SIZE_MAX) + "]";
    if (part.empty()) continue;
    if (!text.empty()) text += ' ';
    text += part;
  }
  return text;
}

// The button an event script's answer names: its number is the button's identifier, its title
// the title as shown. Nullptr for 0, which closes the dialog; a button the dialog does not have
// fails the run.
ToolkitObject* scriptedButton(ToolkitObject* dialog, const DialogAnswer& answer) {
  if (!answer.title && answer.button == 0) return nullptr;
  for (ToolkitObject* child : dialog->children) {
    if (!isLiveObject(child) || child->type != ObjectKind::pushButton) continue;
    const bool named = answer.title ? toQt(shownTitle(child->title)) == QString::fromStdString(*answer.title)
                                    : child->controlId == answer.button;
    if (named) return child;
  }
  const std::string wanted = answer.title ? "\"" + *answer.title + "\"" : std::to_string(answer.button);
  failScriptedInput(answer.origin, "the dialog \"" + toQt(dialog->title).toStdString() + "\" has no button " + wanted);
}

// Nobody is there to answer the dialog: it is written as one line, then the button an event
// script chose is pressed, else Enter is pressed for the person, which chooses the default
// button; one that has none, a script's answer 0, or a press whose handler does not end the
// dialog, ends it with result 0.
void answerForNobody(ToolkitObject* dialog, ModalRun& run) {
  const std::optional<DialogAnswer> scripted = takeDialogAnswer();
  ToolkitObject* button = scripted ? scriptedButton(dialog, *scripted) : defaultButton(dialog);
  reportHeadlessAnswer("dialog", dialog->title, dialogText(dialog), button ? shownTitle(button->title) : "closed");
  if (button) pressDialogButtonForEnter(dialog, button);
  if (isLiveObject(dialog) && !run.ended) xp_dlg_end(dialog, 0);
}

// Waits for events until the dialog has ended; where nobody could end it, it is answered at once.
// A person's answer goes into a recording of the session.
void runModal(ToolkitObject* dialog, ModalRun& run) {
  if (isLiveObject(dialog) && !run.ended && dialogsAnsweredForPerson()) {
    answerForNobody(dialog, run);
    return;
  }
  while (isLiveObject(dialog) && !run.ended) {
    // What the windows were drawn with before, or by handlers meanwhile, shows while the person answers.
    presentWindowChanges();
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  recordDialogAnswer(run.pressed);
}

}  // namespace

DialogOutcome xp_dlg_create_def(const WindowDef* definition, ToolkitEventHandler handler, intptr_t data) {
  if (!definition) {
    reportToolkitError("xp_dlg_create_def", "dlg", ToolkitErrorCode::nullPointer);
    return {};
  }
  if (!isDialogKind(definition->type)) {
    reportToolkitError("xp_dlg_create_def", "dlg", ToolkitErrorCode::invalidParameter);
    return {};
  }
  ToolkitObject* dialog = makeDialog(*definition, handler, data);
  addItems(dialog, definition + 1, data);
  ModalRun run;
  std::optional<ModalRegistration> registration;
  if (definition->type == ObjectKind::modalDialog) registration.emplace(dialog, &run);
  ToolkitEvent created;
  created.type = ToolkitEventKind::create;
  deliverEvent(dialog, created);
  // A dialog answered in the person's place is never shown: nobody would see it, and taking the
  // activation from the program's window and giving it back would tell the program of focus
  // changes that no person caused.
  const bool answeredHere = definition->type == ObjectKind::modalDialog && dialogsAnsweredForPerson();
  if (isLiveObject(dialog) && !(definition->flags & kCreatedInvisible) && !answeredHere) dialog->window->show();
  if (definition->type == ObjectKind::modelessDialog) return {isLiveObject(dialog) ? dialog : nullptr, false};
  runModal(dialog, run);
  return {nullptr, run.ended && run.result > 0};
}

void xp_dlg_end(ToolkitObject* dialog, int32_t result) {
  if (!isLiveObject(dialog) || !isDialogKind(dialog->type)) {
    return reportToolkitError("xp_dlg_end", "dlg", ToolkitErrorCode::illegalWindow);
  }
  auto found = modalRuns().find(dialog);
  if (found != modalRuns().end()) {
    found->second->ended = true;
    found->second->result = result;
  }
  destroyWindowObject(dialog);
}

void noteDialogButtonPressed(ToolkitObject* button) {
  if (!isLiveObject(button) || button->type != ObjectKind::pushButton) return;
  auto found = modalRuns().find(button->parent);
  if (found != modalRuns().end()) found->second->pressed = toQt(shownTitle(button->title)).toStdString();
}

bool pressDialogButtonForEnter(ToolkitObject* dialog, ToolkitObject* from) {
  if (!isLiveObject(dialog) || !isDialogKind(dialog->type)) return false;
  ToolkitObject* button = isLiveObject(from) && from->type == ObjectKind::pushButton ? from : defaultButton(dialog);
  ControlBridge* bridge = controlBridge(button);
  if (!bridge) return false;
  bridge->command(0);
  return true;
}

}  // namespace korvel

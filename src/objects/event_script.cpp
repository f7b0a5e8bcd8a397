/*
 * Plays a script as the input of a person using the program. loadEventScript reads and parses the
 * file and builds an EventScript only when no line is in error. Each turn of act takes the next
 * action, and perform makes it into synthetic input, an answer left for a dialog, a pause, a
 * snapshot or a check of a window's text. Windows and controls are looked up when their action
 * runs, so a script may name ones the program creates later. An action that cannot be done ends
 * the process through fail.
 */
#include "objects/event_script.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "graphics/snapshot.h"
#include "graphics/window_table.h"
#include "objects/control_realise.h"
#include "objects/text_edit_realise.h"
#include "platform/code_page.h"
#include "platform/process_exit.h"
#include "toolkit/synthetic_input.h"

namespace korvel {

namespace {

// What a script's text is in the program's code page, as the program's strings hold it.
std::string programText(const std::string& utf8) {
  // When the conversion gives nothing, the bytes are used as they stand, so the lookup or
  // comparison still takes place.
  std::optional<std::u16string> text = utf16OfUtf8(utf8);
  return text ? programCodePage().fromUnicode(*text) : utf8;
}

std::string utf8Text(const std::string& program) { return utf8Of(programCodePage().toUnicode(program)); }

// The label a person reads on the control: its mnemonic mark goes.
std::optional<std::string> labelOf(const ControlRecord& c) {
  std::optional<std::string> label;
  switch (c.controlType) {
    case ControlType::pushButton:
    case ControlType::radioButton:
    case ControlType::checkBox:
    case ControlType::staticText: label = c.text; break;
    case ControlType::groupBox: label = c.title; break;
    // Controls of other types have no label, and an empty optional equals no wanted text, so they
    // are found by name alone.
    default: return std::nullopt;
  }
  if (label) {
    // Only the first mark is removed: "Save ~As" is matched as "Save As".
    if (size_t mark = label->find('~'); mark != std::string::npos) label->erase(mark, 1);
  }
  return label;
}

// Ids are shared with other kinds of objects, so an id in use may still give nullptr here.
ObjectSlot* liveControl(int32_t id) {
  ObjectSlot* slot = liveObject(id);
  return slot && slot->kind == ObjectSlotKind::control && slot->control ? slot : nullptr;
}

// A text edit is reached through its editor, by the id in the record; other controls have their
// toolkit control directly.
ToolkitObject* toolkitObjectOf(const ControlRecord& c) {
  return c.controlType == ControlType::textEdit ? liveEditor(c.textEdit) : toolkitControlOf(c);
}

// Builds the part of expectText's message that shows what was there instead, such as: row 2
// "Total", row 3 "42".
std::string rowsOf(const WindowRecord& record) {
  std::string listing;
  for (const auto& [row, text] : record.textCells.rows()) {
    listing += (listing.empty() ? "" : ", ") + ("row " + std::to_string(row) + " \"" + utf8Text(text) + "\"");
  }
  return listing.empty() ? "nothing" : listing;
}

std::string windowName(int32_t index) {
  return index == kCurrentWindow ? "the current window" : "window " + std::to_string(index);
}

}  // namespace

// Two passes, so that a name wins over a label whatever the ids: if control 5 is labelled "OK" and
// control 9 is named "OK", control 9 is found.
ObjectSlot* controlNamedInScript(const std::string& name) {
  const std::string wanted = programText(name);
  for (int32_t id = kFirstObjectId; id <= idCounters().objects; ++id) {
    ObjectSlot* slot = liveControl(id);
    if (slot && slot->name == wanted) return slot;
  }
  for (int32_t id = kFirstObjectId; id <= idCounters().objects; ++id) {
    ObjectSlot* slot = liveControl(id);
    if (slot && labelOf(*slot->control) == wanted) return slot;
  }
  return nullptr;
}

std::optional<std::string> scriptNameOfControl(ToolkitObject* control) {
  if (control == nullptr) return std::nullopt;
  for (int32_t id = kFirstObjectId; id <= idCounters().objects; ++id) {
    ObjectSlot* slot = liveControl(id);
    if (!slot || toolkitObjectOf(*slot->control) != control) continue;
    for (const std::optional<std::string>& text : {slot->name, labelOf(*slot->control)}) {
      if (!text || text->empty()) continue;
      const std::string name = utf8Text(*text);
      // A text counts only if looking it up leads back to this control. Of two unnamed buttons
      // labelled "OK", the one with the higher id gets no name, as the lookup would stop at the
      // other.
      if (controlNamedInScript(name) == slot) return name;
    }
    // The control has been found but neither text leads to it; no later slot could change that.
    return std::nullopt;
  }
  return std::nullopt;
}

EventScript::EventScript(std::string name, std::vector<ScriptAction> actions, std::string snapshotDir)
    : name_(std::move(name)), actions_(std::move(actions)), snapshotDir_(std::move(snapshotDir)) {}

// One action a turn, and none while an earlier one is still being made (a handler that runs the
// program inside it may wait for input again).
bool EventScript::act() {
  // Returns false without using up an action when one is still being made, the script has ended or
  // a pause is still running.
  if (acting_ || next_ == actions_.size() || Clock::now() < notBefore_) return false;
  // The destructor clears the flag on every way out of the block, an exception included; a flag
  // left set would stop the script for good.
  struct Acting {
    bool& flag;
    explicit Acting(bool& f) : flag(f) { flag = true; }
    ~Acting() { flag = false; }
  } acting(acting_);
  // next_ moves on before the action runs, so a nested wait sees this action as taken and it is
  // not made twice.
  perform(actions_[next_++]);
  return true;
}

// The input functions answer with a reason, empty when the action was done; check turns any other
// reason into a failure.
void EventScript::perform(const ScriptAction& a) {
  switch (a.kind) {
    case ScriptActionKind::key: return pressKeys(a);
    case ScriptActionKind::click: return check(a, clickAt(windowOf(a), a.x, a.y, a.button, a.twice));
    case ScriptActionKind::drag: return check(a, dragBetween(windowOf(a), a.x, a.y, a.x2, a.y2));
    case ScriptActionKind::move: return check(a, moveTo(windowOf(a), a.x, a.y));
    case ScriptActionKind::clickControl: return check(a, clickControl(controlOf(a)));
    case ScriptActionKind::pickMenu: return pickMenu(a);
    case ScriptActionKind::scrollControl: return check(a, dragScrollBar(controlOf(a), a.number));
    case ScriptActionKind::answerDialog:
      // No text and an empty text are different answers, so hasText decides which is passed on.
      return leaveDialogAnswer(
          DialogAnswer{a.number, a.hasText ? std::optional<std::string>(a.text) : std::nullopt, origin(a)});
    case ScriptActionKind::chooseFile: return leaveFileChoice(FileChoice{a.text, origin(a)});
    case ScriptActionKind::closeWindow: return check(a, closeWindow(windowOf(a)));
    case ScriptActionKind::resizeWindow: return check(a, resizeWindow(windowOf(a), a.x, a.y));
    // Nothing sleeps here: act declines until this time has passed, and the program goes on
    // running meanwhile.
    case ScriptActionKind::wait: notBefore_ = Clock::now() + std::chrono::milliseconds(a.number); return;
    case ScriptActionKind::waitIdle: return settleWindowEvents();
    case ScriptActionKind::snapshot: return snapshot(a);
    case ScriptActionKind::expectText: return expectText(a);
  }
}

void EventScript::pressKeys(const ScriptAction& a) {
  // Taken once before the first stroke, so it stays the fallback even if a stroke makes another
  // window current.
  ToolkitObject* fallback = currentWindowRecord().toolkitWindow;
  for (const KeyStroke& stroke : a.keys) check(a, pressKey(fallback, stroke));
}

// Without a window named, the current window's menu, else the first window's that has the item.
void EventScript::pickMenu(const ScriptAction& a) {
  ToolkitObject* window = windowOf(a);
  if (a.window == kCurrentWindow && !hasMenuItem(window, a.path)) {
    for (int32_t i = 0; i < kWindowTableSize; ++i) {
      const WindowRecord& record = windowRecord(i);
      if (record.slot != SlotState::kInUse || !hasMenuItem(record.toolkitWindow, a.path)) continue;
      window = record.toolkitWindow;
      break;
    }
  }
  // If no window has the item, this still asks the current window, and the reason it gives becomes
  // the failure message.
  check(a, pickMenuItem(window, a.path));
}

void EventScript::snapshot(const ScriptAction& a) {
  const std::filesystem::path file(a.text);
  // A relative name such as shots/a.png is placed under the snapshot directory; an absolute one is
  // used unchanged.
  const std::string path = file.is_absolute() ? a.text : (std::filesystem::path(snapshotDir_) / file).string();
  const int32_t index = a.window == kCurrentWindow ? currentWindowIndex() : a.window;
  // Called only for its check: a numbered window that is not open ends the run here with a clear
  // message.
  windowOf(a);
  if (!writeWindowSnapshot(index, path)) fail(a, "cannot write the snapshot " + path);
}

void EventScript::expectText(const ScriptAction& a) {
  const int32_t index = a.window == kCurrentWindow ? currentWindowIndex() : a.window;
  windowOf(a);
  const WindowRecord& record = windowRecord(index);
  // The text cells hold the program's code page, so the script's UTF-8 text is converted before
  // the search.
  if (record.textCells.contains(programText(a.text))) return;
  fail(a, windowName(a.window) + " does not show the text; its text cells hold " + rowsOf(record));
}

ToolkitObject* EventScript::windowOf(const ScriptAction& a) {
  // The current window is returned as recorded; only a window given by number is checked for being
  // open.
  if (a.window == kCurrentWindow) return currentWindowRecord().toolkitWindow;
  const WindowRecord& record = windowRecord(a.window);
  if (record.slot != SlotState::kInUse || record.toolkitWindow == nullptr)
    fail(a, "window " + std::to_string(a.window) + " is not open");
  return record.toolkitWindow;
}

ToolkitObject* EventScript::controlOf(const ScriptAction& a) {
  ObjectSlot* slot = controlNamedInScript(a.text);
  // fail does not return, so the slot is not null below.
  if (!slot) fail(a, "no control is named or labelled \"" + a.text + "\"");
  return toolkitObjectOf(*slot->control);
}

void EventScript::check(const ScriptAction& a, const std::string& why) {
  if (!why.empty()) fail(a, why);
}

void EventScript::fail(const ScriptAction& a, const std::string& why) {
  // Set before the process exits, so that actionsLeft reports 0 and the failure is not followed by
  // a count of actions not done.
  failed_ = true;
  std::fprintf(stderr, "%s: %s: %s\n", origin(a).c_str(), a.written.c_str(), why.c_str());
  std::fflush(stderr);
  exitProcess(kEventScriptFailedExitCode);
}

std::string EventScript::origin(const ScriptAction& a) const { return name_ + ":" + std::to_string(a.line); }

std::unique_ptr<EventScript> loadEventScript(const std::string& file) {
  // Binary mode leaves the line ends to the parser just as the file has them.
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "%s: cannot read the event script\n", file.c_str());
    return nullptr;
  }
  std::ostringstream text;
  text << in.rdbuf();
  ParsedScript parsed = parseEventScript(text.str(), file);
  // All the errors are written before giving up, so one run shows every bad line.
  for (const std::string& error : parsed.errors) std::fprintf(stderr, "%s\n", error.c_str());
  std::fflush(stderr);
  if (!parsed.errors.empty()) return nullptr;
  const char* snapshots = std::getenv(kSnapshotDirVariable);
  std::error_code ignored;
  // An empty variable counts as unset. If the current directory cannot be read, the error code
  // form gives an empty path instead of throwing, and relative snapshot names stay relative.
  std::string dir = snapshots && *snapshots ? snapshots : std::filesystem::current_path(ignored).string();
  return std::make_unique<EventScript>(file, std::move(parsed.actions), std::move(dir));
}

}  // namespace korvel

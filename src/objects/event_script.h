// An event script run in the person's place (KORVEL_EVENTS): its actions are made as a person's
// input (toolkit/synthetic_input.h), one each time the program waits for input and has none, so
// that every run gives the program the same events at the same places. Dialogs take the answers
// the script leaves for them. Once the script has ended, the next wait that only a person could
// end ends the run as the person closing the application does.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "objects/event_script_parse.h"
#include "objects/object_table.h"
#include "toolkit/user_input.h"

namespace korvel {

class EventScript : public UserInputSource {
  using Clock = std::chrono::steady_clock;

 public:
  // `name` names the script in messages; relative snapshot names are taken in `snapshotDir`.
  EventScript(std::string name, std::vector<ScriptAction> actions, std::string snapshotDir);

  // A wait at the end still lets the program run that long before nobody is left.
  bool hasMore() const override { return next_ < actions_.size() || Clock::now() < notBefore_; }
  bool act() override;
  bool replacesPerson() const override { return true; }

  // The actions not done, for the note at the program's end; none after a failure.
  size_t actionsLeft() const { return failed_ ? 0 : actions_.size() - next_; }
  const ScriptAction* nextAction() const { return next_ < actions_.size() ? &actions_[next_] : nullptr; }
  const std::string& name() const { return name_; }

 private:
  void perform(const ScriptAction& action);
  void pressKeys(const ScriptAction& action);
  void pickMenu(const ScriptAction& action);
  void snapshot(const ScriptAction& action);
  void expectText(const ScriptAction& action);
  ToolkitObject* windowOf(const ScriptAction& action);
  ToolkitObject* controlOf(const ScriptAction& action);
  // Done, or the run fails with what kept the action from being done.
  void check(const ScriptAction& action, const std::string& why);
  [[noreturn]] void fail(const ScriptAction& action, const std::string& why);
  std::string origin(const ScriptAction& action) const;

  std::string name_;
  std::vector<ScriptAction> actions_;
  std::string snapshotDir_;
  size_t next_ = 0;
  Clock::time_point notBefore_{};
  bool acting_ = false;
  bool failed_ = false;
};

// The live control whose name is `name` (UTF-8), else the one whose label (the text of a button or
// static text, the title of a group box, as shown) is; the lowest id first. Nullptr when none is.
ObjectSlot* controlNamedInScript(const std::string& name);

// The text by which controlNamedInScript finds the control whose toolkit control is `control`:
// its name, else its label; nothing when neither finds this control.
std::optional<std::string> scriptNameOfControl(ToolkitObject* control);

// Reads and checks the script `file`; every bad line (or why the file cannot be read) is written
// on standard error as `FILE:LINE: what is wrong`, and nothing is returned then.
std::unique_ptr<EventScript> loadEventScript(const std::string& file);

}  // namespace korvel

#include "objects/user_input_settings.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "graphics/window_table.h"
#include "objects/event_script.h"
#include "platform/process_exit.h"
#include "toolkit/event_recorder.h"
#include "toolkit/stdin_keys.h"

namespace korvel {

namespace {

std::unique_ptr<EventScript> script;
std::unique_ptr<StandardInputKeys> keys;

const char* setting(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
}

ToolkitObject* currentToolkitWindow() { return currentWindowRecord().toolkitWindow; }

int32_t windowNumberOf(const ToolkitObject* window) { return windowIndexOf(window); }

// A script the program ended before its end: what was not done is told, so that a run whose
// script did not play out is not taken for one that did.
void noteUnfinishedScript() {
  if (!script || script->actionsLeft() == 0 || !script->nextAction()) return;
  const ScriptAction& next = *script->nextAction();
  std::fprintf(stderr, "%s:%d: %s: not done, the program ended first (%zu actions left)\n", script->name().c_str(),
               next.line, next.written.c_str(), script->actionsLeft());
  std::fflush(stderr);
}

}  // namespace

bool installUserInputStandIns() {
  const char* events = setting(kEventScriptVariable);
  const char* stdinKeys = setting(kKeysVariable);
  if (stdinKeys && std::string(stdinKeys) != "stdin") {
    std::fprintf(stderr, "%s=%s: the one setting is %s=stdin\n", kKeysVariable, stdinKeys, kKeysVariable);
    return false;
  }
  if (events && stdinKeys) {
    std::fprintf(stderr, "%s and %s=stdin cannot be used together: a script types its keys itself\n",
                 kEventScriptVariable, kKeysVariable);
    return false;
  }
  if (events) {
    script = loadEventScript(events);
    if (!script) return false;
    setUserInputSource(script.get());
    addExitCleanup(noteUnfinishedScript);
  } else if (stdinKeys) {
    keys = std::make_unique<StandardInputKeys>(STDIN_FILENO, currentToolkitWindow);
    setUserInputSource(keys.get());
  }
  return true;
}

bool startRecordingFromEnvironment() {
  const char* file = setting(kRecordVariable);
  if (!file) return true;
  RecordingNames names;
  names.windowNumber = windowNumberOf;
  names.controlName = scriptNameOfControl;
  std::string why;
  if (startEventRecording(file, names, why)) return true;
  std::fprintf(stderr, "%s=%s: %s\n", kRecordVariable, file, why.c_str());
  return false;
}

}  // namespace korvel

// The settings that put a stand-in in the person's place or record what the person does:
// KORVEL_EVENTS=FILE (an event script, objects/event_script.h), KORVEL_KEYS=stdin (keys from
// standard input, toolkit/stdin_keys.h) and KORVEL_RECORD=FILE (a recording in the script's
// form, toolkit/event_recorder.h).
#pragma once

namespace korvel {

inline constexpr const char* kEventScriptVariable = "KORVEL_EVENTS";
inline constexpr const char* kKeysVariable = "KORVEL_KEYS";
inline constexpr const char* kRecordVariable = "KORVEL_RECORD";

// Installs the stand-in the settings ask for, before anything of the program runs. False, after
// writing why on standard error, when the start must end: the script cannot be read or has bad
// lines, KORVEL_KEYS holds something other than "stdin", or both are set.
bool installUserInputStandIns();

// Starts the recording that KORVEL_RECORD asks for, once the application exists. False, after
// writing why on standard error, when its file cannot be written.
bool startRecordingFromEnvironment();

}  // namespace korvel

// A recording of what a person does with the program, written as an event script (KORVEL_RECORD),
// so that the session can be replayed without the person (KORVEL_EVENTS): keys, clicks (on a
// control by its name where the click lands on one that a script can name, else at the point of
// the window), drags, menu picks, closed windows, and the answers of dialogs and file dialogs.
// Only what comes from the window system is recorded, not input made in a person's place.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

class QAction;

namespace korvel {

struct ToolkitObject;

// What names the program's windows and controls in the script: the run-time knows them.
struct RecordingNames {
  // The window's number, or -1 for a window that is none of the program's output windows.
  int32_t (*windowNumber)(const ToolkitObject* window) = nullptr;
  // The text (UTF-8) by which `click control` finds the control, or nothing when none finds it.
  std::optional<std::string> (*controlName)(ToolkitObject* control) = nullptr;
};

// Records from now on into `file`, which is written anew with every line. False, with the reason,
// when the file cannot be written.
bool startEventRecording(const std::string& file, const RecordingNames& names, std::string& why);

// Ends the recording; what was recorded stays in its file.
void stopEventRecording();

// A modal dialog that the person ended: by the button with that title (UTF-8), or closed without
// one. The answer is written before the action that made the dialog appear, where a script leaves
// it for the dialog.
void recordDialogAnswer(const std::optional<std::string>& pressedTitle);

// A file dialog that the person ended with one file chosen (a host path), written as the answer
// above is.
void recordFileChoice(const std::string& path);

// The person chose a menu item of the window.
void recordMenuPick(ToolkitObject* window, const QAction* item);

}  // namespace korvel

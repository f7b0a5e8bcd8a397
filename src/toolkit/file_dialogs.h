// The system's file-open and file-save dialogs, run modally, optionally with up to four buttons
// of the caller's own in place of the standard ones.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class QFileDialog;

namespace korvel {

struct FileDialogFilter {
  std::string description;  // "Files"
  std::string pattern;      // "*.bas"
};

struct FileDialogButton {
  std::string label;
  bool cancels = false;  // the button ends the dialog as Cancel, else as OK
};

struct FileDialogSetup {
  bool save = false;
  bool multiple = false;  // several files may be chosen (the open dialog only)
  std::string title;      // empty: "Open" or "Save As"
  std::vector<FileDialogFilter> filters;
  std::string fileName;                   // the name offered at first; a directory part opens the dialog there
  std::vector<FileDialogButton> buttons;  // own buttons, at most 4 used; none: the standard ones
};

struct FileDialogAnswer {
  bool accepted = false;           // the dialog ended with its OK action
  int32_t button = -1;             // the own button that ended it, from 1; -1 when none did
  std::vector<std::string> files;  // accepted: the chosen files as absolute paths
};

// Runs the dialog until the user ends it. Button 1 takes the dialog's OK action whatever its
// flag says; the others end it as OK or Cancel by their flags. The OK action keeps the dialog
// open while the chosen file's directory does not exist, and the save dialog asks before a file
// is overwritten. The dialog starts in the current directory. Where dialogs are answered for the
// person (dialogsAnsweredForPerson) it returns at once, unless a runner has been set: accepted
// with the file an event script chose for it (takeFileChoice; a relative path is taken in the
// current directory; own buttons end with button 1), else not accepted. It is written as one line
// on standard error: `open dialog "TITLE": PATTERNS "NAME" -> cancelled` (save dialog for the save
// dialog, `-> "PATH"` for a file chosen), with the filters' patterns and the name offered.
FileDialogAnswer xp_dm_post_file_sel(const FileDialogSetup& setup);

// What runs a built dialog until it has ended: tests set one to drive the dialog without a
// display. Nullptr restores the dialog's own modal run.
using FileDialogRunner = void (*)(QFileDialog& dialog);
void setFileDialogRunner(FileDialogRunner runner);

}  // namespace korvel

// Running a laid-out message or list dialog modally: the dialog's event handler and the state
// it keeps while the dialog is up.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/toolkit_object.h"
#include "toolkit/window.h"

namespace korvel {

// An edit field's text buffer holds this many bytes (and its terminator).
inline constexpr size_t kDialogEditLimit = 1023;

struct DialogRunState {
  // What the dialog starts with.
  int32_t defaultButton = 0;
  int32_t focusedEdit = 0;  // edit field number from 1; 0 for none
  int32_t timeoutSeconds = 0;
  std::vector<std::string> listItems;
  int32_t initialSelection = -1;    // an item index from 0, single selection
  std::vector<int32_t> selections;  // item numbers from 1, multiple selection
  bool multiple = false;
  // What the dialog ends with.
  int32_t result = 0;                    // the button pressed, 0 for none
  std::vector<std::string> editTexts;    // one buffer per edit field
  int32_t selectedIndex = -1;            // single selection: index from 0, -1 for none
  std::vector<int32_t> selectedNumbers;  // multiple selection: numbers from 1
};

// Runs the dialog of `definition` (its first entry the modal dialog) until it ends, and leaves
// what the user chose in `state`. The edit buffers must already hold the fields' texts. The
// dialog timer slot holds the timeout timer while the dialog runs.
void runDialog(const std::vector<WindowDef>& definition, DialogRunState& state);

// Called when the dialog has been set up on its create event, with the dialog; lets tests act as
// the user would. None by default.
using DialogUser = void (*)(ToolkitObject* dialog);
void setDialogUser(DialogUser user);

}  // namespace korvel

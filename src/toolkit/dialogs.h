// Dialogs built from a list of item definitions: the first WindowDef describes the dialog (type 10
// modal or 11 modeless, its rectangle on the screen, title, flags and font), each further one an
// item (a control type, rectangle in the dialog's client area, title, flags and identifier), and
// an entry of type 0 ends the list. The items are controls of the dialog and report to its handler
// as controls report to their window's.
#pragma once

#include <cstdint>

#include "toolkit/toolkit_object.h"
#include "toolkit/window.h"

namespace korvel {

// The dialog's flags besides kCreatedInvisible: a caption and system menu without the modal frame.
inline constexpr uint32_t kDialogPlainFrame = 0x020;

struct DialogOutcome {
  ToolkitObject* dialog = nullptr;  // a modeless dialog; none for a modal one, which has ended
  bool positive = false;            // a modal dialog ended with a positive result
};

// Creates the dialog and its items, then delivers event 0 to `handler`. A modal dialog runs until
// it is ended or destroyed. Where dialogs are answered for the person (dialogsAnsweredForPerson),
// a modal dialog is not shown, and unless its handler ended it already, it is written as one line on standard error
// (`dialog "TITLE": TEXTS -> BUTTON`: the static texts and, in brackets, the edit fields' texts;
// the title of the button pressed, or "closed" when none is) and the button an event script
// chose for it (takeDialogAnswer) is pressed, else its default button, as Enter would; it then
// returns, ended with result 0 if no press ended it. A definition that is missing is error 0x20000005; one whose first
// entry is not a dialog 0x20000007.
DialogOutcome xp_dlg_create_def(const WindowDef* definition, ToolkitEventHandler handler, intptr_t data);

// Ends the dialog with `result` (positive: accepted): its handler receives event 1, then the
// dialog and its items are destroyed.
void xp_dlg_end(ToolkitObject* dialog, int32_t result);

// A push button of a running modal dialog was pressed: the dialog's answer, should the button end
// it, for a recording of the session.
void noteDialogButtonPressed(ToolkitObject* button);

// Enter in a dialog presses the push button it was typed on, else the dialog's default button.
// False when `dialog` is no dialog or has no such button, and the key goes on as a key.
bool pressDialogButtonForEnter(ToolkitObject* dialog, ToolkitObject* from);

}  // namespace korvel

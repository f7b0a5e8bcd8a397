/*
 * Runs a dialog from its definition and brings the user's choices back in a DialogRunState that
 * the caller owns. runDialog gives the toolkit the address of that state, and dialogEvent recovers
 * it from the dialog's data for each event. The create event sets the focus, fills the list and
 * starts the timeout. A button, a list choice, the timer or a close request then passes through
 * endDialog, and the destroy event takes the texts and the selection a last time and stops the
 * timer.
 */
#include "objects/dialog_run.h"

#include <algorithm>
#include <limits>

#include "objects/dialog_layout.h"
#include "objects/event_delivery.h"
#include "toolkit/controls.h"
#include "toolkit/dialogs.h"
#include "toolkit/list_controls.h"
#include "toolkit/timers.h"
#include "toolkit/window_operations.h"

namespace korvel {

namespace {

DialogUser& dialogUser() {
  static DialogUser user = nullptr;
  return user;
}

// Undoes the cast in runDialog, so it holds only for a dialog created there and while the caller's
// state is alive.
DialogRunState& stateOf(ToolkitObject* dialog) { return *reinterpret_cast<DialogRunState*>(dialog->data); }

int32_t editCount(const DialogRunState& state) { return static_cast<int32_t>(state.editTexts.size()); }

// The edit field asked for comes first; the default button is tried when no field is in range or
// its control is missing. Fields count from 1, so field 2 has the id kFirstEditFieldId + 1.
void focusFirstControl(ToolkitObject* dialog, const DialogRunState& state) {
  if (state.focusedEdit >= 1 && state.focusedEdit <= editCount(state)) {
    ToolkitObject* edit = xp_win_get_ctl(dialog, state.focusedEdit + kFirstEditFieldId - 1);
    if (edit) {
      xp_scr_set_focus_vobj(edit);
      xp_ctl_set_edit_sel(edit, 0, -1);
      return;
    }
  }
  if (state.defaultButton < 1 || state.defaultButton > kMaxDialogButtons) return;
  if (ToolkitObject* button = xp_win_get_ctl(dialog, state.defaultButton)) xp_scr_set_focus_vobj(button);
}

// The sign is tested before the cast, which would turn -1 into a huge size. With three items, 0 to
// 2 pass.
bool inList(int32_t index, size_t count) { return index >= 0 && static_cast<size_t>(index) < count; }

void fillList(ToolkitObject* list, const DialogRunState& state) {
  // Items go in under their own index before anything is selected, so a list position is also a
  // position in listItems.
  for (size_t i = 0; i < state.listItems.size(); ++i) {
    xp_list_add(list, static_cast<int32_t>(i), state.listItems[i].c_str());
  }
  if (!state.multiple) {
    if (inList(state.initialSelection, state.listItems.size())) xp_list_set_sel(list, state.initialSelection, true);
    return;
  }
  // These numbers count from 1 and the list from 0: number 3 selects index 2, and 0 or a number
  // past the end is skipped.
  for (int32_t number : state.selections) {
    if (inList(number - 1, state.listItems.size())) xp_list_set_sel(list, number - 1, true);
  }
}

void startTimeout(ToolkitObject* dialog, const DialogRunState& state) {
  if (state.timeoutSeconds <= 0) return;
  // Multiplied in 64 bits and then capped: 3000000 seconds would overflow 32 bits and become
  // 2147483647 ms here.
  const int64_t ms = std::min<int64_t>(int64_t{state.timeoutSeconds} * 1000, std::numeric_limits<int32_t>::max());
  timerSlot(TimerSlot::dialog) = xp_timer_create(dialog, static_cast<int32_t>(ms));
}

void dialogCreated(ToolkitObject* dialog, DialogRunState& state) {
  focusFirstControl(dialog, state);
  if (ToolkitObject* list = xp_win_get_ctl(dialog, kListBoxId)) fillList(list, state);
  startTimeout(dialog, state);
  // The hook comes last because it may act on the dialog at once, and needs the list filled and
  // the timeout running.
  if (dialogUser()) dialogUser()(dialog);
}

void recordSelection(ToolkitObject* dialog, DialogRunState& state) {
  ToolkitObject* list = xp_win_get_ctl(dialog, kListBoxId);
  if (!list) return;
  if (!state.multiple) {
    state.selectedIndex = xp_list_get_sel_index(list);
    return;
  }
  // The selection is recorded in endDialog and again on destruction; without clearing, the numbers
  // would be there twice.
  state.selectedNumbers.clear();
  const int32_t count = xp_list_count_all(list);
  for (int32_t i = 0; i < count; ++i) {
    if (xp_list_is_sel(list, i)) state.selectedNumbers.push_back(i + 1);
  }
}

// `number` must lie in 1 to editCount, since the buffer is indexed unchecked; both callers see to
// that. A missing control leaves the earlier text.
void copyEditText(ToolkitObject* dialog, DialogRunState& state, int32_t number) {
  ToolkitObject* edit = xp_win_get_ctl(dialog, number + kFirstEditFieldId - 1);
  if (edit) state.editTexts[static_cast<size_t>(number - 1)] = xp_vobj_get_title(edit, kDialogEditLimit);
}

void endDialog(ToolkitObject* dialog, DialogRunState& state, int32_t result) {
  state.result = result;
  recordSelection(dialog, state);
  xp_dlg_end(dialog, result);
}

void controlEvent(ToolkitObject* dialog, DialogRunState& state, const ToolkitEvent& event) {
  const int32_t id = event.controlId;
  // Button ids start at 1 and serve directly as the dialog's result.
  if (id >= 1 && id <= kMaxDialogButtons) return endDialog(dialog, state, id);
  if (id == kListBoxId) {
    if (!event.focusChange && event.detail == 1) endDialog(dialog, state, 0);
    return;
  }
  // The reverse of the id sum in copyEditText: the id kFirstEditFieldId gives field 1.
  const int32_t number = id - kFirstEditFieldId + 1;
  if (number < 1 || number > editCount(state)) return;
  if (event.focusChange) {
    if (event.detail == 1) state.focusedEdit = number;
    return;
  }
  copyEditText(dialog, state, number);
}

// The end of the dialog, however it came: its items still exist, so the buffers and the list's
// selection are taken once more, and the timeout timer goes with the dialog.
void dialogEnding(ToolkitObject* dialog, DialogRunState& state) {
  for (int32_t number = 1; number <= editCount(state); ++number) copyEditText(dialog, state, number);
  recordSelection(dialog, state);
  int32_t& timer = timerSlot(TimerSlot::dialog);
  // The slot holds -1 when no timer is running, so a dialog without a timeout has nothing to kill.
  if (timer == -1) return;
  xp_timer_kill(timer);
  timer = -1;
}

int32_t dialogEvent(ToolkitObject* dialog, const ToolkitEvent& event) {
  DialogRunState& state = stateOf(dialog);
  switch (event.type) {
    case ToolkitEventKind::create: dialogCreated(dialog, state); break;
    // A close request keeps the result already in the state, which is 0 unless the caller set
    // another.
    case ToolkitEventKind::close: endDialog(dialog, state, state.result); break;
    case ToolkitEventKind::control: controlEvent(dialog, state, event); break;
    case ToolkitEventKind::timer:
      if (timerFired(event.timerId)) endDialog(dialog, state, 0);
      break;
    case ToolkitEventKind::destroy: dialogEnding(dialog, state); break;
    default: break;
  }
  return 0;
}

}  // namespace

void runDialog(const std::vector<WindowDef>& definition, DialogRunState& state) {
  xp_dlg_create_def(definition.data(), dialogEvent, reinterpret_cast<intptr_t>(&state));
}

void setDialogUser(DialogUser user) { dialogUser() = user; }

}  // namespace korvel

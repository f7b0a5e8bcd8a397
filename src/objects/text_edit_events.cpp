/*
 * Handles keys, clicks and releases for the text edit that holds the keyboard focus, and queues
 * the events the program sees. The window's entry points first look up that text edit and do
 * nothing without one. A key is queued, run through the trap rule and then handed to the toolkit
 * or swallowed. The record's suspended mark and active bit steer this: keys need an active,
 * unsuspended text edit, a click inside restores both, and a click outside or another control's
 * event clears the active bit.
 */
#include "objects/text_edit_events.h"

#include <algorithm>

#include "graphics/event_queue.h"
#include "objects/event_delivery.h"
#include "objects/text_edit_realise.h"
#include "toolkit/textedit.h"
#include "toolkit/window_operations.h"

namespace korvel {

namespace {

enum TrapAction : int32_t {
  kSuspendAndSwallow = 1,
  kReportOnly = 2,
  kSwallowWithSelection = 3,
  kSwallow = 4,
  kSwallowWithLines = 5,
};

bool selectionEmpty(const StoredSelection& s) { return std::equal(s.begin(), s.begin() + 3, s.begin() + 3); }
// Compares paragraph and line but not character: 1, 0, 2 to 1, 0, 9 stays within one line.
bool selectionSpansLines(const StoredSelection& s) { return s[0] != s[3] || s[1] != s[4]; }

TrapOutcome swallowed(TextEditRecord& r, bool suspend) {
  if (suspend) suspendTextEdit(r);
  return TrapOutcome{true, false};
}

int32_t trapActionOf(const TextEditRecord& r, int32_t key) {
  for (size_t i = 0; i < r.trapCount; ++i) {
    // Removed slots hold kRemovedTrap as their key, so a key of that very value must not match
    // them.
    if (r.trapKeys[i] == key && key != kRemovedTrap) return r.trapActions[i];
  }
  return 0;
}

bool isActive(const ObjectSlot& s) {
  const TextEditRecord& r = s.control->textEdit;
  return r.suspended == 0 && (r.flags & kTextEditActiveFlag) != 0;
}

bool inside(const TextEditRecord& r, const ToolkitEvent& e) {
  return xp_tx_get_rect(r.editor).contains(e.horizontal, e.vertical);
}

void queueFor(ToolkitObject* window, int32_t type, int32_t id) {
  ToolkitEvent event;
  event.type = syntheticType(type);
  event.controlId = id;
  appendEventNode(window, event, 0, idCounters().exitKey);
}

void queueSelectionPair(ToolkitObject* window, int16_t start, int16_t end) {
  ToolkitEvent event;
  event.type = syntheticType(synthetic::kSelection);
  event.vertical = start;
  event.horizontal = end;
  appendEventNode(window, event, 0, 0);
}

// With a selection the key's id is negated and the selection follows in three pairs.
void queueKeyPress(ToolkitObject* window, const ObjectSlot& s, const ToolkitEvent& key) {
  const StoredSelection sel = textEditSelection(s.control->textEdit);
  const bool selected = !std::equal(sel.begin(), sel.begin() + 3, sel.begin() + 3);
  appendTextEditKey(window, key, s.id, selected);
  if (!selected) return;
  // The pairs go out as paragraphs, lines, characters: a selection from 1, 0, 2 to 1, 0, 9 queues
  // (1, 1), (0, 0) and (2, 9).
  for (size_t i = 0; i < 3; ++i) queueSelectionPair(window, sel[i], sel[i + 3]);
}

void markInactive(TextEditRecord& r) {
  r.flags &= ~kTextEditActiveFlag;
  if (ToolkitObject* editor = liveEditor(r)) xp_tx_set_active(editor, false);
}

}  // namespace

ObjectSlot* focusedTextEdit() { return textEditOfEditor(xp_app_get_focus_vobj()); }

TrapOutcome applyTrapRule(TextEditRecord& r, int32_t key) {
  switch (trapActionOf(r, key)) {
    case kSuspendAndSwallow: return swallowed(r, true);
    case kReportOnly: return TrapOutcome{true, true};
    case kSwallow: return swallowed(r, false);
    case kSwallowWithSelection:
      // Without a selection the key is not trapped at all and reaches the toolkit as an ordinary
      // key; the case for lines below works the same way.
      if (selectionEmpty(textEditSelection(r))) return TrapOutcome{};
      return swallowed(r, true);
    case kSwallowWithLines:
      if (!selectionSpansLines(textEditSelection(r))) return TrapOutcome{};
      return swallowed(r, true);
    default: return TrapOutcome{};
  }
}

bool textEditCharacter(ToolkitObject* window, const ToolkitEvent& key) {
  ObjectSlot* s = focusedTextEdit();
  if (s == nullptr || !isActive(*s)) return false;
  TextEditRecord& r = s->control->textEdit;
  const bool keyEvents = (r.flags & kTextEditKeyEventsFlag) != 0;
  ToolkitObject* editor = r.editor;
  if (keyEvents) queueKeyPress(window, *s, key);
  const TrapOutcome outcome = applyTrapRule(r, key.key);
  // Queues a trapped key only if it was not queued above, so that a key is never reported twice.
  if (outcome.trapped && !keyEvents) queueKeyPress(window, *s, key);
  if (outcome.passOn && isLiveObject(editor)) xp_tx_process_event(editor, key);
  return true;
}

bool textEditClick(ToolkitObject* window, const ToolkitEvent& click) {
  ObjectSlot* s = focusedTextEdit();
  if (s == nullptr) return false;
  TextEditRecord& r = s->control->textEdit;
  if (inside(r, click)) {
    // The select event is queued only when the click ends a suspension; other clicks inside just
    // set the active bit.
    if (r.suspended) {
      resumeTextEdit(r);
      queueFor(window, synthetic::kControlSelect, s->id);
    }
    r.flags |= kTextEditActiveFlag;
    return true;
  }
  if (isActive(*s)) {
    markInactive(r);
    queueFor(window, synthetic::kControlDeselected, s->id);
  }
  // The window still has to handle a click outside, even after the text edit was deselected.
  return false;
}

bool textEditRelease(ToolkitObject* window, const ToolkitEvent& release) {
  ObjectSlot* s = focusedTextEdit();
  if (s == nullptr || !inside(s->control->textEdit, release)) return false;
  if (s->control->textEdit.flags & kTextEditMouseEventsFlag) {
    ToolkitEvent event = release;
    event.type = syntheticType(synthetic::kTextEditMouse);
    appendEventNode(window, event, s->id, 0);
  } else if (eventMode()) {
    appendEvent(window, release);
  }
  // A release inside counts as handled even when neither branch queued anything.
  return true;
}

void textEditLosesToControl(ToolkitObject* window, const ToolkitEvent& event) {
  ObjectSlot* s = focusedTextEdit();
  if (s == nullptr) return;
  TextEditRecord& r = s->control->textEdit;
  // A text edit's own scroll bars must not deselect it, and a suspended one is left as it is.
  if (r.suspended || event.controlId == r.horizontalScrollBar || event.controlId == r.verticalScrollBar) return;
  queueFor(window, synthetic::kControlDeselected, s->id);
  markInactive(r);
}

}  // namespace korvel

// The text-cell, caret, mouse and keyboard built-ins of the current window.
#include "graphics/event_queue.h"
#include "graphics/output_window.h"
#include "graphics/text_caret.h"
#include "graphics/text_cells.h"
#include "graphics/text_input.h"
#include "toolkit/user_input.h"
#include "values/string_value.h"
#include "vm/builtin_table.h"
#include "vm/dispatch.h"
#include "vm/operands.h"

namespace korvel {

namespace {

// 43 and 44: row, column, text.
void writeTextBuiltin() {
  const int32_t row = IntegerOperand();
  const int32_t column = IntegerOperand();
  writeTextAtCell(row, column, stringView(slotString(StringOperand())));
}

// 45: r1, c1, r2, c2.
void clearTextBlockBuiltin() {
  const int32_t r1 = IntegerOperand();
  const int32_t c1 = IntegerOperand();
  const int32_t r2 = IntegerOperand();
  const int32_t c2 = IntegerOperand();
  clearTextBlock(r1, c1, r2, c2);
}

// 46: r1, c1, r2, c2, lines up (negative: down).
void scrollTextBlockBuiltin() {
  const int32_t r1 = IntegerOperand();
  const int32_t c1 = IntegerOperand();
  const int32_t r2 = IntegerOperand();
  const int32_t c2 = IntegerOperand();
  const int32_t lines = IntegerOperand();
  scrollTextBlock(r1, c1, r2, c2, lines);
}

// 47: row, column; the caret follows while it is shown.
void setTextCursorBuiltin() {
  WindowRecord& record = currentWindowRecord();
  record.cursorRow = IntegerOperand();
  record.cursorColumn = IntegerOperand();
  if (record.caretVisible == 1) showCaretAtCursor(record);
}

// 48: 1 shows the caret at the cursor cell, anything else destroys it.
void caretBuiltin() {
  WindowRecord& record = currentWindowRecord();
  record.caretVisible = IntegerOperand();
  if (record.caretVisible == 1) {
    showCaretAtCursor(record);
  } else {
    destroyCaret();
  }
}

// 118: two unused operands, then horizontal, vertical, state.
void readMouseBuiltin() {
  showDefaultWindowStep();
  ProcessMessages(true);
  // With no press or release to report the program looks for input: a stand-in may act, and a
  // click it gives is read now.
  if (currentWindowRecord().mouseState <= 1 && userInputWanted()) ProcessMessages(true);
  WindowRecord& record = currentWindowRecord();
  SkipIntegerOperands(2);
  NumericValue* horizontal = NumericOperand();
  NumericValue* vertical = NumericOperand();
  SetInteger(NumericOperand(), record.mouseState);
  record.mouseState = mouseStateAfterRead(record.mouseState);
  SetInteger(horizontal, record.mouseHorizontal);
  SetInteger(vertical, record.mouseVertical);
}

// 120: an unused integer, then the key code.
void getKeyBuiltin() {
  SkipIntegerOperands(1);
  NumericValue* result = NumericOperand();
  SetInteger(result, waitForKey());
}

// 121: an unused integer, then 1 when a key is queued.
void keyWaitingBuiltin() {
  SkipIntegerOperands(1);
  const bool waiting = pendingKeyCount() > 0;
  StoreIntegerResult(waiting ? 1 : 0);
  // A program that asks finds no key: a stand-in may act, and a key it gives is the next look's.
  if (!waiting) userInputWanted();
}

void startInputTimeoutBuiltin() { startInputTimeout(IntegerOperand()); }
void cancelInputTimeoutBuiltin() { cancelInputTimeout(); }

constexpr BuiltinEntry kTextBuiltins[] = {
    {43, "write text at a cell", writeTextBuiltin, "I row, I column, S text",
     "writes text at a text cell of the current window, on the window's background"},
    {44, "write text at a cell", writeTextBuiltin, "I row, I column, S text", "as 43"},
    {45, "clear text block", clearTextBlockBuiltin, "I r1, I c1, I r2, I c2",
     "clears the block of text cells to the background colour"},
    {46, "scroll text block", scrollTextBlockBuiltin, "I r1, I c1, I r2, I c2, I n",
     "scrolls the block of text cells up by n lines (down for negative n)"},
    {47, "set text cursor", setTextCursorBuiltin, "I row, I column",
     "sets the text cursor; the caret follows while it is shown"},
    {48, "caret on or off", caretBuiltin, "I on", "1 shows the caret at the text cursor, anything else removes it"},
    {118, "read mouse", readMouseBuiltin, "N unused, N unused, out I x, out I y, out I state",
     "the mouse position in the current window and its button state (2 pressed, 3 released, 4 pressed with Shift, 1 "
     "held, 0 nothing new)"},
    {120, "get key", getKeyBuiltin, "N unused, out I", "waits for a key and gives its code", "8401"},
    {121, "key waiting", keyWaitingBuiltin, "N unused, out I", "1 when a key is waiting, else 0"},
    {335, "start input time-out", startInputTimeoutBuiltin, "I seconds",
     "starts the input time-out: a key wait that outlasts it raises 8401", "8402"},
    {336, "cancel input time-out", cancelInputTimeoutBuiltin, "", "cancels the input time-out"},
};

}  // namespace

void registerTextBuiltins() { registerBuiltins(kTextBuiltins, BuiltinGroup::graphics); }

}  // namespace korvel

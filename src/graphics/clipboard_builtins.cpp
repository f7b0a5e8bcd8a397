// Built-in 509, the clipboard, and the built-ins that the program image calls but that have
// nothing to do on this system: they read their operands, so that the code stream stays in step,
// and give back what they are handed.
#include "graphics/clipboard.h"
#include "vm/builtin_table.h"
#include "vm/operands.h"

namespace korvel {

namespace {
// 509: option, type, data.
void clipboardBuiltin() {
  const StringSlot* option = StringOperand();
  const StringSlot* type = StringOperand();
  StringSlot* data = StringOperand();
  clipboardOperation(stringView(slotString(option)), stringView(slotString(type)), data);
}

// 385, 391: a string, a number n and a numeric result, which receives n.
void passNumberOn() {
  StringOperand();
  const int32_t n = IntegerOperand();
  StoreIntegerResult(n);
}

// 377: two strings.
void ignoreTwoStrings() {
  StringOperand();
  StringOperand();
}

void doNothing() {}

constexpr BuiltinEntry kClipboardBuiltins[] = {
    {509, "clipboard", clipboardBuiltin},
    {385, "pass number on", passNumberOn},
    {391, "pass number on", passNumberOn},
    {377, "no effect (two strings)", ignoreTwoStrings},
    {392, "no effect", doNothing},
    {397, "no effect", doNothing},
    {423, "no effect", doNothing},
};
}  // namespace

void registerClipboardBuiltins() { registerBuiltins(kClipboardBuiltins); }

}  // namespace korvel

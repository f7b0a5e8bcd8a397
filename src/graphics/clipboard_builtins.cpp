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
    {509, "clipboard", clipboardBuiltin, "S option, S type, inout S data",
     "the clipboard: option \"get\" or \"put\", type \"text\" (or empty) or \"pict\" (an image string)",
     "-11210, -11211, -11212, -11213, -11214, -11215, 7104, 5000"},
    {385, "pass number on", passNumberOn, "S unused, I n, out I", "n, given back (no effect on this system)"},
    {391, "pass number on", passNumberOn, "S unused, I n, out I", "n, given back (no effect on this system)"},
    {377, "no effect (two strings)", ignoreTwoStrings, "S unused, S unused", "no effect: the operands are read"},
    {392, "no effect", doNothing, "", "no effect"},
    {397, "no effect", doNothing, "", "no effect"},
    {423, "no effect", doNothing, "", "no effect"},
};
}  // namespace

void registerClipboardBuiltins() { registerBuiltins(kClipboardBuiltins, BuiltinGroup::graphics); }

}  // namespace korvel

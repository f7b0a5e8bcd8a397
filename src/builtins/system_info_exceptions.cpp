#include "builtins/system_info_exceptions.h"

#include "base/errors.h"
#include "vm/builtin_table.h"
#include "vm/exceptions.h"
#include "vm/machine.h"
#include "vm/operands.h"

namespace korvel {

namespace {

// The innermost frame from Fp outward whose record holds a message; when none does, the current
// frame's record is cleared and used. Links are followed only while they lead outward through
// the stack, so a corrupt link ends the walk.
VmAddr currentExceptionFrame() {
  for (VmAddr f = vm.fp; f >= vm.stackBase && f <= vm.initialTop;) {
    if (frameWord(f, frame::kExceptionMessage) != 0) return f;
    VmAddr link = frameWord(f, frame::kLink);
    if (link <= f) break;
    f = link;
  }
  frameWord(vm.fp, frame::kExceptionMessage) = kEmptyStringAddr;
  frameWord(vm.fp, frame::kExceptionCode) = 0;
  frameWord(vm.fp, frame::kExceptionPosition) = 0;
  return vm.fp;
}

uint32_t exceptionPosition() { return frameWord(currentExceptionFrame(), frame::kExceptionPosition); }

void nextTracebackEntry() {
  NumericValue* number = NumericOperand();
  StringSlot* text = StringOperand();
  ExceptionState& x = exceptions;
  if (x.traceReadIndex >= x.traceCount) {
    SetInteger(number, -1);
    StringAssign(text, EmptyString());
    return;
  }
  const TraceEntry& entry = x.trace[x.traceReadIndex];
  SetInteger(number, entry.line);
  std::string_view name = traceEntryName(entry);
  StringFromBytes(text, name.data(), static_cast<uint32_t>(name.size()));
  // Only an entry handed out in full counts as read.
  x.traceReadIndex += 1;
}

void exceptionMessage() {
  StringSlot* result = StringOperand();
  StringSlot held{frameWord(currentExceptionFrame(), frame::kExceptionMessage), kNoMaxLength};
  StringAssign(result, slotString(&held));
}

void lastErrorNumber() { StoreIntegerResult(exceptions.lastErrorCode); }

void exceptionLine() {
  NumericValue* result = NumericOperand();
  SetInteger(result, static_cast<int32_t>(exceptionPosition()) >> 8);
}

void exceptionNumberBuiltin() {
  NumericValue* result = NumericOperand();
  VmAddr f = currentExceptionFrame();
  auto code = static_cast<int32_t>(frameWord(f, frame::kExceptionCode));
  SetInteger(result, exceptionNumber(code, frameWord(f, frame::kExceptionPosition) & 0xFF));
}

constexpr BuiltinEntry kExceptionInfoBuiltins[] = {
    {35, "next traceback entry", nextTracebackEntry, "out I line, out S name",
     "the next entry of the last exception's traceback, or -1 and the empty string after the last", "1106"},
    {37, "exception message", exceptionMessage, "out S", "the message of the current exception", "1106"},
    {38, "last error number", lastErrorNumber, "out I", "the number of the most recently raised error"},
    {310, "exception line", exceptionLine, "out I", "the line number of the current exception"},
    {311, "exception number", exceptionNumberBuiltin, "out I",
     "the number of the current exception, moved 100000 away from zero when it arose in a routine called from the "
     "handler's"},
};

}  // namespace

int32_t exceptionNumber(int32_t code, uint32_t flagByte) {
  if (flagByte == 0) return code;
  // Wrapping arithmetic: a code this close to the integer limits is no code the system raises.
  auto moved = static_cast<uint32_t>(code) + (code >= 0 ? 100000u : -100000u);
  return static_cast<int32_t>(moved);
}

void registerExceptionInfoBuiltins() { registerBuiltins(kExceptionInfoBuiltins, BuiltinGroup::library); }

}  // namespace korvel

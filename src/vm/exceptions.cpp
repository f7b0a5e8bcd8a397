#include "vm/exceptions.h"

#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "image/image.h"
#include "image/line_table_codes.h"
#include "image/message_table.h"
#include "vm/builtin_table.h"
#include "vm/frames.h"
#include "vm/line_scan.h"
#include "vm/machine.h"
#include "vm/operands.h"
#include "vm/watch.h"

namespace korvel {

ExceptionState exceptions;

namespace {

// The first five positions and the newest survive a long walk.
void appendTrace() {
  if (lineScan.line == 0) return;
  ExceptionState& x = exceptions;
  if (x.traceFresh) {
    x.traceCount = 0;
    x.traceReadIndex = 0;
    x.traceFresh = false;
  }
  if (x.traceCount == kTraceCapacity) {
    for (uint32_t i = 5; i + 1 < kTraceCapacity; i++) x.trace[i] = x.trace[i + 1];
    x.traceCount = kTraceCapacity - 1;
  }
  x.trace[x.traceCount++] = {x.explicitLine ? x.explicitLine : lineScan.line,
                             lineScan.innerName ? lineScan.innerName : lineScan.routineName};
  x.explicitLine = 0;
}

// Scans the line table of the routine frame p will resume in, up to its resume position; true
// when that position lies in a protected block.
bool findPosition(VmAddr p) {
  uint32_t routine = frameWord(p, frame::kResumeRoutine);
  if (routine >= loader.routineCount) FatalError("stack frame error");
  startLineScan(routine);
  lineScan.targetOffset = frameWord(p, frame::kResumeIp) - routineRecord(routine).base;
  lineScan.constructDepth = kOpenConstructDepth;
  walkLineTable();
  return lineScan.handlerDepth > 0;
}

// The next frame outward that code runs in (shared areas hold variables only); 0 past the
// outermost frame. The links lie in stack memory that a corrupt image can overwrite through its
// operands: one that does not lead outward through the stack to a frame's place is a stack frame
// error, as it is when a frame is popped.
VmAddr outerFrame(VmAddr p) {
  do {
    const VmAddr link = frameWord(p, frame::kLink);
    if (link != 0 && (link <= p || link > vm.initialTop || link % 4 != 0)) FatalError("stack frame error");
    p = link;
  } while (p != 0 && frameWord(p, frame::kCallerUnit) == 0);
  return p;
}

// Where the error being raised arose: the first position with a line number that the walk passed,
// or, when the raise goes on with an exception raised before, the first of that one. None when the
// walk has met no line number yet (the list then still describes an earlier exception).
const TraceEntry* innermostPosition() {
  const ExceptionState& x = exceptions;
  return x.traceFresh || x.traceCount == 0 ? nullptr : &x.trace[0];
}

// Continues the scan that found a protected position up to the end of its block, where the
// handler's code starts.
void moveToHandler() {
  lineScan.targetOffset = kNoTarget;
  lineScan.handlerDepth = 0;
  ScanStop stop;
  do {
    stop = walkLineTable();
  } while (stop == ScanStop::line || stop == ScanStop::constructCheck || stop == ScanStop::constructEnd);
  if (stop != ScanStop::blockEnd) FatalError("Internal error: a protected block has no handler");
  jumpTo(vmPtr(vm.currentRoutine->base) + lineScan.offset);
}

void recordException(ErrorCode code, StringValue* message, int32_t line, uint32_t calledFlag) {
  AddressCell& field = frameWord(vm.fp, frame::kExceptionMessage);
  if (field == 0) field = kEmptyStringAddr;
  StringStore(&field, message);
  frameWord(vm.fp, frame::kExceptionCode) = static_cast<uint32_t>(code);
  frameWord(vm.fp, frame::kExceptionPosition) = static_cast<uint32_t>(line) * 256 + (calledFlag & 0xFF);
}

// The current frame's exception, required by the handler built-ins.
int32_t recordedLine() {
  int32_t line = static_cast<int32_t>(frameWord(vm.fp, frame::kExceptionPosition)) >> 8;
  if (frameWord(vm.fp, frame::kExceptionMessage) == 0 || line == 0) RaiseError(err::kSystemError);
  return line;
}

void findLine(int32_t line) {
  startLineScan(vm.currentRoutineIndex);
  lineScan.targetLine = line;
  lineScan.constructDepth = kOpenConstructDepth;
  for (;;) {
    ScanStop stop = walkLineTable();
    if (stop == ScanStop::line && lineScan.line == line) return;
    if (stop == ScanStop::tableEnd) RaiseError(err::kSystemError);
  }
}

void reraiseBuiltin() {
  int32_t line = recordedLine();
  VmAddr f = vm.fp;
  const ExceptionState& x = exceptions;
  bool same = x.handlerFrame == f && x.traceCount > 0 && x.trace[x.traceCount - 1].line == line;
  exceptions.traceReadIndex = 0;
  uint32_t position = frameWord(f, frame::kExceptionPosition);
  // The frame's own record goes when the frame is popped; the raise must outlive that.
  StringRef message(heldString(frameWord(f, frame::kExceptionMessage)));
  Raise(static_cast<ErrorCode>(frameWord(f, frame::kExceptionCode)), message.get(), position & 0xFF, same,
        same ? 0 : line, false);
}

void retryBuiltin() {
  int32_t line = recordedLine();
  leaveHandlerBlock();
  findLine(line);
  jumpTo(vmPtr(vm.currentRoutine->base) + lineScan.lineStart);
}

// Resumes after the line that raised; when that line ended a branch of a construct, the code after
// the construct's end follows instead of the next branch.
void continueBuiltin() {
  int32_t line = recordedLine();
  leaveHandlerBlock();
  findLine(line);
  int32_t depth = lineScan.constructDepth - (nextLineTableByte() == linecode::kConstructCheck ? 1 : 0);
  lineScan.targetOffset = 0;
  ScanStop stop;
  do {
    stop = walkLineTable();
  } while (lineScan.line <= line && stop != ScanStop::tableEnd);
  const uint8_t* base = vmPtr(vm.currentRoutine->base);
  if (lineScan.constructDepth <= depth) {
    jumpTo(base + lineScan.lineStart);
    return;
  }
  lineScan.constructDepth = 0;
  lineScan.targetOffset = kNoTarget;
  lineScan.targetLine = static_cast<int32_t>(kNoTarget);
  do {
    stop = walkLineTable();
  } while (stop == ScanStop::line || stop == ScanStop::blockEnd);
  jumpTo(base + lineScan.offset);
}

void raiseIfTrappedBuiltin() { RaiseIfTrapped(IntegerOperand()); }

constexpr BuiltinEntry kExceptionBuiltins[] = {
    {345, "reraise", reraiseBuiltin, "", "re-raises the current frame's exception to the next outer handler", "-555"},
    {346, "retry", retryBuiltin, "", "retry: leaves the handler block and resumes at the start of the line that raised",
     "-555"},
    {347, "continue", continueBuiltin, "", "continue: leaves the handler block and resumes after the line that raised",
     "-555"},
    {354, "raise if trapped", raiseIfTrappedBuiltin, "I code",
     "raises the error only when the nearest routine with line numbers traps it; otherwise the caller carries on",
     "the code given"},
};

}  // namespace

namespace {
RaiseObserver raiseObserver = nullptr;
const StringValue* messageInRaise = nullptr;

// Marks the message of the raise in progress, and the one of an outer raise again after it.
class RaisingMessage {
 public:
  explicit RaisingMessage(const StringValue* message) : outer_(std::exchange(messageInRaise, message)) {}
  ~RaisingMessage() { messageInRaise = outer_; }
  RaisingMessage(const RaisingMessage&) = delete;
  RaisingMessage& operator=(const RaisingMessage&) = delete;

 private:
  const StringValue* outer_;
};
}  // namespace

void setRaiseObserver(RaiseObserver observer) { raiseObserver = observer; }

const StringValue* raisingMessage() { return messageInRaise; }

bool Raise(ErrorCode code, StringValue* message, uint32_t calledFlag, bool rethrow, int32_t line, bool onlyIfTrapped) {
  if (raiseObserver) raiseObserver(RaiseEvent::raised, code);
  if (watchActive) watchError(WatchErrorStage::raised, code);
  RaisingMessage raising(message);
  AbandonFrameBuild();
  if (vm.fp == 0) uncaughtException(code, stringView(message), nullptr);
  frameWord(vm.fp, frame::kResumeIp) = vmAddr(vm.ip);
  frameWord(vm.fp, frame::kResumeRoutine) = vm.currentRoutineIndex;
  exceptions.traceFresh = !rethrow;
  exceptions.explicitLine = line;
  VmAddr p = vm.fp;
  while (!findPosition(p)) {
    if (lineScan.line != 0) {
      if (onlyIfTrapped) {
        if (watchActive) watchError(WatchErrorStage::notTrapped, code);
        return false;
      }
      calledFlag = 1;
    }
    if (!rethrow) appendTrace();
    rethrow = false;
    p = outerFrame(p);
    if (p == 0) uncaughtException(code, stringView(message), innermostPosition());
  }
  exceptions.handlerFrame = p;
  int32_t d = exceptions.explicitLine ? exceptions.explicitLine : lineScan.line;
  if (!rethrow) appendTrace();
  StringRef held(message);
  while (vm.fp != p) {
    if (vm.fp == 0) uncaughtException(code, stringView(held.get()), innermostPosition());
    PopFrame();
  }
  moveToHandler();
  if (watchActive) watchError(WatchErrorStage::handled, code);
  if (!rethrow && !(d > 0 && d == lineScan.line)) recordException(code, message, d, calledFlag);
  exceptions.lastErrorCode = code;
  environmentCheck();
  return true;
}

// The zeroed room behind the image block ends a name that the image does not.
std::string_view traceEntryName(const TraceEntry& entry) {
  const auto* at = reinterpret_cast<const uint8_t*>(entry.name);
  const uint8_t* end = loader.image + loader.imageLength + kImageSlack;
  if (!entry.name || !loader.ownsImage || at < loader.image || at >= end) return {};
  return {entry.name, strnlen(entry.name, static_cast<size_t>(end - at))};
}

void uncaughtException(ErrorCode code, std::string_view message, const TraceEntry* position) {
  if (watchActive) watchError(WatchErrorStage::uncaught, code);
  std::string text = "uncaught exception: error " + std::to_string(code);
  std::optional<std::string> known = message.empty() ? messageTableText(code) : std::string(message);
  if (known && !known->empty()) text += " \"" + *known + "\"";
  if (position) {
    text += " at line " + std::to_string(position->line);
    std::string_view name = traceEntryName(*position);
    if (!name.empty()) text.append(" in ").append(name);
  }
  FatalError(text);
}

void uncaughtException(const RuntimeError& error) {
  if (raiseObserver) raiseObserver(RaiseEvent::raised, error.code());
  uncaughtException(error.code(), error.message(), nullptr);
}

void raiseCaught(const RuntimeError& error) {
  StringValue* message = EmptyString();
  if (!error.message().empty()) {
    try {
      message = NewString(static_cast<uint32_t>(error.message().size()));
      std::memcpy(message->bytes(), error.message().data(), error.message().size());
    } catch (const RuntimeError&) {
      message = EmptyString();  // the error itself matters more than its text
      if (raiseObserver) raiseObserver(RaiseEvent::textDropped, error.code());
    }
  }
  StringRef owned(message);
  StringRelease(message);  // owned now holds the one count NewString gave
  Raise(error.code(), message, 0, false, 0, false);
}

void RaiseIfTrapped(ErrorCode code) {
  if (Raise(code, EmptyString(), 0, false, 0, true)) throw HandlerFound{};
}

void registerExceptionBuiltins() { registerBuiltins(kExceptionBuiltins, BuiltinGroup::interpreter); }

}  // namespace korvel

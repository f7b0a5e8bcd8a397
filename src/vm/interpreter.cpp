#include "vm/interpreter.h"

#include <string>

#include "image/image.h"
#include "platform/message_box.h"
#include "platform/process_exit.h"
#include "vm/builtin_table.h"
#include "vm/dispatch.h"
#include "vm/exceptions.h"
#include "vm/frames.h"
#include "vm/machine.h"
#include "vm/operand_faults.h"
#include "vm/vm_stack.h"
#include "vm/watch.h"

namespace korvel {

bool InterpreterStarted = false;

namespace {
EndHook endHook = nullptr;
StartHook startHook = nullptr;

// Both may hold an image definition as well as a native handler: 13 and 14 take a native quick
// path and hand the rest over, 94 and 356 defer to the image themselves.
bool mayBeDefinedTwice(uint32_t n) { return n == 13 || n == 14 || n == 94 || n == 356; }

void checkBuiltinDefinitions() {
  for (uint32_t n = 0; n < kBuiltinCount; n++) {
    if (builtinDefinition(n).entryOffset && nativeBuiltin(n) && !mayBeDefinedTwice(n)) {
      showMessageBox(MessageBoxKind::information, "DUP " + std::to_string(n) + "\n");
      exitProcess(1);
    }
  }
}

void resetRegisters() {
  VmAddr top = vmStackBase() + kStackTopOffset;
  vm.stackBase = vmStackBase();
  vm.fp = 0;
  vm.stopFrame = 0;
  vm.stackTop = vm.unitFp = vm.initialTop = vm.envLimit = top;
  // No shared area exists yet; a corrupt operand naming one then still addresses the stack.
  for (VmAddr& head : vm.sharedHeads) head = top;
  vm.conditionFlag = 0;
  vm.executingOpcode = 0;  // the first frames are bound before any instruction runs
  exceptions = ExceptionState{};
}
}  // namespace

void registerCoreBuiltins() {
  registerDispatchBuiltins();
  registerFrameBuiltins();
  registerExceptionBuiltins();
}

void prepareProgram() {
  allocateVmStack();
  prepareImage();
  checkBuiltinDefinitions();
}

void setStartHook(StartHook hook) { startHook = hook; }

void enterMainProgram() {
  resetRegisters();
  resetForCache();
  if (startHook) startHook();
  vm.calleeIndex = loader.startRoutine;
  vm.entryCursor = vmPtr(routineRecord(loader.startRoutine).base) + loader.startOffset;
  vm.ip = vm.entryCursor;
  loadRoutine(loader.startRoutine);
  schedulePoll();
  if (watchActive) watchProgramStarting();
  try {
    EnterRoutine();
  } catch (const RuntimeError& error) {
    // No frame exists that could hold a handler. The frame being built lets go of what it has
    // bound so far, as it does when a call's binding fails.
    AbandonFrameBuild();
    uncaughtException(error);
  }
  InterpreterStarted = true;
}

void startInterpreter() {
  enterMainProgram();
  RunMain();
}

// The frames are popped while their own image is still current; Fp 0 means none is left.
void restartWithImage(uint8_t* block, uint32_t length) {
  while (vm.fp) PopFrame();
  adoptImage(block, length);
  throw ChainRestart{};
}

// `code` reaches only the hook, not the process's exit status.
void EndProgram(int32_t code) {
  if (endHook) endHook(code);
  exitProcess(0);
}

// Holds one hook: a later call replaces it, and null removes it.
void setEndHook(EndHook hook) { endHook = hook; }

}  // namespace korvel

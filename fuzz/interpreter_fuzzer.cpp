// The loader and the interpreter on an image: the input is an image's bytes, which are checked,
// prepared and run from the main entry as a bound program's would be, until the program ends, a
// fatal error stops it or it has run kInstructionBudget instructions (so that a loop in the B-code
// is not a hang).
//
// Every run ends the way the run-time ends, through exitProcess, which here throws back to the
// target instead of ending the process. The built-ins of the interpreter, numbers, strings, scans
// and array shapes are the real ones; every other native built-in, which would reach the host
// (files, programs, windows, ports, sound, SQL), is a stand-in that reads and writes its operands
// as its row says and does nothing else, so that the operands of every built-in are still decoded
// and checked. External routines are refused. Each run starts on the heap, stack and static area
// as the first found them.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "base/errors.h"
#include "image/image.h"
#include "native_builtins.h"
#include "platform/message_box.h"
#include "platform/process_exit.h"
#include "values/arena.h"
#include "values/memory_block.h"
#include "values/string_value.h"
#include "values/value_faults.h"
#include "vm/builtin_shape.h"
#include "vm/builtin_table.h"
#include "vm/dispatch.h"
#include "vm/external_routine.h"
#include "vm/interpreter.h"
#include "vm/machine.h"
#include "vm/operand_faults.h"
#include "vm/operands.h"
#include "vm/vm_stack.h"

namespace korvel {
void registerNumericBuiltins();
void registerStringBuiltins();
void registerScanBuiltins();
void registerArrayShapeBuiltins();
}  // namespace korvel

namespace {

using namespace korvel;

constexpr uint32_t kInstructionBudget = 100000;
// Bytes a run may ask the heap for in all, for the same reason: a loop that copies a huge string
// at every turn is work in the B-code, not a hang, and would otherwise take minutes.
constexpr uint64_t kAllocationByteBudget = uint64_t{256} << 20;

// How a run ended: the exit code, or -1 when the budget was spent.
struct RunEnded {
  int code;
};

void endRun(int code) { throw RunEnded{code}; }
void budgetSpent() { throw RunEnded{-1}; }

// With KORVEL_FUZZ_TRACE set, each run tells how it ended and the messages it showed, for a
// person looking at what the inputs do.
const bool tracing = std::getenv("KORVEL_FUZZ_TRACE") != nullptr;

void discardMessage(MessageBoxKind, std::string_view text) {
  if (tracing) std::fprintf(stderr, "  message: %.*s\n", static_cast<int>(text.size()), text.data());
}

BuiltinShape standInShapes[kBuiltinTableSize];

// Reads and writes the operands of the built-in being called as its row says: numbers and
// strings written become 0 and the empty string.
void standIn() {
  for (const BuiltinOperand& op : standInShapes[vm.executingBuiltin].operands) {
    switch (op.kind) {
      case BuiltinOperandKind::number:
      case BuiltinOperandKind::integer:
        if (NumericValue* v = NumericOperand(); op.use != BuiltinOperandUse::read) SetInteger(v, 0);
        break;
      case BuiltinOperandKind::string:
        if (StringSlot* s = StringOperand(); op.use != BuiltinOperandUse::read) StringAssign(s, EmptyString());
        break;
      case BuiltinOperandKind::numericArray: NumericArrayOperand(); break;
      case BuiltinOperandKind::stringArray: StringArrayOperand(); break;
    }
  }
}

void registerStandIns() {
  static BuiltinEntry entries[kBuiltinTableSize];
  size_t count = 0;
  for (size_t i = 0; i < kbc::kNativeBuiltinCount; i++) {
    const kbc::NativeBuiltin& b = kbc::kNativeBuiltins[i];
    if (nativeBuiltin(b.number)) continue;
    standInShapes[b.number] = kbc::nativeShape(b);
    entries[count++] = {b.number, b.name, standIn, b.operands};
  }
  registerBuiltins({entries, count});
}

uint8_t staticArea[kStaticAreaSize];
BlockHeapMark emptyHeap;

// What a run may have changed outside the heap: the static area (a wild cell can write the shared
// empty string), the stack, the registers the program sets through built-ins, and the image, which
// lived in the heap that is given back.
void freshMachine() {
  std::memcpy(vmPtr(kStaticArea), staticArea, sizeof staticArea);
  clearVmStack();
  blockHeapRewind(emptyHeap);
  loader.ownsImage = false;
  loader.routines = nullptr;
  loader.routineCount = 0;
  vm.instructionCount = 0;
  vm.pollInterval = 320;
  vm.pollingSuppressed = 0;
  blockFailAfter(0);
  blockByteBudget(kAllocationByteBudget);
  setInstructionLimit(kInstructionBudget, budgetSpent);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  arenaInit();
  setMessageBoxPresenter(discardMessage);
  setProcessEndInterceptor(endRun);
  registerCoreBuiltins();
  // The fatal errors of bad values name the running instruction, as in the run-time.
  setValueFaultHandler(badValue);
  registerNumericBuiltins();
  registerStringBuiltins();
  registerScanBuiltins();
  registerArrayShapeBuiltins();
  registerStandIns();
  refuseExternalRoutines();
  allocateVmStack();
  std::memcpy(staticArea, vmPtr(kStaticArea), sizeof staticArea);
  emptyHeap = blockHeapMark();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  freshMachine();
  try {
    uint8_t* block = allocateImageBlock(static_cast<uint32_t>(size));
    if (size) std::memcpy(block, data, size);
    adoptImage(block, static_cast<uint32_t>(size));
    prepareProgram();
    startInterpreter();
  } catch (const RunEnded& end) {
    if (tracing) std::fprintf(stderr, "ended with %d after %u instructions\n", end.code, vm.instructionCount);
  } catch (const RuntimeError& error) {
    // 5000 from a block for the image or its routine records, before any frame exists.
    if (tracing) std::fprintf(stderr, "error %d before the first frame\n", error.code());
  }
  return 0;
}

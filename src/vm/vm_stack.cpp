#include "vm/vm_stack.h"

#include "values/memory_block.h"
#include "vm/errors.h"

namespace korvel {

namespace {
VmAddr stackBase = 0;
}

VmAddr allocateVmStack() {
  if (stackBase) return stackBase;
  try {
    stackBase = vmAddr(BlockAlloc(kVmStackSize));
  } catch (const RuntimeError&) {
    FatalError("Couldn't allocate stack.");
  }
  return stackBase;
}

VmAddr vmStackBase() { return stackBase; }

}  // namespace korvel

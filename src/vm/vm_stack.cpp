#include "vm/vm_stack.h"

#include <cstring>

#include "base/errors.h"
#include "values/memory_block.h"

namespace korvel {

namespace {
// Operands address frame cells as a frame pointer minus a 16-bit offset. With this much of the
// block below the stack's base, such a cell lies inside the block whatever offset a corrupt
// descriptor gives.
constexpr uint32_t kStackGuard = 0x10000 + 8;

VmAddr stackBase = 0;
}  // namespace

VmAddr allocateVmStack() {
  if (stackBase) return stackBase;
  void* block = nullptr;
  try {
    block = BlockAlloc(kStackGuard + kVmStackSize);
  } catch (const RuntimeError&) {
    FatalError("Couldn't allocate stack.");
  }
  std::memset(block, 0, kStackGuard);
  stackBase = vmAddr(block) + kStackGuard;
  return stackBase;
}

VmAddr vmStackBase() { return stackBase; }

VmAddr vmStackBlock() { return stackBase ? stackBase - kStackGuard : 0; }

void clearVmStack() {
  if (stackBase) std::memset(vmPtr(stackBase - kStackGuard), 0, kStackGuard + kVmStackSize);
}

}  // namespace korvel

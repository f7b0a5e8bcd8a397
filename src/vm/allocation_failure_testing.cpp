#include "vm/allocation_failure_testing.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/errors.h"
#include "image/image.h"
#include "platform/process_exit.h"
#include "values/memory_block.h"
#include "vm/exceptions.h"
#include "vm/machine.h"
#include "vm/vm_stack.h"

namespace korvel {

namespace {

std::string reportFile;
uint32_t outOfMemoryRaises = 0;
uint32_t droppedTexts = 0;

void countRaises(RaiseEvent event, ErrorCode code) {
  if (event == RaiseEvent::textDropped) droppedTexts += 1;
  if (event == RaiseEvent::raised && code == err::kOutOfMemory) outOfMemoryRaises += 1;
}

void writeReport() {
  std::FILE* out = std::fopen(reportFile.c_str(), "w");
  if (!out) return;
  const bool consistent = blockHeapConsistent();
  const std::vector<VmAddr> leaked = consistent ? unreachableBlocks() : std::vector<VmAddr>{};
  std::fprintf(
      out, "allocations %llu\nfailed %d\nraised5000 %u\ntextsdropped %u\nabsorbed %u\nconsistent %d\nunreachable %zu\n",
      static_cast<unsigned long long>(blockAllocationCount()), blockFailureInjected() ? 1 : 0, outOfMemoryRaises,
      droppedTexts, absorbedAllocationFailures(), consistent ? 1 : 0, leaked.size());
  // The first of them, for the person who looks for the leak: size and leading bytes.
  for (size_t i = 0; i < leaked.size() && i < 8; i++) {
    const uint8_t* bytes = vmPtr(leaked[i]);
    const uint32_t size = BlockSize(bytes);
    std::fprintf(out, "leaked 0x%08X size %u:", leaked[i], size);
    for (uint32_t b = 0; b < size && b < 24; b++) std::fprintf(out, " %02X", bytes[b]);
    std::fputc('\n', out);
  }
  std::fclose(out);
}

// Marks blocks as reached from the words that name them and scans each block reached for more.
class Reachability {
 public:
  explicit Reachability(std::vector<VmAddr> blocks) : blocks_(std::move(blocks)), reached_(blocks_.size()) {}

  // Reaches the block at `a` (without scanning it when `scan` is false).
  void reach(VmAddr a, bool scan = true) {
    auto it = std::lower_bound(blocks_.begin(), blocks_.end(), a);
    if (it == blocks_.end() || *it != a) return;
    const auto i = static_cast<size_t>(it - blocks_.begin());
    if (reached_[i]) return;
    reached_[i] = true;
    if (scan) pending_.push_back(i);
  }

  // Every aligned word in [from, from + length) that names a block reaches it.
  void scanWords(VmAddr from, uint64_t length) {
    for (uint64_t at = 0; at + 4 <= length; at += 4) reach(word32(from + static_cast<uint32_t>(at)));
  }

  std::vector<VmAddr> unreached() {
    while (!pending_.empty()) {
      const VmAddr block = blocks_[pending_.back()];
      pending_.pop_back();
      scanWords(block, BlockSize(vmPtr(block)));
    }
    std::vector<VmAddr> left;
    for (size_t i = 0; i < blocks_.size(); i++) {
      if (!reached_[i]) left.push_back(blocks_[i]);
    }
    return left;
  }

 private:
  std::vector<VmAddr> blocks_;
  std::vector<bool> reached_;
  std::vector<size_t> pending_;
};

}  // namespace

std::vector<VmAddr> unreachableBlocks() {
  Reachability r(blocksInUse());
  if (loader.ownsImage) r.reach(vmAddr(loader.image));
  // A fatal end inside a raise (uncaught) leaves the raise holding its message.
  if (const StringValue* message = raisingMessage()) r.reach(vmAddr(message));
  if (loader.routines) r.reach(vmAddr(loader.routines));
  // Below StackTop lie the frames of routines that have returned, whose words name what they
  // released: only the live frames hold anything.
  if (const VmAddr stack = vmStackBlock()) {
    r.reach(stack, false);
    if (vm.stackTop && vm.initialTop >= vm.stackTop)
      r.scanWords(vm.stackTop, uint64_t{vm.initialTop} + 4 - vm.stackTop);
  }
  return r.unreached();
}

void installAllocationFailureTesting() {
  const char* report = std::getenv(kAllocationReportVariable);
  if (!report || !*report) return;
  reportFile = report;
  if (const char* k = std::getenv(kFailAllocationVariable))
    blockFailAfter(static_cast<uint32_t>(std::strtoul(k, nullptr, 10)));
  setRaiseObserver(countRaises);
  addExitCleanup(writeReport);
}

}  // namespace korvel

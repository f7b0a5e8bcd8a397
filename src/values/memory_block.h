// Memory blocks: every dynamic allocation of the interpreter that outlives a call. A block lives in
// the VM arena and never moves while it is allocated; the 8 bytes before the address handed out
// hold {size as requested, allocator tag}. Any failure raises run-time error 5000.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "values/arena.h"

namespace korvel {

inline constexpr uint32_t kBlockHeaderSize = 8;

void* BlockAlloc(uint32_t size);
// A null pointer is ignored.
void BlockFree(void* block);
// Size 0 frees the block and returns null; a null block allocates. Contents are kept up to the
// smaller size; the block may move.
void* BlockResize(void* block, uint32_t size);
void* BlockAllocZeroed(uint32_t count, uint32_t itemSize);
void* BlockDuplicate(const void* bytes, uint32_t length);
// The size as requested, from the block's header; inline because in-place string writes ask for
// it every time.
inline uint32_t BlockSize(const void* block) {
  uint32_t size;
  std::memcpy(&size, static_cast<const uint8_t*>(block) - kBlockHeaderSize, sizeof size);
  return size;
}

// The block header's second word: the chunk size, with its lowest bit set while the block is in use.
inline constexpr uint32_t kBlockTagInUse = 1;
inline constexpr uint32_t kBlockTagFlags = 7;

// True when `block` lies where the allocator could have handed it out and its header says it is in
// use with room for its requested size: a quick test of a block address that a corrupt image may
// have made up, before anything writes or counts through it. BlockFree checks the rest. Only
// addresses inside the arena may be passed.
inline bool isLiveBlock(const void* block) {
  const VmAddr a = vmAddr(block);
  if (a - kArenaStart < kStaticAreaSize + kBlockHeaderSize || (a & 7) != 0) return false;
  uint32_t tag;
  std::memcpy(&tag, static_cast<const uint8_t*>(block) - 4, sizeof tag);
  return (tag & kBlockTagInUse) != 0 && (tag & ~kBlockTagFlags) >= uint64_t{BlockSize(block)} + kBlockHeaderSize;
}

// Grows *holder to at least `wanted` bytes when `current` is smaller, storing the new address.
void* BlockEnsure(void** holder, uint32_t current, uint32_t wanted);

// What the allocator holds, for tests and diagnostics.
struct BlockHeapStats {
  uint32_t blocksInUse;
  uint64_t bytesInUse;  // payload bytes as requested
  uint32_t heapTop;     // VM address where the never-used (or given back) rest of the arena starts
  uint64_t freeBytes;   // bytes on the free lists below the top
};
BlockHeapStats blockHeapStats();

// Walks every chunk and checks the allocator's invariants (flags, sizes, merged neighbours, counts).
bool blockHeapConsistent();

// The address of every block in use, in address order; on a heap that is not consistent, those
// before the first chunk that breaks the walk.
std::vector<VmAddr> blocksInUse();

// Test seam: the allocation `n` calls from now (1 = the next one) fails; 0 turns it off.
void blockFailAfter(uint32_t n);

// Test seam: once more than `bytes` have been asked for from now on, every allocation fails (0
// turns it off). A fuzzed program may build a string of hundreds of megabytes at every turn of a
// loop; with a budget it meets out-of-memory instead of spending minutes copying.
void blockByteBudget(uint64_t bytes);

// The allocations made so far (successful or not) and whether the failure blockFailAfter asked
// for has happened: what an allocation-failure sweep needs to choose its failures and to check
// that each was made.
uint64_t blockAllocationCount();
bool blockFailureInjected();

// Said by code that takes a failed allocation as an answer it can do without (a larger room than
// it needs), so that the sweep knows the failure was met; and how often that was said.
void noteAllocationFailureAbsorbed();
uint32_t absorbedAllocationFailures();

// A seam for a process that runs one program after another in one arena (the fuzz targets): the
// allocator's state now, and a return to it that forgets every block allocated since. Valid only
// while every block that existed at the mark is still allocated, and only when no block was free
// at the mark (the free lists are not restored): take the mark on a heap that has only ever
// allocated.
struct BlockHeapMark {
  uint32_t top;
  uint32_t blocksInUse;
  uint64_t bytesInUse;
};
BlockHeapMark blockHeapMark();
void blockHeapRewind(const BlockHeapMark& mark);

}  // namespace korvel

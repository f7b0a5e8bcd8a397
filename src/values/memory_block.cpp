// The block allocator inside the VM arena.
//
// Chunks are 8-byte aligned and carry the block header in their first 8 bytes: the size as
// requested, then a tag word holding the chunk size with two flag bits (this chunk in use, the chunk
// before it in use). A free chunk keeps its free-list links in the two words that hold the request
// size and the payload's first word, and repeats its size in its last word so that the chunk after
// it can find its start when they merge. Free chunks below 1024 bytes sit on exact-size lists;
// larger ones on one list per power of two, searched for the best fit. Above the highest chunk lies
// the untouched rest of the arena ("top"); a chunk freed next to it is given back to it, so a heap
// that is emptied returns to where it started.
#include "values/memory_block.h"

#include <sys/mman.h>

#include <bit>
#include <cstring>

#include "base/errors.h"
#include "values/arena.h"
#include "values/unaligned.h"

namespace korvel {

namespace {

constexpr uint32_t kInUse = kBlockTagInUse;
constexpr uint32_t kPrevInUse = 2;
constexpr uint32_t kFlagMask = kBlockTagFlags;
constexpr uint32_t kMinChunk = 16;
constexpr uint32_t kSmallLimit = 1024;
constexpr uint32_t kSmallBins = kSmallLimit / 8;
constexpr uint32_t kLargeBins = 22;  // powers of two from 2^10 up to 2^31
constexpr uint32_t kLargeShift = 10;
// Pages above top are handed back to the kernel once this much has been given back to top.
constexpr uint32_t kReleaseThreshold = 64u << 20;

struct Heap {
  bool ready = false;
  VmAddr top = 0;
  VmAddr end = 0;
  VmAddr highWater = 0;  // the highest top reached since pages were last handed back
  VmAddr smallBins[kSmallBins] = {};
  VmAddr largeBins[kLargeBins] = {};
  uint64_t smallMap[kSmallBins / 64] = {};
  uint32_t largeMap = 0;
  uint32_t blocksInUse = 0;
  uint64_t bytesInUse = 0;
  uint64_t freeBytes = 0;
  uint32_t failCountdown = 0;
  uint64_t allocations = 0;
  uint64_t byteBudget = 0;
  uint64_t bytesAsked = 0;
  bool failureInjected = false;
  uint32_t absorbed = 0;
};

Heap heap;

// Chunks are 8-byte aligned when the heap is whole, but a program that writes through a corrupt
// cell can overwrite a free chunk's links, and the walk that follows them must not be undefined.
Unaligned<uint32_t>& word(VmAddr a) { return *vmPtr<Unaligned<uint32_t>>(a); }

// Chunk fields. A chunk at c: c+0 request size or next free, c+4 tag, c+8 previous free,
// c+size-4 the size again while free.
Unaligned<uint32_t>& requestOf(VmAddr c) { return word(c); }
Unaligned<uint32_t>& tagOf(VmAddr c) { return word(c + 4); }
Unaligned<uint32_t>& nextFree(VmAddr c) { return word(c); }
Unaligned<uint32_t>& prevFree(VmAddr c) { return word(c + 8); }
uint32_t chunkSize(VmAddr c) { return tagOf(c) & ~kFlagMask; }
bool inUse(VmAddr c) { return tagOf(c) & kInUse; }

constexpr VmAddr kHeapStart = kStaticArea + kStaticAreaSize;

// A free chunk reached through the heap's own words (a list link, a neighbour's size) must be
// one: a program that writes through a corrupt cell can overwrite those words, and following
// one that is not would write anywhere.
VmAddr checkedFree(VmAddr c) {
  uint32_t size = c >= kHeapStart && c < heap.top && (c & 7) == 0 ? chunkSize(c) : 0;
  bool valid = size >= kMinChunk && (size & 7) == 0 && size <= heap.top - c && !inUse(c) && word(c + size - 4) == size;
  if (!valid) FatalError("Internal error: the memory heap is corrupt");
  return c;
}

void heapInit() {
  arenaInit();
  heap.top = kHeapStart;
  heap.highWater = heap.top;
  heap.end = kArenaStart + arenaSize();
  heap.ready = true;
}

// Small sizes map to their own list; large ones to the list of their power of two.
bool isSmall(uint32_t size) { return size < kSmallLimit; }
uint32_t largeBinOf(uint32_t size) { return static_cast<uint32_t>(std::bit_width(size)) - 1 - kLargeShift; }

VmAddr* binHead(uint32_t size) { return isSmall(size) ? &heap.smallBins[size / 8] : &heap.largeBins[largeBinOf(size)]; }

void markBin(uint32_t size, bool nonEmpty) {
  if (isSmall(size)) {
    uint32_t i = size / 8;
    uint64_t bit = uint64_t{1} << (i % 64);
    heap.smallMap[i / 64] = nonEmpty ? (heap.smallMap[i / 64] | bit) : (heap.smallMap[i / 64] & ~bit);
  } else {
    uint32_t bit = 1u << largeBinOf(size);
    heap.largeMap = nonEmpty ? (heap.largeMap | bit) : (heap.largeMap & ~bit);
  }
}

void insertFree(VmAddr c, uint32_t size) {
  tagOf(c) = size | kPrevInUse;  // free chunks never follow free chunks: they would have merged
  word(c + size - 4) = size;
  VmAddr* head = binHead(size);
  nextFree(c) = *head;
  prevFree(c) = 0;
  if (*head) prevFree(*head) = c;
  *head = c;
  markBin(size, true);
  heap.freeBytes += size;
}

void unlinkFree(VmAddr c) {
  uint32_t size = chunkSize(checkedFree(c));
  VmAddr next = nextFree(c);
  VmAddr prev = prevFree(c);
  if (next) checkedFree(next);
  if (prev) checkedFree(prev);
  if (prev) {
    nextFree(prev) = next;
  } else {
    *binHead(size) = next;
    if (!next) markBin(size, false);
  }
  if (next) prevFree(next) = prev;
  heap.freeBytes -= size;
}

void setPrevInUse(VmAddr c, bool used) {
  if (c == heap.top) return;
  tagOf(c) = used ? (tagOf(c) | kPrevInUse) : (tagOf(c) & ~kPrevInUse);
}

// Best fit within one list; an exact fit ends the search at once.
VmAddr bestFitIn(VmAddr c, uint32_t size) {
  VmAddr best = 0;
  uint32_t bestSize = 0;
  for (; c; c = nextFree(c)) {
    uint32_t s = chunkSize(checkedFree(c));
    if (s < size || (best && s >= bestSize)) continue;
    best = c;
    bestSize = s;
    if (s == size) break;
  }
  return best;
}

VmAddr findSmall(uint32_t size) {
  for (uint32_t i = size / 8; i < kSmallBins;) {
    uint64_t bits = heap.smallMap[i / 64] >> (i % 64);
    if (!bits) {
      i = (i / 64 + 1) * 64;
      continue;
    }
    i += static_cast<uint32_t>(std::countr_zero(bits));
    return heap.smallBins[i];
  }
  return 0;
}

VmAddr findLarge(uint32_t size) {
  uint32_t first = isSmall(size) ? 0 : largeBinOf(size);
  for (uint32_t map = heap.largeMap >> first << first; map; map &= map - 1) {
    uint32_t b = static_cast<uint32_t>(std::countr_zero(map));
    if (VmAddr c = bestFitIn(heap.largeBins[b], size)) return c;
  }
  return 0;
}

// Marks chunk c of chunkSize `have` as holding `size` bytes, giving any usable tail back.
void occupy(VmAddr c, uint32_t have, uint32_t size) {
  uint32_t prevFlag = tagOf(c) & kPrevInUse;
  if (have - size >= kMinChunk) {
    tagOf(c) = size | kInUse | prevFlag;
    insertFree(c + size, have - size);
    return;
  }
  tagOf(c) = have | kInUse | prevFlag;
  setPrevInUse(c + have, true);
}

VmAddr carveFromTop(uint32_t size) {
  if (heap.end - heap.top < size) return 0;
  VmAddr c = heap.top;
  heap.top += size;
  if (heap.top > heap.highWater) heap.highWater = heap.top;
  tagOf(c) = size | kInUse | kPrevInUse;  // whatever lay below top is in use
  return c;
}

VmAddr allocChunk(uint32_t size) {
  VmAddr c = isSmall(size) ? findSmall(size) : 0;
  if (!c) c = findLarge(size);
  if (c) {
    unlinkFree(c);
    occupy(c, chunkSize(c), size);
    return c;
  }
  return carveFromTop(size);
}

void releasePagesAboveTop() {
  if (heap.highWater - heap.top < kReleaseThreshold) return;
  uintptr_t from = (reinterpret_cast<uintptr_t>(vmPtr(heap.top)) + 4095) & ~uintptr_t{4095};
  uintptr_t to = reinterpret_cast<uintptr_t>(vmPtr(heap.highWater)) & ~uintptr_t{4095};
  if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
  heap.highWater = heap.top;
}

void freeChunk(VmAddr c) {
  uint32_t size = chunkSize(c);
  VmAddr next = c + size;
  if (next != heap.top && !inUse(next)) {
    unlinkFree(next);
    size += chunkSize(next);
  }
  if (!(tagOf(c) & kPrevInUse)) {
    uint32_t prevSize = word(c - 4);
    if (prevSize > c - kHeapStart || chunkSize(checkedFree(c - prevSize)) != prevSize) {
      FatalError("Internal error: the memory heap is corrupt");
    }
    c -= prevSize;
    unlinkFree(c);
    size += prevSize;
  }
  if (c + size == heap.top) {
    heap.top = c;
    releasePagesAboveTop();
    return;
  }
  insertFree(c, size);
  setPrevInUse(c + size, false);
}

// The chunk size that holds a request, or 0 when none can.
uint32_t chunkFor(uint32_t request) {
  uint64_t size = (uint64_t{request} + kBlockHeaderSize + 7) & ~uint64_t{7};
  if (size > arenaSize()) return 0;
  return size < kMinChunk ? kMinChunk : static_cast<uint32_t>(size);
}

bool injectedFailure(uint32_t need) {
  heap.allocations += 1;
  if (heap.byteBudget != 0 && (heap.bytesAsked += need) > heap.byteBudget) return true;
  if (heap.failCountdown == 0) return false;
  if (--heap.failCountdown != 0) return false;
  heap.failureInjected = true;
  return true;
}

VmAddr chunkOf(const void* block) { return vmAddr(block) - kBlockHeaderSize; }

// A block handed to free or resize that the allocator never gave out is a fault in the run-time
// itself; stopping is better than corrupting the heap.
void checkBlock(VmAddr c) {
  bool valid = c >= kHeapStart && c < heap.top && (c & 7) == 0 && inUse(c) && chunkSize(c) >= kMinChunk &&
               chunkSize(c) <= heap.top - c;
  if (!valid) FatalError("Internal error: a memory block was freed twice or never allocated");
}

void* payload(VmAddr c, uint32_t request) {
  requestOf(c) = request;
  heap.blocksInUse += 1;
  heap.bytesInUse += request;
  return vmPtr(c + kBlockHeaderSize);
}

void forget(VmAddr c) {
  heap.blocksInUse -= 1;
  heap.bytesInUse -= requestOf(c);
}

// Grows or shrinks chunk c where it stands; false when the space after it is taken.
bool resizeInPlace(VmAddr c, uint32_t size) {
  uint32_t have = chunkSize(c);
  VmAddr next = c + have;
  if (size <= have) {
    if (have - size < kMinChunk) return true;
    tagOf(c) = size | kInUse | (tagOf(c) & kPrevInUse);
    tagOf(c + size) = (have - size) | kInUse | kPrevInUse;
    freeChunk(c + size);
    return true;
  }
  if (next == heap.top) {
    if (heap.end - c < size) return false;
    heap.top = c + size;
    if (heap.top > heap.highWater) heap.highWater = heap.top;
    tagOf(c) = size | kInUse | (tagOf(c) & kPrevInUse);
    return true;
  }
  if (inUse(next) || have + chunkSize(next) < size) return false;
  uint32_t merged = have + chunkSize(next);
  unlinkFree(next);
  occupy(c, merged, size);
  return true;
}

}  // namespace

void* BlockAlloc(uint32_t size) {
  if (!heap.ready) heapInit();
  uint32_t need = chunkFor(size);
  VmAddr c = need && !injectedFailure(need) ? allocChunk(need) : 0;
  if (!c) RaiseError(err::kOutOfMemory);
  return payload(c, size);
}

void BlockFree(void* block) {
  if (!block) return;
  VmAddr c = chunkOf(block);
  checkBlock(c);
  forget(c);
  freeChunk(c);
}

void* BlockResize(void* block, uint32_t size) {
  if (!block) return BlockAlloc(size);
  if (size == 0) {
    // Callers store the result, so keeping the old block would leak it.
    BlockFree(block);
    return nullptr;
  }
  VmAddr c = chunkOf(block);
  checkBlock(c);
  uint32_t need = chunkFor(size);
  if (!need || injectedFailure(need)) RaiseError(err::kOutOfMemory);
  if (resizeInPlace(c, need)) {
    forget(c);
    return payload(c, size);
  }
  void* moved = BlockAlloc(size);
  const uint32_t kept = requestOf(c);
  std::memcpy(moved, block, kept < size ? kept : size);
  BlockFree(block);
  return moved;
}

void* BlockAllocZeroed(uint32_t count, uint32_t itemSize) {
  uint64_t total = uint64_t{count} * itemSize;
  if (total > UINT32_MAX) RaiseError(err::kOutOfMemory);
  void* block = BlockAlloc(static_cast<uint32_t>(total));
  std::memset(block, 0, static_cast<size_t>(total));
  return block;
}

void* BlockDuplicate(const void* bytes, uint32_t length) {
  void* block = BlockAlloc(length);
  if (length) std::memcpy(block, bytes, length);
  return block;
}

void* BlockEnsure(void** holder, uint32_t current, uint32_t wanted) {
  if (current >= wanted) return *holder;
  *holder = BlockResize(*holder, wanted);
  return *holder;
}

BlockHeapStats blockHeapStats() {
  if (!heap.ready) heapInit();
  return {heap.blocksInUse, heap.bytesInUse, heap.top, heap.freeBytes};
}

void blockFailAfter(uint32_t n) {
  heap.failCountdown = n;
  heap.failureInjected = false;
}

void blockByteBudget(uint64_t bytes) {
  heap.byteBudget = bytes;
  heap.bytesAsked = 0;
}

uint64_t blockAllocationCount() { return heap.allocations; }
bool blockFailureInjected() { return heap.failureInjected; }

void noteAllocationFailureAbsorbed() { heap.absorbed += 1; }
uint32_t absorbedAllocationFailures() { return heap.absorbed; }

BlockHeapMark blockHeapMark() {
  if (!heap.ready) heapInit();
  if (heap.freeBytes != 0) FatalError("Internal error: a heap mark taken with free blocks");
  return {heap.top, heap.blocksInUse, heap.bytesInUse};
}

void blockHeapRewind(const BlockHeapMark& mark) {
  heap.top = mark.top;
  heap.blocksInUse = mark.blocksInUse;
  heap.bytesInUse = mark.bytesInUse;
  std::memset(heap.smallBins, 0, sizeof heap.smallBins);
  std::memset(heap.largeBins, 0, sizeof heap.largeBins);
  std::memset(heap.smallMap, 0, sizeof heap.smallMap);
  heap.largeMap = 0;
  heap.freeBytes = 0;
  releasePagesAboveTop();
}

bool blockHeapConsistent() {
  if (!heap.ready) heapInit();
  uint32_t usedCount = 0;
  uint64_t freeBytes = 0;
  bool prevUsed = true;
  for (VmAddr c = kHeapStart; c != heap.top; c += chunkSize(c)) {
    uint32_t size = chunkSize(c);
    bool used = inUse(c);
    if (size < kMinChunk || size > heap.top - c) return false;
    if (static_cast<bool>(tagOf(c) & kPrevInUse) != prevUsed) return false;
    if (!used && (!prevUsed || word(c + size - 4) != size)) return false;  // unmerged or torn
    used ? (void)++usedCount : (void)(freeBytes += size);
    prevUsed = used;
  }
  return prevUsed && usedCount == heap.blocksInUse && freeBytes == heap.freeBytes;
}

std::vector<VmAddr> blocksInUse() {
  if (!heap.ready) heapInit();
  std::vector<VmAddr> blocks;
  for (VmAddr c = kHeapStart; c != heap.top; c += chunkSize(c)) {
    if (chunkSize(c) < kMinChunk || chunkSize(c) > heap.top - c) break;
    if (inUse(c)) blocks.push_back(c + kBlockHeaderSize);
  }
  return blocks;
}

}  // namespace korvel

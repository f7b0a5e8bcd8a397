#include "values/memory_block.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "base/errors.h"
#include "platform/process_exit.h"
#include "support/value_testing.h"
#include "values/arena.h"

namespace korvel {
namespace {

using testing::raisedBy;

// The top of the heap must match too, so a heap that freed its blocks but stayed extended counts
// as changed.
bool sameStats(const BlockHeapStats& a, const BlockHeapStats& b) {
  return a.blocksInUse == b.blocksInUse && a.bytesInUse == b.bytesInUse && a.heapTop == b.heapTop &&
         a.freeBytes == b.freeBytes;
}

TEST(MemoryBlock, HeaderRecordsRequestedSizeInsideTheArena) {
  auto* p = static_cast<uint8_t*>(BlockAlloc(37));
  std::memset(p, 0xAB, 37);
  EXPECT_EQ(BlockSize(p), 37u);
  // The size word sits 8 bytes before the pointer handed out and holds the 37 asked for, not a
  // rounded size.
  EXPECT_EQ(*reinterpret_cast<uint32_t*>(p - 8), 37u);
  EXPECT_EQ(vmAddr(p) % 8, 0u);
  EXPECT_TRUE(arenaContains(vmAddr(p), 37));
  BlockFree(p);
}

TEST(MemoryBlock, ResizeKeepsContentsWhetherItGrowsInPlaceOrMoves) {
  for (bool blocked : {false, true}) {
    auto* p = static_cast<uint8_t*>(BlockAlloc(40));
    // The values 1 to 40 are all nonzero, so a byte that was cleared rather than copied is
    // noticed.
    for (int i = 0; i < 40; i++) p[i] = static_cast<uint8_t>(i + 1);
    // A block right behind p forces the growth to move it.
    void* neighbour = blocked ? BlockAlloc(16) : nullptr;
    auto* q = static_cast<uint8_t*>(BlockResize(p, 100));
    EXPECT_EQ(BlockSize(q), 100u);
    EXPECT_EQ(q == p, !blocked) << "blocked=" << blocked;
    for (int i = 0; i < 40; i++) ASSERT_EQ(q[i], i + 1) << "blocked=" << blocked;
    auto* r = static_cast<uint8_t*>(BlockResize(q, 10));
    // Shrinking keeps the address in both rounds.
    EXPECT_EQ(r, q);
    EXPECT_EQ(BlockSize(r), 10u);
    for (int i = 0; i < 10; i++) ASSERT_EQ(r[i], i + 1);
    BlockFree(r);
    // In the first round neighbour is null, which BlockFree accepts.
    BlockFree(neighbour);
  }
}

TEST(MemoryBlock, NullAndZeroEdges) {
  BlockHeapStats before = blockHeapStats();
  BlockFree(nullptr);
  void* p = BlockResize(nullptr, 64);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(BlockSize(p), 64u);
  EXPECT_EQ(BlockResize(p, 0), nullptr);  // and the block is gone, not leaked
  EXPECT_TRUE(sameStats(blockHeapStats(), before));
  void* z = BlockAlloc(0);
  EXPECT_EQ(BlockSize(z), 0u);
  BlockFree(z);
}

TEST(MemoryBlock, ZeroedAndDuplicated) {
  auto* dirty = static_cast<uint8_t*>(BlockAlloc(64));
  // Memory that is reused without being cleared would show these 0xFF bytes below.
  std::memset(dirty, 0xFF, 64);
  BlockFree(dirty);
  auto* z = static_cast<uint32_t*>(BlockAllocZeroed(16, 4));  // likely reuses the dirty bytes
  EXPECT_EQ(BlockSize(z), 64u);
  for (int i = 0; i < 16; i++) EXPECT_EQ(z[i], 0u);
  const char text[] = "korvel";
  // Seven bytes are the six letters and the terminator, without which the string comparison would
  // run on.
  auto* d = static_cast<char*>(BlockDuplicate(text, 7));
  EXPECT_STREQ(d, "korvel");
  BlockFree(z);
  BlockFree(d);
}

TEST(MemoryBlock, EnsureGrowsOnlyWhenShort) {
  void* holder = BlockAlloc(8);
  void* same = BlockEnsure(&holder, 8, 8);
  EXPECT_EQ(same, holder);
  EXPECT_EQ(BlockSize(holder), 8u);
  // The holder is passed by address because growing may move the block; afterwards only the
  // updated pointer may be used.
  BlockEnsure(&holder, 8, 300);
  EXPECT_EQ(BlockSize(holder), 300u);
  BlockFree(holder);
}

TEST(MemoryBlock, FailuresRaiseOutOfMemoryAndChangeNothing) {
  void* kept = BlockAlloc(24);
  BlockHeapStats before = blockHeapStats();
  struct Case {
    const char* what;
    std::function<void()> action;
  } cases[] = {
      {"injected alloc",
       [] {
         blockFailAfter(1);
         BlockAlloc(10);
       }},
      {"injected resize",
       [&] {
         blockFailAfter(1);
         BlockResize(kept, 4000);
       }},
      {"larger than the arena", [] { BlockAlloc(0xFFFFFFF0u); }},
      {"count times size overflows", [] { BlockAllocZeroed(0x10000, 0x10000); }},
      {"zeroed larger than the arena", [] { BlockAllocZeroed(0x80000000u, 1); }},
  };
  for (auto& c : cases) {
    EXPECT_EQ(raisedBy(c.action), err::kOutOfMemory) << c.what;
    EXPECT_TRUE(sameStats(blockHeapStats(), before)) << c.what;
  }
  blockFailAfter(0);
  EXPECT_EQ(BlockSize(kept), 24u);
  BlockFree(kept);
}

TEST(MemoryBlock, FailureInjectionCountsCalls) {
  blockFailAfter(3);
  void* a = BlockAlloc(8);
  void* b = BlockAlloc(8);
  EXPECT_EQ(raisedBy([] { BlockAlloc(8); }), err::kOutOfMemory);
  void* c = BlockAlloc(8);  // the seam fires once
  for (void* p : {a, b, c}) BlockFree(p);
}

TEST(MemoryBlock, AllocationsAreCountedAndAnInjectedFailureIsKnown) {
  const uint64_t before = blockAllocationCount();
  blockFailAfter(2);
  void* a = BlockAlloc(8);
  EXPECT_FALSE(blockFailureInjected());
  EXPECT_EQ(raisedBy([] { BlockAlloc(8); }), err::kOutOfMemory);
  EXPECT_TRUE(blockFailureInjected());
  a = BlockResize(a, 4000);
  EXPECT_EQ(blockAllocationCount() - before, 3u) << "two allocations and a resize";
  blockFailAfter(0);
  EXPECT_FALSE(blockFailureInjected()) << "a new setting forgets the failure";
  BlockFree(a);
}

TEST(MemoryBlock, AByteBudgetFailsEveryAllocationPastIt) {
  blockByteBudget(1000);
  void* a = BlockAlloc(600);
  EXPECT_EQ(raisedBy([] { BlockAlloc(600); }), err::kOutOfMemory);
  EXPECT_EQ(raisedBy([] { BlockAlloc(8); }), err::kOutOfMemory) << "spent stays spent";
  EXPECT_EQ(raisedBy([&] { a = BlockResize(a, 700); }), err::kOutOfMemory);
  blockByteBudget(0);
  void* b = BlockAlloc(600);
  a = BlockResize(a, 700);
  for (void* p : {a, b}) BlockFree(p);
}

// The fuzz targets run program after program in one arena: what a run allocated is forgotten at
// once, and the heap is as it was at the mark, consistent and handing out the same blocks again.
TEST(MemoryBlock, ARewindForgetsEveryBlockSinceTheMark) {
  EXPECT_EXIT(
      {
        void* kept = BlockAlloc(100);  // in a fresh process: nothing was ever freed
        BlockHeapStats atMark = blockHeapStats();
        BlockHeapMark mark = blockHeapMark();
        void* first = BlockAlloc(300);
        void* second = BlockAlloc(5000);
        BlockFree(first);  // a free chunk below top, which the rewind must forget too
        BlockAlloc(20);
        (void)second;
        blockHeapRewind(mark);
        bool same = sameStats(blockHeapStats(), atMark) && blockHeapConsistent();
        void* again = BlockAlloc(300);
        bool reused = again == first && BlockSize(kept) == 100;
        std::exit(same && reused ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(MemoryBlock, AMarkOnAHeapWithFreeBlocksIsFatal) {
  EXPECT_EXIT(
      {
        void* a = BlockAlloc(64);
        BlockAlloc(64);
        BlockFree(a);
        blockHeapMark();
      },
      ::testing::ExitedWithCode(kFatalErrorExitCode), "Internal error: a heap mark taken with free blocks");
}

TEST(MemoryBlock, FreedNeighboursCoalesceAndAreReused) {
  BlockHeapStats start = blockHeapStats();
  void* a = BlockAlloc(2000);
  void* b = BlockAlloc(3000);
  void* guard = BlockAlloc(16);  // keeps a and b off the top
  BlockFree(a);
  BlockFree(b);
  void* c = BlockAlloc(4900);  // fits only in a and b merged
  // Space at the top would also satisfy the request; only the address of a shows that the merged
  // hole was taken.
  EXPECT_EQ(c, a);
  BlockFree(c);
  BlockFree(guard);
  EXPECT_TRUE(sameStats(blockHeapStats(), start));
}

TEST(MemoryBlock, LargeRequestsTakeTheBestFit) {
  void* big = BlockAlloc(3000);
  void* g1 = BlockAlloc(16);
  void* snug = BlockAlloc(1500);
  void* g2 = BlockAlloc(16);
  BlockFree(big);
  BlockFree(snug);
  // Both holes can hold 1400 bytes, and the 1500-byte one leaves less over. The 16-byte guards
  // keep the holes from merging with each other or with the top.
  void* p = BlockAlloc(1400);
  EXPECT_EQ(p, snug);
  for (void* q : {p, g1, g2}) BlockFree(q);
}

TEST(MemoryBlock, FreeingAForeignPointerIsFatal) {
  EXPECT_EXIT(
      {
        void* p = BlockAlloc(32);
        BlockFree(p);
        BlockFree(p);
      },
      ::testing::ExitedWithCode(kFatalErrorExitCode), "Internal error: a memory block was freed twice");
}

// A program that writes through a corrupt cell can overwrite the words the heap keeps in a free
// chunk (its list links, the size it repeats at its end); the heap must stop on them, not follow
// them.
TEST(MemoryBlock, OverwrittenWordsOfAFreeChunkAreFatal) {
  struct Case {
    const char* what;
    int32_t wordOffset;  // from the freed block (a 64-byte chunk), in bytes
    bool freeNeighbour;  // met when the block after it is freed, instead of on the next allocation
  };
  const Case cases[] = {
      {"next link", -8, false},
      {"previous link", 0, false},
      {"repeated size", 64 - 8 - 4, true},
  };
  for (const Case& c : cases) {
    EXPECT_EXIT(
        {
          auto* guard = BlockAlloc(64);
          auto* freed = static_cast<uint8_t*>(BlockAlloc(64 - 8));
          void* after = BlockAlloc(64);
          BlockAlloc(64);  // keeps `after` from the top
          BlockFree(freed);
          uint32_t wild = 0x7FFFFFF0;
          std::memcpy(freed + c.wordOffset, &wild, 4);
          if (c.freeNeighbour) {
            BlockFree(after);
          } else {
            BlockAlloc(64 - 8);
          }
          (void)guard;
        },
        ::testing::ExitedWithCode(kFatalErrorExitCode), "Internal error: the memory heap is corrupt")
        << c.what;
  }
}

// A long random churn must neither overlap live blocks nor lose space: once everything is freed
// the heap is back where it began.
TEST(MemoryBlock, ChurnOfAMillionOperationsLeavesTheHeapAsItWas) {
  BlockHeapStats start = blockHeapStats();
  std::mt19937 rng(12345);
  struct Live {
    uint8_t* p;
    uint32_t size;
    uint8_t fill;
  };
  std::vector<Live> live;
  // Samples every 97th byte and the last one, where an overlap with the following block would
  // show. A failed ASSERT leaves only the lambda, not the test.
  auto check = [](const Live& l) {
    for (uint32_t i = 0; i < l.size; i += 97) ASSERT_EQ(l.p[i], l.fill);
    if (l.size) {
      ASSERT_EQ(l.p[l.size - 1], l.fill);
    }
  };
  for (int op = 0; op < 1000000; op++) {
    if (op % 20000 == 0) {
      ASSERT_TRUE(blockHeapConsistent()) << "after " << op << " operations";
    }
    uint32_t r = rng();
    // Below 50 live blocks it always allocates, so the modulo by live.size() never sees 0; at 4000
    // it stops allocating.
    bool allocate = live.size() < 50 || (live.size() < 4000 && r % 100 < 52);
    if (allocate) {
      // One request in 16 is large, 1024 to 21023 bytes; the rest are 0 to 299.
      uint32_t size = r % 16 == 0 ? 1024 + (rng() % 20000) : rng() % 300;
      auto fill = static_cast<uint8_t>(op);
      auto* p = static_cast<uint8_t*>(BlockAlloc(size));
      std::memset(p, fill, size);
      live.push_back({p, size, fill});
      continue;
    }
    size_t i = rng() % live.size();
    check(live[i]);
    if (r % 7 == 0) {
      uint32_t size = rng() % 5000;
      uint32_t keep = std::min(size, live[i].size);
      auto* q = static_cast<uint8_t*>(BlockResize(live[i].p, size));
      // Resizing to 0 has already freed the block, so its entry is dropped by moving the last one
      // into its place.
      if (size == 0) {
        ASSERT_EQ(q, nullptr);
        live[i] = live.back();
        live.pop_back();
        continue;
      }
      for (uint32_t k = 0; k < keep; k += 61) ASSERT_EQ(q[k], live[i].fill);
      // The whole new size is refilled, since bytes gained by growing have no defined content and
      // the next check reads them.
      std::memset(q, live[i].fill, size);
      live[i] = {q, size, live[i].fill};
      continue;
    }
    BlockFree(live[i].p);
    live[i] = live.back();
    live.pop_back();
  }
  for (const Live& l : live) {
    check(l);
    BlockFree(l.p);
  }
  EXPECT_TRUE(blockHeapConsistent());
  EXPECT_TRUE(sameStats(blockHeapStats(), start));
}

}  // namespace
}  // namespace korvel

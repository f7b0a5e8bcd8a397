// The VM address space: every byte a B-code program can address lives in one reserved region of the
// host, and a VM address is a 32-bit number. Cells, string slots, frame links and the relocated
// string pointer table hold such addresses, so the layouts stay those of a 32-bit machine.
#pragma once

#include <cstdint>

namespace korvel {

using VmAddr = uint32_t;

// VM addresses of arena bytes lie in [kArenaStart, kArenaStart + kArenaSize) whatever host address
// the reservation got, so range checks do not depend on where the kernel placed it.
inline constexpr VmAddr kArenaStart = 0x10000000;
inline constexpr uint32_t kArenaSize = 0x40000000;  // 1 GiB

// The first bytes of the arena hold values that live for the whole process and must have a VM
// address (the shared empty string); the block allocator starts after them. The region is zero
// when reserved.
inline constexpr VmAddr kStaticArea = kArenaStart;
inline constexpr uint32_t kStaticAreaSize = 64;
// Its fixed places: the shared empty string (count and length words) and the empty table of shared
// channels that routines without one of their own use (count 0).
inline constexpr VmAddr kEmptyStringAddr = kStaticArea;
inline constexpr VmAddr kEmptySharedChannelsAddr = kStaticArea + 32;

namespace detail {
// host address = arenaBias + VM address. Zero when the reservation landed at kArenaStart, so that
// VM addresses are host addresses and external routines can follow the pointers they are handed.
extern uintptr_t arenaBias;
}  // namespace detail

// Reserves the arena once; later calls do nothing. Exits with a message when no region can be had.
void arenaInit();

// True when the reservation landed at its preferred place (VM addresses are host addresses).
bool arenaIsIdentityMapped();

template <class T = uint8_t>
inline T* vmPtr(VmAddr addr) {
  return reinterpret_cast<T*>(detail::arenaBias + addr);
}

inline VmAddr vmAddr(const void* host) {
  return static_cast<VmAddr>(reinterpret_cast<uintptr_t>(host) - detail::arenaBias);
}

// True when [addr, addr + length) lies inside the arena; the raw-memory built-ins use it so that a
// program cannot make the run-time touch host memory outside the VM address space.
inline bool arenaContains(VmAddr addr, uint64_t length) {
  return addr >= kArenaStart && length <= kArenaSize && addr - kArenaStart <= kArenaSize - length;
}

}  // namespace korvel

// The VM address space: every byte a B-code program can address lives in one reserved region of the
// host, and a VM address is a 32-bit number. Cells, string slots, frame links and the relocated
// string pointer table hold such addresses, so the layouts stay those of a 32-bit machine.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace korvel {

using VmAddr = uint32_t;

// VM addresses of arena bytes lie in [kArenaStart, kArenaStart + arenaSize()) whatever host address
// the reservation got, so range checks do not depend on where the kernel placed it.
inline constexpr VmAddr kArenaStart = 0x10000000;
// The arena is 1 GiB where the process may have that much address space. Under an address-space
// limit (ulimit -v) it is halved until it fits beside what the rest of the process needs, down to
// a floor of 16 MiB: every program test runs in an arena of 1 MiB (the 200000-byte stack, the
// image and the strings of the largest of them), and the whole suite, the allocator's tests of a
// million operations among them, in 8 MiB.
inline constexpr uint32_t kArenaLargestSize = 0x40000000;
inline constexpr uint32_t kArenaSmallestSize = 16u << 20;
// What the rest of the process maps after the arena has been reserved: Qt with its plug-ins and
// fonts, the C++ heap, thread stacks. A program that only draws and writes files takes about
// 20 MiB more; the threads of file dialogs, sound and print jobs take up to 150 MiB, most of it
// heaps that the C library reserves per thread and does without when the limit refuses them.
// With 64 MiB a print job ran out of memory and sound could not reach its server under a limit of
// 300 MiB; with 96 MiB every program test runs.
inline constexpr uint64_t kRoomBesideArena = 96u << 20;

// The first bytes of the arena hold values that live for the whole process and must have a VM
// address (the shared empty string); the block allocator starts after them. The region is zero
// when reserved.
inline constexpr VmAddr kStaticArea = kArenaStart;
inline constexpr uint32_t kStaticAreaSize = 64;
// Its fixed places: the shared empty string (count and length words) and the empty table of shared
// channels that routines without one of their own use (count 0).
inline constexpr VmAddr kEmptyStringAddr = kStaticArea;
inline constexpr VmAddr kEmptySharedChannelsAddr = kStaticArea + 32;

// The setting that asks for a smaller arena, in MiB (1 to 1024): for trying how a program copes
// when its memory runs out.
inline constexpr const char* kVmMemoryVariable = "KORVEL_VM_MEMORY";

namespace detail {
// host address = arenaBias + VM address. Zero when the reservation landed at kArenaStart, so that
// VM addresses are host addresses and external routines can follow the pointers they are handed.
extern uintptr_t arenaBias;
// The size reserved; 0 before arenaInit, so that nothing counts as inside the arena.
extern uint32_t arenaSize;
}  // namespace detail

// Reserves the arena once; later calls do nothing. Exits with code 1 and one line on standard error
// when not even the smallest arena can be had.
void arenaInit();

// True when the reservation landed at its preferred place (VM addresses are host addresses).
bool arenaIsIdentityMapped();

inline uint32_t arenaSize() { return detail::arenaSize; }

// The size to reserve first: `wanted` (1 GiB, or what the setting asks for), halved while it and
// kRoomBesideArena do not fit in `spaceLeft` bytes of address space, but not below the floor
// (nor below `wanted` when that is smaller); none when even that does not fit.
std::optional<uint32_t> arenaSizeToTry(uint32_t wanted, uint64_t spaceLeft);

// The size KORVEL_VM_MEMORY asks for, or kArenaLargestSize when it is unset or empty. A value that
// is no number of MiB from 1 to 1024 is refused with `refusal` set to the line that says so.
uint32_t wantedArenaSize(const char* setting, std::string& refusal);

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
  // An address below the arena wraps to an offset beyond any arena. One comparison with the size in
  // memory: the dispatch loop inlines this, and a form that holds the size in a register costs its
  // numeric handlers 4 % (measured on bench/vm).
  return length <= UINT32_MAX && uint64_t{addr - kArenaStart} + length <= arenaSize();
}

}  // namespace korvel

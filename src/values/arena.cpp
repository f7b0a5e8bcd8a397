#include "values/arena.h"

#include <sys/mman.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace korvel {

namespace detail {
uintptr_t arenaBias = 0;
}

namespace {
bool reserved = false;
bool identityMapped = false;

void* reserveAt(void* hint, int extraFlags) {
  return mmap(hint, kArenaSize, PROT_READ | PROT_WRITE,
              MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | extraFlags, -1, 0);
}
}  // namespace

void arenaInit() {
  if (reserved) return;
  void* want = reinterpret_cast<void*>(uintptr_t{kArenaStart});
  void* got = reserveAt(want, MAP_FIXED_NOREPLACE);
  // Kernels before 4.17 ignore MAP_FIXED_NOREPLACE and treat the address as a hint, so the address
  // returned is what tells whether the preferred place was taken.
  if (got != MAP_FAILED && got != want) {
    munmap(got, kArenaSize);
    got = MAP_FAILED;
  }
  if (got == MAP_FAILED) got = reserveAt(nullptr, 0);
  if (got == MAP_FAILED) {
    std::fprintf(stderr, "Couldn't reserve the VM address space: %s\n", std::strerror(errno));
    std::exit(1);
  }
  identityMapped = got == want;
  detail::arenaBias = reinterpret_cast<uintptr_t>(got) - kArenaStart;
  reserved = true;
}

bool arenaIsIdentityMapped() { return identityMapped; }

}  // namespace korvel

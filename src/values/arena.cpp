#include "values/arena.h"

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace korvel {

namespace detail {
uintptr_t arenaBias = 0;
uint32_t arenaSize = 0;
}  // namespace detail

namespace {
constexpr uint32_t kMiB = 1u << 20;

bool reserved = false;
bool identityMapped = false;

void* reserveAt(void* hint, uint32_t size, int extraFlags) {
  return mmap(hint, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | extraFlags, -1, 0);
}

// At the preferred place, else anywhere.
void* reserve(uint32_t size) {
  void* want = reinterpret_cast<void*>(uintptr_t{kArenaStart});
  void* got = reserveAt(want, size, MAP_FIXED_NOREPLACE);
  // Kernels before 4.17 ignore MAP_FIXED_NOREPLACE and treat the address as a hint, so the address
  // returned is what tells whether the preferred place was taken.
  if (got != MAP_FAILED && got != want) {
    munmap(got, size);
    got = MAP_FAILED;
  }
  if (got == MAP_FAILED) got = reserveAt(nullptr, size, 0);
  return got;
}

// The limit is not all that can refuse a mapping (overcommit rules, a full address space), so
// smaller arenas are tried down to the floor; `size` is left at the size of the last try.
void* reserveHalving(uint32_t& size, uint32_t floor) {
  for (;; size /= 2) {
    void* got = reserve(size);
    if (got != MAP_FAILED || size / 2 < floor) return got;
  }
}

// The address space the process is allowed beyond what it has mapped now: RLIMIT_AS counts every
// mapping, the arena's and those of the libraries already loaded.
uint64_t addressSpaceLeft() {
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return UINT64_MAX;
  uint64_t mappedPages = 0;
  if (std::FILE* statm = std::fopen("/proc/self/statm", "re")) {
    if (std::fscanf(statm, "%lu", &mappedPages) != 1) mappedPages = 0;
    std::fclose(statm);
  }
  const uint64_t mapped = mappedPages * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
  return limit.rlim_cur > mapped ? limit.rlim_cur - mapped : 0;
}

[[noreturn]] void cannotReserve(const std::string& why) {
  std::fprintf(stderr, "Couldn't reserve the VM address space: %s\n", why.c_str());
  std::exit(1);
}

std::string mib(uint64_t bytes) { return std::to_string(bytes / kMiB) + " MiB"; }

// The smallest arena tried: a size asked for below the floor is taken as it is.
uint32_t smallestArena(uint32_t wanted) { return wanted < kArenaSmallestSize ? wanted : kArenaSmallestSize; }
}  // namespace

std::optional<uint32_t> arenaSizeToTry(uint32_t wanted, uint64_t spaceLeft) {
  const uint32_t floor = smallestArena(wanted);
  uint32_t size = wanted;
  while (size / 2 >= floor && size + kRoomBesideArena > spaceLeft) size /= 2;
  if (size + kRoomBesideArena > spaceLeft) return std::nullopt;
  return size;
}

uint32_t wantedArenaSize(const char* setting, std::string& refusal) {
  refusal.clear();
  if (setting == nullptr || *setting == '\0') return kArenaLargestSize;
  const std::string_view text(setting);
  uint32_t megabytes = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), megabytes);
  if (error == std::errc() && end == text.data() + text.size() && megabytes >= 1 &&
      megabytes <= kArenaLargestSize / kMiB) {
    return megabytes * kMiB;
  }
  refusal = std::string(kVmMemoryVariable) + "=" + setting +
            ": no number of MiB from 1 to 1024; the program's memory is as large as the process may have";
  return kArenaLargestSize;
}

void arenaInit() {
  if (reserved) return;
  std::string refusal;
  const uint32_t wanted = wantedArenaSize(std::getenv(kVmMemoryVariable), refusal);
  if (!refusal.empty()) std::fprintf(stderr, "%s\n", refusal.c_str());
  const uint64_t spaceLeft = addressSpaceLeft();
  const std::optional<uint32_t> first = arenaSizeToTry(wanted, spaceLeft);
  const uint32_t floor = smallestArena(wanted);
  if (!first) {
    cannotReserve("the address-space limit (ulimit -v) leaves " + mib(spaceLeft) + "; the run-time needs " +
                  mib(floor) + " for the program's memory and " + mib(kRoomBesideArena) + " beside it");
  }
  uint32_t size = *first;
  void* got = reserveHalving(size, floor);
  if (got == MAP_FAILED) cannotReserve("not even " + mib(size) + " could be mapped: " + std::strerror(errno));
  identityMapped = got == reinterpret_cast<void*>(uintptr_t{kArenaStart});
  detail::arenaBias = reinterpret_cast<uintptr_t>(got) - kArenaStart;
  detail::arenaSize = size;
  reserved = true;
}

bool arenaIsIdentityMapped() { return identityMapped; }

}  // namespace korvel

#include "builtins/numeric_random.h"

#include <unistd.h>

#include <cstdlib>
#include <ctime>

namespace korvel {

namespace {

constexpr uint32_t kRandomMultiplier = 1220703125;  // 5^13, hexadecimal 48C27395

uint32_t RandomSeed = kInitialRandomSeed;

}  // namespace

void seedRandom() { RandomSeed = kInitialRandomSeed; }

double advanceRandom(uint32_t& seed) {
  seed = seed * kRandomMultiplier + 1;
  return static_cast<double>(seed >> 1) / 2147483648.0;
}

double nextRandom() { return advanceRandom(RandomSeed); }

// All modulo 2^32: the products and sums wrap as the unsigned words they are.
void reseedRandom() {
  auto r = static_cast<uint32_t>(std::rand());
  auto pid = static_cast<uint32_t>(getpid());
  auto now = static_cast<uint32_t>(std::time(nullptr));
  RandomSeed = r * pid + RandomSeed + now;
}

}  // namespace korvel

// The pseudo-random generator: one 32-bit state word, a multiplicative congruential step with the
// multiplier 5^13, and 31 bits of each state as the value.
#pragma once

#include <cstdint>

namespace korvel {

inline constexpr uint32_t kInitialRandomSeed = 0xFFFF0000;

// Resets the state to FFFF0000: interpreter start-up calls it before every program start, so a
// program that never reseeds sees the same sequence on every run.
void seedRandom();

// Advances the state and returns the next value, a double in [0, 1) with 31 significant bits.
double nextRandom();

// Mixes the clock and the process id into the state (built-in 240); the old state takes part.
void reseedRandom();

// The generator's step on a given state, for tests and for nextRandom.
double advanceRandom(uint32_t& seed);

}  // namespace korvel

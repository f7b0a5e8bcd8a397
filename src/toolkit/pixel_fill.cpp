#include "toolkit/pixel_fill.h"

#include <cstring>

namespace korvel {

namespace {
using EightWords = uint32_t __attribute__((vector_size(32)));
using FourWords = uint32_t __attribute__((vector_size(16)));

// Runs of eight words or more are stored eight at a time, the last eight overlapping what is
// already stored, so that no run ends in a word-by-word loop; shorter runs take two overlapping
// stores of four. Compiled into each of the loops below for its processor.
[[gnu::always_inline]] inline void fillWords(uint32_t* pixels, size_t count, uint32_t word) {
  if (count >= 8) {
    const EightWords words = EightWords{} + word;
    uint32_t* const end = pixels + count;
    // The first eight words stored as they lie, then the rest from a 32-byte boundary on, so that
    // no store but the first and the last straddles two cache lines.
    std::memcpy(pixels, &words, sizeof words);
    pixels = reinterpret_cast<uint32_t*>((reinterpret_cast<uintptr_t>(pixels) + sizeof words) &
                                         ~uintptr_t{sizeof words - 1});
    for (; end - pixels >= 32; pixels += 32) {
      std::memcpy(pixels, &words, sizeof words);
      std::memcpy(pixels + 8, &words, sizeof words);
      std::memcpy(pixels + 16, &words, sizeof words);
      std::memcpy(pixels + 24, &words, sizeof words);
    }
    for (; end - pixels >= 8; pixels += 8) std::memcpy(pixels, &words, sizeof words);
    if (pixels < end) std::memcpy(end - 8, &words, sizeof words);
    return;
  }
  if (count >= 4) {
    const FourWords words = FourWords{} + word;
    std::memcpy(pixels, &words, sizeof words);
    std::memcpy(pixels + count - 4, &words, sizeof words);
    return;
  }
  for (size_t i = 0; i < count; i++) pixels[i] = word;
}

[[gnu::always_inline]] inline void fillRows(uint32_t* first, ptrdiff_t stride, size_t rows, size_t count,
                                            uint32_t word) {
  for (size_t i = 0; i < rows; i++, first += stride) fillWords(first, count, word);
}

// With 32-byte stores, on processors that have them.
[[gnu::target("avx2")]] void fillWide(uint32_t* first, ptrdiff_t stride, size_t rows, size_t count, uint32_t word) {
  fillRows(first, stride, rows, count, word);
}
// With the stores every x86-64 processor has.
void fillNarrow(uint32_t* first, ptrdiff_t stride, size_t rows, size_t count, uint32_t word) {
  fillRows(first, stride, rows, count, word);
}

using Fill = void (*)(uint32_t*, ptrdiff_t, size_t, size_t, uint32_t);

Fill chosenFill() {
  static const Fill chosen = __builtin_cpu_supports("avx2") ? fillWide : fillNarrow;
  return chosen;
}
}  // namespace

void fillPixels(uint32_t* pixels, size_t count, uint32_t word) { chosenFill()(pixels, 0, 1, count, word); }

void fillPixelRows(uint32_t* first, ptrdiff_t stride, size_t rows, size_t count, uint32_t word) {
  chosenFill()(first, stride, rows, count, word);
}

}  // namespace korvel

// Filling a run of a surface's pixel words with one word: the loop under every rectangle, every
// row of a filled shape and every text background, so it stores whole vectors, with the wide
// vectors of the processor where it has them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace korvel {

void fillPixels(uint32_t* pixels, size_t count, uint32_t word);
// The same run in `rows` rows, `stride` words apart, from `first` on: a block.
void fillPixelRows(uint32_t* first, ptrdiff_t stride, size_t rows, size_t count, uint32_t word);

}  // namespace korvel

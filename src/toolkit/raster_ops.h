// The drawing modes as operations on the surface's pixel words (0xFFRRGGBB), one type per kind of
// operation so that the loops that paint runs are compiled for each: every mode either replaces
// the pixel, ANDs it with a mask or XORs it with one. Included by the rasterizer's files only.
#pragma once

#include <cstdint>

#include "toolkit/draw_tools.h"

namespace korvel::raster {

inline constexpr uint32_t kOpaque = 0xFF000000;

struct Replace {
  uint32_t word;
  uint32_t operator()(uint32_t) const { return word; }
};

struct AndWith {
  uint32_t mask;  // keeps the alpha bits
  uint32_t operator()(uint32_t pixel) const { return pixel & mask; }
};

struct XorWith {
  uint32_t mask;  // leaves the alpha bits alone
  uint32_t operator()(uint32_t pixel) const { return pixel ^ mask; }
};

// Calls `paint` with the operation that draws `colour` in `mode`.
template <typename Paint>
void withModeOperation(DrawingMode mode, Colour colour, Paint&& paint) {
  const uint32_t c = colour & 0xFFFFFF;
  switch (mode) {
    case DrawingMode::kCopy: return paint(Replace{kOpaque | c});
    case DrawingMode::kAnd: return paint(AndWith{kOpaque | c});
    case DrawingMode::kXor: return paint(XorWith{c});
    case DrawingMode::kWhite: return paint(Replace{kOpaque | kWhite});
    case DrawingMode::kInvertedPen: return paint(Replace{kOpaque | (~c & 0xFFFFFF)});
    case DrawingMode::kNotAnd: return paint(AndWith{kOpaque | (~c & 0xFFFFFF)});
    // not (D xor P) flips every colour bit of D xor P: D xor (not P).
    case DrawingMode::kNotXor: return paint(XorWith{~c & 0xFFFFFF});
    case DrawingMode::kBlack: return paint(Replace{kOpaque | kBlack});
  }
  return paint(Replace{kOpaque | c});
}

}  // namespace korvel::raster

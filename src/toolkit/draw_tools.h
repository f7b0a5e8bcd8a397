// The drawing tools every drawable object carries: ten 32-bit words, in the order the toolkit's
// callers read and write them, with the defaults every new window gets.
#pragma once

#include <cstdint>
#include <cstring>

namespace korvel {

// Colours are 0x00RRGGBB.
using Colour = uint32_t;

inline constexpr Colour kBlack = 0x000000;
inline constexpr Colour kWhite = 0xFFFFFF;

// Pen patterns.
inline constexpr int32_t kPenHollow = 1;
inline constexpr int32_t kPenSolid = 2;
inline constexpr int32_t kPenDotted = 9;  // dotted only while the pen style is 0

// Pen styles.
inline constexpr int32_t kPenStyleSolid = 0;
inline constexpr int32_t kPenStyleDotted = 1;
inline constexpr int32_t kPenStyleDashed = 2;

// Brush patterns: 0, 1 and 10 are hollow; 3 to 8 the hatches.
inline constexpr int32_t kBrushHollow = 0;
inline constexpr int32_t kBrushSolid = 2;
inline constexpr int32_t kBrushHorizontal = 3;
inline constexpr int32_t kBrushVertical = 4;
inline constexpr int32_t kBrushForwardDiagonal = 5;
inline constexpr int32_t kBrushBackwardDiagonal = 6;
inline constexpr int32_t kBrushCross = 7;
inline constexpr int32_t kBrushDiagonalCross = 8;

// Drawing modes; any other value copies.
enum class DrawingMode : int32_t {
  kCopy = 0,
  kAnd = 1,
  kXor = 2,
  kWhite = 3,
  kInvertedPen = 4,
  kNotAnd = 5,
  kNotXor = 6,
  kBlack = 7,
};

struct DrawTools {
  int32_t penWidth = 1;
  int32_t penPattern = kPenSolid;
  int32_t penStyle = kPenStyleSolid;
  Colour penColour = kBlack;  // also the text colour
  int32_t brushPattern = kBrushSolid;
  Colour brushColour = kWhite;
  int32_t drawingMode = 0;
  Colour foregroundColour = kBlack;
  Colour backgroundColour = kWhite;  // the background of opaque text
  int32_t opaqueText = 1;

  // The words compared as five 64-bit ones, which the compiler does in place (a memcmp() of the
  // block it leaves to the library): every fill in a colour number compares the tools it gives
  // with those in place, on the window and on its pixmap.
  bool operator==(const DrawTools& other) const {
    uint64_t a[5];
    uint64_t b[5];
    std::memcpy(a, this, sizeof a);
    std::memcpy(b, &other, sizeof b);
    uint64_t differ = 0;
    for (int i = 0; i < 5; i++) differ |= a[i] ^ b[i];
    return differ == 0;
  }
};

static_assert(sizeof(DrawTools) == 10 * sizeof(int32_t), "the tools are ten 32-bit words");

}  // namespace korvel

// Raster operations: how a block transfer combines each source pixel with the destination pixel
// it lands on. The codes are the ternary raster operations of the classic device-context model, so
// that callers written for it pass the numbers they know. Bits 16 to 23 of a code are the truth
// table of its function: bit P·4 + S·2 + D holds the result for pattern bit P, source bit S and
// destination bit D. The function works on every bit of the 24 colour bits on its own, so on our
// RGB surfaces "not" turns black into white and red into cyan.
//
// Block transfers here have no brush, so only the sixteen operations that ignore the pattern are
// taken. What each does to a destination pixel D, given the source pixel S:
//
//   BLACKNESS    0x00000042  D becomes black, whatever S is
//   SRCAND       0x008800C6  D keeps only the bits that are set in S as well (S and D)
//   SRCERASE     0x00440328  the bits of S that D does not have (S and not D)
//                0x00220000  the bits of D that S does not have (not S and D)
//                0x00AA0000  D is left as it is
//   SRCINVERT    0x00660046  the bits in which S and D differ (S xor D); twice restores D
//   SRCPAINT     0x00EE0086  the bits set in either (S or D)
//   NOTSRCERASE  0x001100A6  the bits set in neither (not (S or D))
//                0x00990000  the bits in which S and D agree (not (S xor D))
//   DSTINVERT    0x00550009  D inverted, whatever S is (not D)
//                0x00DD0000  S, plus every bit D does not have (S or not D)
//   NOTSRCCOPY   0x00330008  S inverted (not S)
//   MERGEPAINT   0x00BB0226  D, plus every bit S does not have (not S or D)
//                0x00770000  every bit except those set in both (not (S and D))
//   WHITENESS    0x00FF0062  D becomes white, whatever S is
//   SRCCOPY      0x00CC0020  S replaces D
#pragma once

#include <cstdint>

#include "toolkit/draw_tools.h"

namespace korvel {

namespace rop {
inline constexpr uint32_t kBlackness = 0x00000042;
inline constexpr uint32_t kSrcAnd = 0x008800C6;
inline constexpr uint32_t kSrcErase = 0x00440328;
inline constexpr uint32_t kNotSrcAndDst = 0x00220000;
inline constexpr uint32_t kDst = 0x00AA0000;
inline constexpr uint32_t kSrcInvert = 0x00660046;
inline constexpr uint32_t kSrcPaint = 0x00EE0086;
inline constexpr uint32_t kNotSrcErase = 0x001100A6;
inline constexpr uint32_t kNotSrcXorDst = 0x00990000;
inline constexpr uint32_t kDstInvert = 0x00550009;
inline constexpr uint32_t kSrcOrNotDst = 0x00DD0000;
inline constexpr uint32_t kNotSrcCopy = 0x00330008;
inline constexpr uint32_t kMergePaint = 0x00BB0226;
inline constexpr uint32_t kNotSrcAndNotDst = 0x00770000;  // not (S and D)
inline constexpr uint32_t kWhiteness = 0x00FF0062;
inline constexpr uint32_t kSrcCopy = 0x00CC0020;
}  // namespace rop

// Whether the operation's result depends on the source and destination only.
bool ignoresPattern(uint32_t rasterOperation);

// Whether the destination's result depends on the source at all.
bool readsSource(uint32_t rasterOperation);

// The colour a destination pixel gets: the operation's function applied to each of the 24 colour
// bits of `source` and `destination` (0x00RRGGBB). The pattern is taken as 0 for an operation that
// does not ignore it; callers check ignoresPattern() first.
Colour applyRasterOperation(uint32_t rasterOperation, Colour source, Colour destination);

}  // namespace korvel

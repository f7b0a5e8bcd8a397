// Filling runs of pixel words: every length from none to past the widest stores, at every
// alignment of a vector, fills exactly its words and not one beside them.
#include "toolkit/pixel_fill.h"

#include <gtest/gtest.h>

#include <vector>

namespace korvel {
namespace {

TEST(FillPixels, FillsExactlyTheRunAtEveryLengthAndAlignment) {
  constexpr uint32_t kGuard = 0x12345678;
  constexpr uint32_t kWord = 0xFF00FF00;
  constexpr size_t kMargin = 16;
  for (size_t offset = 0; offset < 8; offset++) {
    for (size_t count = 0; count <= 100; count++) {
      std::vector<uint32_t> words(kMargin + offset + count + kMargin, kGuard);
      fillPixels(words.data() + kMargin + offset, count, kWord);
      for (size_t i = 0; i < words.size(); i++) {
        const bool inside = i >= kMargin + offset && i < kMargin + offset + count;
        ASSERT_EQ(words[i], inside ? kWord : kGuard) << "offset " << offset << ", count " << count << ", word " << i;
      }
    }
  }
}

TEST(FillPixels, FillsABlockOfRowsAndNothingBesideIt) {
  constexpr uint32_t kGuard = 0x12345678;
  constexpr uint32_t kWord = 0xFF0000FF;
  constexpr int kStride = 50;
  for (int rows = 0; rows <= 5; rows++) {
    for (int count = 0; count <= 40; count += 3) {
      std::vector<uint32_t> words(kStride * 8, kGuard);
      fillPixelRows(words.data() + kStride + 2, kStride, static_cast<size_t>(rows), static_cast<size_t>(count), kWord);
      for (int y = 0; y < 8; y++) {
        for (int x = 0; x < kStride; x++) {
          const bool inside = y >= 1 && y < 1 + rows && x >= 2 && x < 2 + count;
          ASSERT_EQ(words[static_cast<size_t>(y * kStride + x)], inside ? kWord : kGuard)
              << rows << " rows of " << count << ", at " << x << "," << y;
        }
      }
    }
  }
}

}  // namespace
}  // namespace korvel

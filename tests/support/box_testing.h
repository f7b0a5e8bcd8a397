// Helpers of the box keep and box show tests: image strings laid out by hand and colours by
// letter.
#pragma once

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "graphics/image_record.h"
#include "toolkit/draw_tools.h"

namespace korvel::test {

using Bytes = std::vector<uint8_t>;

inline constexpr Colour kRed = 0xFF0000;
inline constexpr Colour kGreen = 0x00FF00;
inline constexpr Colour kBlue = 0x0000FF;

inline const std::map<char, Colour>& letterColours() {
  static const std::map<char, Colour> colours = {{'#', kBlack}, {'.', kWhite},   {'R', kRed},     {'G', kGreen},
                                                 {'B', kBlue},  {'Y', 0xFFFF00}, {'C', 0x00FFFF}, {'M', 0xFF00FF}};
  return colours;
}

inline std::map<Colour, char> letterLegend() {
  std::map<Colour, char> legend;
  for (const auto& [letter, colour] : letterColours()) legend[colour] = letter;
  return legend;
}

inline void putWord(Bytes& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }
inline uint32_t wordAt(const Bytes& b, size_t at) {
  uint32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

// A 24-bit image record of the rows, top row first, each a string of letters; stored bottom-up
// unless topDown.
inline Bytes recordOfRows(const std::vector<std::string>& rows, bool topDown = false) {
  const auto width = static_cast<uint32_t>(rows.at(0).size());
  const auto height = static_cast<uint32_t>(rows.size());
  const size_t stride = paddedRowBytes(width, 24);
  Bytes b(64 + stride * height, 0);
  putWord(b, 8, width);
  putWord(b, 12, height);
  putWord(b, 20, static_cast<uint32_t>(stride * height));
  putWord(b, 24, 40);
  putWord(b, 28, width);
  putWord(b, 32, topDown ? static_cast<uint32_t>(-static_cast<int32_t>(height)) : height);
  b[36] = 1;
  b[38] = 24;
  for (size_t y = 0; y < height; y++) {
    const size_t stored = topDown ? y : height - 1 - y;
    for (size_t x = 0; x < width; x++) {
      const Colour c = letterColours().at(rows[y][x]);
      uint8_t* p = b.data() + 64 + stored * stride + 3 * x;
      p[0] = static_cast<uint8_t>(c), p[1] = static_cast<uint8_t>(c >> 8), p[2] = static_cast<uint8_t>(c >> 16);
    }
  }
  return b;
}

// An image string in the older device-dependent form: width, height, byte count, then 4 bytes
// (blue, green, red, 0) for each pixel given, top row first.
inline Bytes deviceStringOfRows(const std::vector<std::string>& rows, uint32_t byteCount) {
  const auto width = static_cast<uint32_t>(rows.at(0).size());
  Bytes b(12, 0);
  putWord(b, 0, width);
  putWord(b, 4, static_cast<uint32_t>(rows.size()));
  putWord(b, 8, byteCount);
  for (const std::string& row : rows) {
    for (char letter : row) {
      const Colour c = letterColours().at(letter);
      b.insert(b.end(), {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c >> 16), 0});
    }
  }
  return b;
}

}  // namespace korvel::test

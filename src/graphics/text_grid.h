// The characters that the text built-ins put into a window's text cells, kept beside the pixels,
// so that an event script can check what a window says (`expect text`) without reading pixels.
// Rows and columns count from 1; a cell that nothing was written to holds a blank.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace korvel {

// Cells beyond these are not kept: a program that writes far off the window writes nothing a
// person could read.
inline constexpr int32_t kTextGridRows = 1000;
inline constexpr int32_t kTextGridColumns = 1000;

class TextGrid {
 public:
  // The text's bytes, one a cell, from the cell on to the right.
  void write(int32_t row, int32_t column, std::string_view text);
  // Blanks in the block of rows r1 to r2 and columns c1 to c2.
  void clear(int32_t r1, int32_t c1, int32_t r2, int32_t c2);
  // The block's cells move up by `lines` rows (down for a negative count); the rows they leave
  // keep what they held, as the pixels do, until the program clears them.
  void scroll(int32_t r1, int32_t c1, int32_t r2, int32_t c2, int32_t lines);

  // Whether one row holds `text`.
  bool contains(std::string_view text) const;
  // The rows that hold anything but blanks, without their trailing blanks, by row number.
  std::map<int32_t, std::string> rows() const;

 private:
  char cell(int32_t row, int32_t column) const;
  void put(int32_t row, int32_t column, char c);

  std::map<int32_t, std::string> rows_;
};

}  // namespace korvel

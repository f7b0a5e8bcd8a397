/*
 * Stores characters in a map from row number to a string, in which index column - 1 is the cell;
 * rows and row ends that were never written are absent and read as blanks. Writing goes through
 * put, which drops cells outside the grid and pads a short row. clear and scroll first have
 * blockOf cut their block to the grid, and cell relies on that, as it does not check for columns
 * below 1.
 */
#include "graphics/text_grid.h"

#include <algorithm>
#include <vector>

namespace korvel {

namespace {

bool inGrid(int32_t row, int32_t column) {
  return row >= 1 && row <= kTextGridRows && column >= 1 && column <= kTextGridColumns;
}

// The block's bounds in order and within the grid; empty when it misses the grid.
struct Block {
  int32_t top, left, bottom, right;
  bool empty() const { return top > bottom || left > right; }
};

Block blockOf(int32_t r1, int32_t c1, int32_t r2, int32_t c2) {
  // Corners may come in either order: rows 5 and 2 give 2 to 5. Rows 1001 to 1005 give top 1001
  // and bottom 1000, which empty() reports.
  return Block{std::max(std::min(r1, r2), 1), std::max(std::min(c1, c2), 1), std::min(std::max(r1, r2), kTextGridRows),
               std::min(std::max(c1, c2), kTextGridColumns)};
}

}  // namespace

char TextGrid::cell(int32_t row, int32_t column) const {
  auto found = rows_.find(row);
  if (found == rows_.end() || static_cast<size_t>(column) > found->second.size()) return ' ';
  return found->second[static_cast<size_t>(column - 1)];
}

void TextGrid::put(int32_t row, int32_t column, char c) {
  if (!inGrid(row, column)) return;
  std::string& line = rows_[row];
  if (line.size() < static_cast<size_t>(column)) line.resize(static_cast<size_t>(column), ' ');
  line[static_cast<size_t>(column - 1)] = c;
}

void TextGrid::write(int32_t row, int32_t column, std::string_view text) {
  if (row < 1 || row > kTextGridRows) return;
  for (size_t i = 0; i < text.size(); ++i) {
    // The sum is 64-bit so that a column near INT32_MAX does not overflow. "ABCDE" at column -2
    // keeps only D and E, in columns 1 and 2.
    const int64_t at = int64_t{column} + static_cast<int64_t>(i);
    if (at > kTextGridColumns) break;
    if (at >= 1) put(row, static_cast<int32_t>(at), text[i]);
  }
}

void TextGrid::clear(int32_t r1, int32_t c1, int32_t r2, int32_t c2) {
  const Block b = blockOf(r1, c1, r2, c2);
  if (b.empty()) return;
  for (int32_t row = b.top; row <= b.bottom; ++row) {
    auto found = rows_.find(row);
    if (found == rows_.end()) continue;
    // Cells past the stored end already read as blanks, so the row is not lengthened.
    for (int32_t column = b.left; column <= b.right && static_cast<size_t>(column) <= found->second.size(); ++column) {
      found->second[static_cast<size_t>(column - 1)] = ' ';
    }
  }
}

void TextGrid::scroll(int32_t r1, int32_t c1, int32_t r2, int32_t c2, int32_t lines) {
  const Block b = blockOf(r1, c1, r2, c2);
  if (b.empty() || lines == 0) return;
  const int32_t height = b.bottom - b.top + 1;
  // With a shift of the full height or more, no row has a source inside the block, so nothing
  // changes; the check also keeps row + lines from overflowing.
  if (lines >= height || lines <= -height) return;
  // The block as it was, then each row takes the row `lines` below (or above) it.
  std::vector<std::string> before;
  for (int32_t row = b.top; row <= b.bottom; ++row) {
    std::string cells;
    for (int32_t column = b.left; column <= b.right; ++column) cells += cell(row, column);
    before.push_back(std::move(cells));
  }
  for (int32_t row = b.top; row <= b.bottom; ++row) {
    const int32_t from = row + lines;
    // When rows 2 to 5 move up by 1, row 2 takes row 3, while row 5, whose source 6 lies outside,
    // keeps its text.
    if (from < b.top || from > b.bottom) continue;
    const std::string& cells = before[static_cast<size_t>(from - b.top)];
    for (int32_t column = b.left; column <= b.right; ++column)
      put(row, column, cells[static_cast<size_t>(column - b.left)]);
  }
}

bool TextGrid::contains(std::string_view text) const {
  for (const auto& [row, line] : rows_) {
    if (line.find(text) != std::string::npos) return true;
  }
  // An empty text counts as found even when nothing was written.
  return text.empty();
}

std::map<int32_t, std::string> TextGrid::rows() const {
  std::map<int32_t, std::string> shown;
  for (const auto& [row, line] : rows_) {
    const size_t end = line.find_last_not_of(' ');
    if (end != std::string::npos) shown[row] = line.substr(0, end + 1);
  }
  return shown;
}

}  // namespace korvel

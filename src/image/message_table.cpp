#include "image/message_table.h"

#include <cstring>
#include <string_view>

#include "image/image.h"
#include "image/image_format.h"

namespace korvel {

namespace {

constexpr std::string_view kTableHead = "\" \" ";

// The texts of the string constant area, one after the other: each constant is {count, length}
// and its bytes padded to a multiple of 4. A record that does not fit ends the walk.
template <class Visit>
void forEachConstant(Visit visit) {
  if (loader.image == nullptr || loader.imageLength < kStringAreaOffset) return;
  BcodeHeader h;
  std::memcpy(&h, loader.image, sizeof h);
  uint64_t end = uint64_t{kStringAreaOffset} + h.stringAreaSize;
  if (end > loader.imageLength) return;
  for (uint64_t at = kStringAreaOffset; at + 8 <= end;) {
    uint64_t length = readLe32(loader.image + at + 4);
    if (at + 8 + length > end) return;
    std::string_view text(reinterpret_cast<const char*>(loader.image + at + 8), length);
    if (visit(text)) return;
    at += 8 + (length + 3) / 4 * 4;
  }
}

bool isMessageTable(std::string_view text) {
  return text.substr(0, kTableHead.size()) == kTableHead &&
         (text.size() == kTableHead.size() || text[kTableHead.size()] == '\n');
}

// The text of the line "CODE TEXT" for `code`; the first line is the table's head, so every line
// of a code follows a line feed.
std::optional<std::string> lineText(std::string_view table, int32_t code) {
  const std::string key = "\n" + std::to_string(code) + " ";
  size_t at = table.find(key);
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view rest = table.substr(at + key.size());
  return std::string(rest.substr(0, rest.find('\n')));
}

}  // namespace

std::optional<std::string> messageTableText(int32_t code) {
  std::optional<std::string> found;
  forEachConstant([&](std::string_view text) {
    if (!isMessageTable(text)) return false;
    found = lineText(text, code);
    return true;
  });
  return found;
}

}  // namespace korvel

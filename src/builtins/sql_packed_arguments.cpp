/*
 * Cuts the packed string with one running offset that moves only past arguments of positive
 * length.
 */
#include "builtins/sql_packed_arguments.h"

#include <algorithm>

namespace korvel {

std::vector<PackedArgument> unpackArguments(std::string_view text, std::span<const int32_t> lengths, size_t count) {
  std::vector<PackedArgument> arguments;
  size_t at = 0;
  for (size_t i = 0; i < count; ++i) {
    if (i >= lengths.size()) {
      arguments.emplace_back(std::string());
      continue;
    }
    if (lengths[i] <= 0) {
      arguments.emplace_back(std::nullopt);
      continue;
    }
    // With 5 bytes left, a length of 9 gives 5; at never passes text.size(), so the subtraction
    // cannot wrap.
    size_t n = std::min(static_cast<size_t>(lengths[i]), text.size() - at);
    arguments.emplace_back(std::string(text.substr(at, n)));
    at += n;
  }
  return arguments;
}

}  // namespace korvel

// The length, position and tokenizer built-ins (10, 15, 97, 98).
#pragma once

#include <cstdint>
#include <string_view>

namespace korvel {

// The 1-based position of the first occurrence of pattern in s at or after start (a start below 1
// counts as 1), else 0. An empty pattern is found at the start when it lies inside s, else just
// past the end.
int32_t substringPosition(std::string_view s, std::string_view pattern, int32_t start);

void registerScanBuiltins();

}  // namespace korvel

// Packed arguments of the SQL built-in: several texts one after another in one string, with their
// byte lengths in a numeric array.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korvel {

// An argument is absent (nullopt) or a text, possibly empty.
using PackedArgument = std::optional<std::string>;

// The first `count` arguments of `text`: argument i is absent when lengths[i] is 0 or less, and
// empty when lengths has no element i. A length beyond the bytes that are left takes only what is
// left, so a program's lengths can never reach outside its text.
std::vector<PackedArgument> unpackArguments(std::string_view text, std::span<const int32_t> lengths, size_t count);

}  // namespace korvel

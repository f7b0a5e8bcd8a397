// Byte-set and reverse searches over byte strings. Positions are 1-based and 0 means not found;
// bytes compare exactly.
#pragma once

#include <cstdint>
#include <string_view>

namespace korvel {

// The first position at or after start whose byte occurs in set; 0 for an empty set.
int32_t firstByteInSet(std::string_view s, std::string_view set, int32_t start);
// The last position at or before start whose byte occurs in set; 0 for an empty set.
int32_t lastByteInSet(std::string_view s, std::string_view set, int32_t start);
// The first position at or after start whose byte does not occur in set; an empty set matches
// at once.
int32_t firstByteNotInSet(std::string_view s, std::string_view set, int32_t start);
// The last position at or before start whose byte does not occur in set; an empty set matches at
// once.
int32_t lastByteNotInSet(std::string_view s, std::string_view set, int32_t start);
// The last position at or before start where pattern begins; an empty pattern matches at
// min(start, length + 1).
int32_t reverseFind(std::string_view s, std::string_view pattern, int32_t start);

}  // namespace korvel

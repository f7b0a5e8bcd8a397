// "Did you mean ...?" for near misses of a name among the names kbc knows.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace korvel::kbc {

// The known name nearest to `word`: the same but for case, else one within a small edit distance
// (a letter left out, added, changed, or two letters swapped; two such edits for longer names).
// nullopt when none is near enough, or when two are equally near.
std::optional<std::string> nearestName(const std::string& word, const std::vector<std::string>& names);

}  // namespace korvel::kbc

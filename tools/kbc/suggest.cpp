#include "suggest.h"

#include <algorithm>
#include <cctype>
#include <climits>

namespace korvel::kbc {

namespace {

std::string lower(const std::string& s) {
  std::string out = s;
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Edits between a and b, a swap of neighbours counting as one (optimal string alignment).
size_t editDistance(const std::string& a, const std::string& b) {
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    for (size_t j = 1; j <= b.size(); ++j) {
      size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[a.size()][b.size()];
}

}  // namespace

std::optional<std::string> nearestName(const std::string& word, const std::vector<std::string>& names) {
  const std::string w = lower(word);
  for (const std::string& n : names) {
    if (lower(n) == w) return n;
  }
  // Short names are near too many others for more than one edit to mean anything.
  size_t limit = w.size() <= 3 ? 1 : w.size() <= 7 ? 2 : 3;
  size_t best = SIZE_MAX;
  std::optional<std::string> found;
  bool tie = false;
  for (const std::string& n : names) {
    size_t distance = editDistance(w, lower(n));
    if (distance > limit || distance > best) continue;
    tie = distance == best;
    if (distance < best) {
      best = distance;
      found = n;
    }
  }
  if (tie) return std::nullopt;
  return found;
}

}  // namespace korvel::kbc

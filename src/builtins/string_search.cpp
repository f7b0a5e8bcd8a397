#include "builtins/string_search.h"

#include <algorithm>
#include <bitset>
#include <cstring>

namespace korvel {

namespace {

class ByteSet {
 public:
  explicit ByteSet(std::string_view set) {
    // The cast to unsigned keeps bytes from 0x80 up within 0 to 255 where char is signed.
    for (char c : set) bits_.set(static_cast<uint8_t>(c));
  }
  bool contains(char c) const { return bits_.test(static_cast<uint8_t>(c)); }

 private:
  std::bitset<256> bits_;
};

int64_t lengthOf(std::string_view s) { return static_cast<int64_t>(s.size()); }

// Scans upward from max(start, 1) for a byte whose membership in set is `wanted`.
int32_t scanUp(std::string_view s, const ByteSet& set, int32_t start, bool wanted) {
  for (int64_t i = std::max(start, 1); i <= lengthOf(s); ++i) {
    if (set.contains(s[i - 1]) == wanted) return static_cast<int32_t>(i);
  }
  return 0;
}

// Scans downward from min(start, length).
int32_t scanDown(std::string_view s, const ByteSet& set, int32_t start, bool wanted) {
  for (int64_t i = std::min<int64_t>(start, lengthOf(s)); i >= 1; --i) {
    if (set.contains(s[i - 1]) == wanted) return static_cast<int32_t>(i);
  }
  return 0;
}

}  // namespace

int32_t firstByteInSet(std::string_view s, std::string_view set, int32_t start) {
  if (set.empty()) return 0;
  return scanUp(s, ByteSet(set), start, true);
}

int32_t lastByteInSet(std::string_view s, std::string_view set, int32_t start) {
  if (set.empty()) return 0;
  return scanDown(s, ByteSet(set), start, true);
}

int32_t firstByteNotInSet(std::string_view s, std::string_view set, int32_t start) {
  int64_t i = std::max(start, 1);
  // Tested before the empty set, so a start past the end gives 0 even though an empty set excludes
  // no byte.
  if (i > lengthOf(s)) return 0;
  if (set.empty()) return static_cast<int32_t>(i);
  return scanUp(s, ByteSet(set), start, false);
}

int32_t lastByteNotInSet(std::string_view s, std::string_view set, int32_t start) {
  int64_t i = std::min<int64_t>(start, lengthOf(s));
  if (i < 1) return 0;
  if (set.empty()) return static_cast<int32_t>(i);
  return scanDown(s, ByteSet(set), start, false);
}

int32_t reverseFind(std::string_view s, std::string_view pattern, int32_t start) {
  int64_t m = lengthOf(pattern);
  for (int64_t i = std::min<int64_t>(start, lengthOf(s) - m + 1); i >= 1; --i) {
    if (m == 0 || std::memcmp(s.data() + i - 1, pattern.data(), m) == 0) return static_cast<int32_t>(i);
  }
  return 0;
}

}  // namespace korvel

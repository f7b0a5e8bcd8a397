/*
 * Converts numbers to and from an 8-byte big-endian image, and handles small integers as decimal
 * text. The image routines shift whole 64-bit values, so the byte order does not depend on the
 * host. The text routines return nothing for input outside their narrow range, which tells the
 * caller to take the general route.
 */
#include "builtins/string_number.h"

#include <bit>
#include <cstring>

namespace korvel {

namespace {

constexpr int32_t kQuickTextLimit = 100000000;
constexpr size_t kQuickNumberMaxBytes = 9;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isInfinityOrNaN(std::string_view image) {
  return (image[0] & 0x7F) == 0x7F && static_cast<uint8_t>(image[1]) >= 0xF0;
}

bool mantissaIsZero(std::string_view image) {
  if ((image[1] & 0x0F) != 0) return false;
  for (size_t i = 2; i < 8; ++i) {
    if (image[i] != 0) return false;
  }
  return true;
}

}  // namespace

void numberImage(const NumericValue& x, uint8_t out[8]) {
  uint64_t bits = std::bit_cast<uint64_t>(toDouble(x));
  for (int i = 7; i >= 0; --i) {
    out[i] = static_cast<uint8_t>(bits);
    bits >>= 8;
  }
}

void numberFromImage(std::string_view image, NumericValue* out) {
  // The length check must come first, as the helpers below index the image's bytes directly.
  if (image.size() != 8) RaiseError(err::kImproperNumString);
  bool negative = (image[0] & 0x80) != 0;
  // An exponent of all ones marks both infinity and NaN; a zero mantissa tells them apart.
  // Infinity becomes the largest finite value, so neither form is stored in a cell.
  if (isInfinityOrNaN(image)) {
    if (!mantissaIsZero(image)) RaiseError(err::kImproperNumString);
    setReal(out, negative ? -MaxNumber() : MaxNumber());
    return;
  }
  uint64_t bits = 0;
  for (char c : image) bits = bits << 8 | static_cast<uint8_t>(c);
  SetRealBits(out, static_cast<uint32_t>(bits), static_cast<uint32_t>(bits >> 32));
}

std::optional<uint32_t> quickNumberText(const NumericValue& x, char text[kQuickTextRoom]) {
  if (!isIntegerForm(x)) return std::nullopt;
  auto v = static_cast<int32_t>(x.low);
  // This range check also keeps the smallest 32-bit integer away from the negation below, where it
  // would overflow.
  if (v <= -kQuickTextLimit || v >= kQuickTextLimit) return std::nullopt;
  char digits[10];
  uint32_t n = 0;
  uint32_t magnitude = v < 0 ? static_cast<uint32_t>(-v) : static_cast<uint32_t>(v);
  // Digits come out last first, so -120 collects 0, 2, 1 and is then written reversed after the
  // sign. Testing at the end lets zero yield one digit.
  do {
    digits[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude);
  uint32_t length = 0;
  if (v < 0) text[length++] = '-';
  while (n) text[length++] = digits[--n];
  return length;
}

std::optional<int32_t> quickTextNumber(std::string_view text) {
  if (text.empty() || text.size() > kQuickNumberMaxBytes) return std::nullopt;
  bool negative = text[0] == '-';
  std::string_view digits = text.substr(negative ? 1 : 0);
  if (digits.empty()) return std::nullopt;
  int32_t value = 0;  // at most 9 digits: no overflow
  for (char c : digits) {
    if (!isDigit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return negative ? -value : value;
}

}  // namespace korvel

#include "builtins/scan_tokenizer.h"

#include <array>

namespace korvel {

namespace {

constexpr int32_t kLargestLineNumber = 999999;

constexpr std::array<uint8_t, 256> makeClasses() {
  std::array<uint8_t, 256> c{};
  c.fill(charclass::kOther);
  constexpr std::pair<char, uint8_t> kPunctuation[] = {
      {'=', 1},  {'>', 2},  {'<', 4},  {'&', 7},   {'^', 8},  {'+', 9},  {'-', 10}, {'*', 11}, {'/', 12},
      {'(', 13}, {'[', 13}, {')', 14}, {']', 14},  {'#', 15}, {',', 16}, {';', 17}, {':', 18}, {'?', 19},
      {'{', 20}, {'}', 21}, {' ', 22}, {'\t', 22}, {'!', 24}, {'.', 26}, {'"', 27},
  };
  for (auto [byte, cls] : kPunctuation) c[static_cast<uint8_t>(byte)] = cls;
  for (int b = 'A'; b <= 'Z'; ++b) c[b] = charclass::kLetter;
  for (int b = 'a'; b <= 'z'; ++b) c[b] = charclass::kLetter;
  for (int b = '0'; b <= '9'; ++b) c[b] = charclass::kNumberStart;
  return c;
}

constexpr std::array<uint8_t, 256> kClasses = makeClasses();

bool isDigit(uint8_t b) { return b >= '0' && b <= '9'; }
bool isLetter(uint8_t b) { return characterClass(b) == charclass::kLetter; }
bool isNamePart(uint8_t b) { return isLetter(b) || isDigit(b) || b == '_'; }
char lower(uint8_t b) { return static_cast<char>(b >= 'A' && b <= 'Z' ? b - 'A' + 'a' : b); }

}  // namespace

uint8_t characterClass(uint8_t byte) { return kClasses[byte]; }

int32_t Tokenizer::start(std::string_view text) {
  text_.assign(text);
  cursor_ = 0;
  // The cursor stays at 0 here, so next reads the text from its first byte.
  if (!hasByte(0) || !isDigit(byteAt(0))) return -1;
  int32_t line = 0;
  size_t at = 0;
  for (; hasByte(at) && isDigit(byteAt(at)); ++at) {
    line = line * 10 + (byteAt(at) - '0');
    // Checked after each digit, so line is at most 999999 before the multiplication and cannot
    // overflow. Digits after the one that crossed the limit are left for next: "12345678" leaves
    // "8".
    if (line > kLargestLineNumber) {
      cursor_ = at + 1;
      return 0;
    }
  }
  cursor_ = at;
  // "10 print" gives 10 but "10print" gives 0; in both the cursor stands just after the digits.
  return hasByte(at) && isLetter(byteAt(at)) ? 0 : line;
}

Token Tokenizer::next() {
  size_t at = cursor_;
  while (classAt(at) == charclass::kBlank) ++at;
  uint8_t cls = hasByte(at) ? classAt(at) : charclass::kRemark;
  if (cls == charclass::kEquals || cls == charclass::kGreater || cls == charclass::kLess) {
    return relational(at, cls);
  }
  if (cls >= charclass::kFirstPunctuation && cls <= charclass::kLastPunctuation) {
    return finish(at, at + 1, cls);
  }
  switch (cls) {
    case charclass::kOther: return finish(at, at + 1, token::kOtherByte);
    case charclass::kLetter: return name(at);
    case charclass::kNumberStart: return number(at);
    case charclass::kQuote: return quoted(at);
    default:
      // The end of the text or a remark: the cursor stays, so every further call ends too.
      return finish(at, at, token::kEnd);
  }
}

// A second relational byte of another class combines with the first: >= and => give 3, <= and
// =< give 5, <> and >< give 6; a repeated one stands alone.
Token Tokenizer::relational(size_t at, uint8_t first) {
  uint8_t second = classAt(at + 1);
  // The classes 1, 2 and 4 are separate bits, so the order of the two bytes does not matter: < and
  // = give 4 | 1 = 5 either way. Class 0 means that the text ended.
  if (second != 0 && second <= charclass::kLastRelational && second != first) {
    return finish(at, at + 2, first | second);
  }
  return finish(at, at + 1, first);
}

Token Tokenizer::name(size_t at) {
  std::string text;
  size_t end = at;
  for (; hasByte(end) && isNamePart(byteAt(end)); ++end) text += lower(byteAt(end));
  // The dollar sign ends the name and belongs to it: "Ab_1$ " gives "ab_1$".
  if (hasByte(end) && byteAt(end) == '$') {
    text += '$';
    return finish(at, end + 1, token::kStringName, std::move(text));
  }
  return finish(at, end, token::kName, std::move(text));
}

// A malformed number takes the rest of its word with it, so that the next token starts after
// the bytes that made it malformed rather than inside them.
Token Tokenizer::number(size_t at) {
  size_t end = at;
  bool period = false;
  bool exponent = false;
  bool digits = false;
  bool malformed = false;
  while (hasByte(end) && !malformed) {
    uint8_t b = byteAt(end);
    if (isDigit(b)) {
      digits = true;
      ++end;
    } else if (b == '.') {
      // A second period, or one after the exponent, is malformed: "1.2.3" stops at its second
      // period and skipWord takes the 3.
      malformed = period || exponent;
      period = true;
      ++end;
    } else if ((b == 'e' || b == 'E') && digits && !exponent) {
      exponent = true;
      ++end;
      if (hasByte(end) && (byteAt(end) == '+' || byteAt(end) == '-')) ++end;
      // An exponent needs a digit after its optional sign, so "1e+" is malformed and "1e+5" is a
      // real.
      malformed = !hasByte(end) || !isDigit(byteAt(end));
    } else if (isLetter(b)) {
      malformed = true;
    } else {
      break;
    }
  }
  // A period also starts a number, so a lone one arrives here without digits.
  if (malformed || !digits) return finish(at, skipWord(end), token::kMalformedNumber);
  int32_t kind = period || exponent ? token::kReal : token::kInteger;
  return finish(at, end, kind, text_.substr(at, end - at));
}

size_t Tokenizer::skipWord(size_t at) const {
  while (hasByte(at) && (isNamePart(byteAt(at)) || byteAt(at) == '.')) ++at;
  return at;
}

Token Tokenizer::quoted(size_t at) {
  size_t end = at + 1;
  for (;;) {
    if (!hasByte(end)) return finish(at, end, token::kUnclosedString);
    if (byteAt(end) == '"') {
      // A doubled quote does not close the string; the token's text keeps both, and the outer
      // quotes as well.
      if (hasByte(end + 1) && byteAt(end + 1) == '"') {
        end += 2;
        continue;
      }
      return finish(at, end + 1, token::kQuoted, text_.substr(at, end + 1 - at));
    }
    ++end;
  }
}

Token Tokenizer::finish(size_t at, size_t end, int32_t kind, std::string text) {
  cursor_ = end;
  return Token{kind, static_cast<int32_t>(at + 1), std::move(text)};
}

}  // namespace korvel

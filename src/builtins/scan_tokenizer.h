// The tokenizer of BASIC-like text that the library uses to read program-like input: a line
// number at the start, then operators, names, numbers and quoted strings. Its character classes
// and token kinds are the library's vocabulary.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace korvel {

// Classes of bytes; the operator and punctuation classes 1–21 are also the kinds of their tokens.
namespace charclass {
inline constexpr uint8_t kEquals = 1;
inline constexpr uint8_t kGreater = 2;
inline constexpr uint8_t kLess = 4;
inline constexpr uint8_t kLastRelational = 6;
inline constexpr uint8_t kFirstPunctuation = 7;
inline constexpr uint8_t kLastPunctuation = 21;
inline constexpr uint8_t kBlank = 22;
inline constexpr uint8_t kOther = 23;
inline constexpr uint8_t kRemark = 24;
inline constexpr uint8_t kLetter = 25;
inline constexpr uint8_t kNumberStart = 26;
inline constexpr uint8_t kQuote = 27;
}  // namespace charclass

uint8_t characterClass(uint8_t byte);

namespace token {
inline constexpr int32_t kName = 23;
inline constexpr int32_t kStringName = 24;
inline constexpr int32_t kInteger = 25;
inline constexpr int32_t kReal = 26;
inline constexpr int32_t kQuoted = 27;
inline constexpr int32_t kEnd = 28;
inline constexpr int32_t kOtherByte = 29;
inline constexpr int32_t kMalformedNumber = 30;
inline constexpr int32_t kUnclosedString = 31;
}  // namespace token

struct Token {
  int32_t kind;
  int32_t position;  // 1-based index of the token's first byte
  std::string text;  // empty for operators, punctuation and the error kinds
};

// One scan of one text. The scan keeps its own copy of the text, so a text that changes or goes
// away after the scan started cannot be read past its end.
class Tokenizer {
 public:
  // Starts a scan and returns its line result: the leading line number; −1 when the text does not
  // start with a digit; 0 when the number exceeds 999999 or runs directly into a letter.
  int32_t start(std::string_view text);

  // The next token. At the end of the text, and at a remark, every call gives kind 28.
  Token next();

 private:
  bool hasByte(size_t at) const { return at < text_.size(); }
  uint8_t byteAt(size_t at) const { return static_cast<uint8_t>(text_[at]); }
  uint8_t classAt(size_t at) const { return hasByte(at) ? characterClass(byteAt(at)) : 0; }

  Token relational(size_t at, uint8_t first);
  Token name(size_t at);
  Token number(size_t at);
  Token quoted(size_t at);
  Token finish(size_t at, size_t end, int32_t kind, std::string text = {});
  size_t skipWord(size_t at) const;

  std::string text_;
  size_t cursor_ = 0;
};

}  // namespace korvel

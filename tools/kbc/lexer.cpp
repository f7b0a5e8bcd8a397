#include "lexer.h"

#include <cctype>
#include <cstdio>

namespace korvel::kbc {
namespace {

bool isWordStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '.'; }
bool isNumberChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_'; }

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads a string literal starting at the opening quote; returns the index after the closing one.
size_t readString(const std::string& s, size_t i, int lineNumber, std::string& out) {
  for (++i; i < s.size(); ++i) {
    char c = s[i];
    if (c == '"') return i + 1;
    if (c != '\\') {
      out.push_back(c);
      continue;
    }
    if (++i >= s.size()) break;
    switch (s[i]) {
      case 'n': out.push_back('\n'); break;
      case 't': out.push_back('\t'); break;
      case 'r': out.push_back('\r'); break;
      case '0': out.push_back('\0'); break;
      case '\\': out.push_back('\\'); break;
      case '"': out.push_back('"'); break;
      case 'x': {
        int hi = i + 1 < s.size() ? hexValue(s[i + 1]) : -1;
        int lo = i + 2 < s.size() ? hexValue(s[i + 2]) : -1;
        if (hi < 0 || lo < 0) throw SourceError(lineNumber, "\\x needs two hex digits");
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        break;
      }
      default: throw SourceError(lineNumber, std::string("unknown escape \\") + s[i]);
    }
  }
  throw SourceError(lineNumber, "string literal is not closed");
}

// A number may carry a sign, a fraction and an exponent with its own sign.
size_t readNumber(const std::string& s, size_t i, std::string& out) {
  size_t start = i;
  if (s[i] == '-' || s[i] == '+') ++i;
  while (i < s.size()) {
    char c = s[i];
    bool exponentSign = (c == '-' || c == '+') && i > start && (s[i - 1] == 'e' || s[i - 1] == 'E') &&
                        !(s.compare(start, 2, "0x") == 0);
    if (!isNumberChar(c) && !exponentSign) break;
    ++i;
  }
  out = s.substr(start, i - start);
  return i;
}

}  // namespace

std::vector<Token> tokenizeLine(const std::string& s, int lineNumber) {
  std::vector<Token> tokens;
  size_t i = 0;
  while (i < s.size()) {
    char c = s[i];
    if (c == ';') break;
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
      continue;
    }
    Token t{Token::Kind::Punct, ""};
    if (c == '"') {
      t.kind = Token::Kind::String;
      i = readString(s, i, lineNumber, t.text);
    } else if (c == '.' && i + 1 < s.size() && isWordStart(s[i + 1])) {
      t.kind = Token::Kind::Directive;
      size_t j = i + 1;
      while (j < s.size() && isWordChar(s[j])) ++j;
      t.text = s.substr(i, j - i);
      i = j;
    } else if (isWordStart(c)) {
      t.kind = Token::Kind::Word;
      size_t j = i;
      while (j < s.size() && isWordChar(s[j])) ++j;
      t.text = s.substr(i, j - i);
      i = j;
    } else if (std::isdigit(static_cast<unsigned char>(c)) ||
               ((c == '-' || c == '+') && i + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
      t.kind = Token::Kind::Number;
      i = readNumber(s, i, t.text);
    } else if (c == '#') {
      t.kind = Token::Kind::Hash;
      if (i + 1 >= s.size() || std::isspace(static_cast<unsigned char>(s[i + 1])))
        throw SourceError(lineNumber, "'#' needs a number right after it");
      i = readNumber(s, i + 1, t.text);
    } else if (std::string(",:()[]{}@?").find(c) != std::string::npos) {
      t.text = std::string(1, c);
      ++i;
    } else {
      throw SourceError(lineNumber, std::string("unexpected character '") + c + "'");
    }
    tokens.push_back(std::move(t));
  }
  return tokens;
}

// Scans on its own and never throws: an unclosed literal simply gives no comment. The character
// after a backslash is skipped so that an escaped quote does not end the string.
std::string lineComment(const std::string& s) {
  bool inString = false;
  for (size_t i = 0; i < s.size(); ++i) {
    if (inString && s[i] == '\\') {
      ++i;
    } else if (s[i] == '"') {
      inString = !inString;
    } else if (!inString && s[i] == ';') {
      return s.substr(i + 1);
    }
  }
  return "";
}

std::string printable(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
      continue;
    }
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\x%02X", c);
    out += buf;
  }
  return out;
}

std::string quoteString(const std::string& bytes) {
  std::string out = "\"";
  for (unsigned char c : bytes) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      // Exactly two digits, as readString expects, so a following character that looks like a hex
      // digit is not drawn in: byte 1 and then A is written \x01A and reads back as the same two
      // bytes.
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    }
  }
  return out + "\"";
}

}  // namespace korvel::kbc

// The tokens of one source line with helpers that throw SourceError on a mismatch, and the
// parsing of operand terms shared by instructions and directives.
#pragma once

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "lexer.h"
#include "source.h"

namespace korvel::kbc {

// Token stream of one line with helpers that throw SourceError on a mismatch.
class LineReader {
 public:
  LineReader(std::vector<Token> tokens, int line) : tokens_(std::move(tokens)), line_(line) {}
  int line() const { return line_; }
  bool atEnd() const { return pos_ >= tokens_.size(); }
  const Token& peek() const { return tokens_[pos_]; }
  bool peekPunct(char c) const { return !atEnd() && peek().kind == Token::Kind::Punct && peek().text[0] == c; }
  bool peekWord(const char* w) const { return !atEnd() && peek().kind == Token::Kind::Word && peek().text == w; }
  Token next() {
    if (atEnd()) fail("unexpected end of line");
    return tokens_[pos_++];
  }
  void expectPunct(char c) {
    if (!peekPunct(c)) fail(std::string("expected '") + c + "'" + here());
    ++pos_;
  }
  bool acceptPunct(char c) {
    if (!peekPunct(c)) return false;
    ++pos_;
    return true;
  }
  std::string word(const char* what) {
    if (atEnd() || peek().kind != Token::Kind::Word) fail(std::string("expected ") + what + here());
    return tokens_[pos_++].text;
  }
  std::string string(const char* what) {
    if (atEnd() || peek().kind != Token::Kind::String) fail(std::string("expected ") + what + here());
    return tokens_[pos_++].text;
  }
  int64_t integer(const char* what) {
    if (atEnd() || peek().kind != Token::Kind::Number) fail(std::string("expected ") + what + here());
    return toInteger(tokens_[pos_++].text);
  }
  int64_t toInteger(const std::string& text) {
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(text.c_str(), &end, 0);
    if (*end != 0 || errno != 0) fail("'" + text + "' is not an integer");
    return v;
  }
  void expectEnd() {
    if (!atEnd()) fail("unexpected '" + peek().text + "' at the end of the line");
  }
  [[noreturn]] void fail(const std::string& what) const { throw SourceError(line_, what); }

 private:
  std::string here() const { return atEnd() ? " at the end of the line" : ", found '" + peek().text + "'"; }
  std::vector<Token> tokens_;
  size_t pos_ = 0;
  int line_;
};

std::optional<TableKind> prefixKind(const std::string& w);
Term parseTerm(LineReader& in);
std::vector<Term> parseTerms(LineReader& in);  // comma-separated, to the end of the line
std::vector<std::string> parseNames(LineReader& in);
uint32_t checkedUnsigned(LineReader& in, int64_t v, uint64_t max, const char* what);
Bytes parseByteList(LineReader& in);

// Template directives (.num, .param, .finish, ...) for the entry whose template is open.
bool isTemplateDirective(const std::string& d);
void parseTemplateDirective(const std::string& d, LineReader& in, Entry& entry);

}  // namespace korvel::kbc

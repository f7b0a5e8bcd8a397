// Splits one source line into tokens. Comments start with ';' outside string literals.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace korvel::kbc {

// An error in the source at a line; reported as "file:line: message".
class SourceError : public std::runtime_error {
 public:
  SourceError(int line, const std::string& what) : std::runtime_error(what), line_(line) {}
  int line() const { return line_; }

 private:
  int line_;
};

struct Token {
  enum class Kind { Word, Directive, Number, Hash, String, Punct };
  Kind kind;
  std::string text;  // Word/Directive/Number spelling; String bytes after escapes; Punct char
};

// Throws SourceError for a malformed literal or an unexpected character.
std::vector<Token> tokenizeLine(const std::string& line, int lineNumber);

// The comment text of a line (after ';'), or empty.
std::string lineComment(const std::string& line);

// Text for a message: bytes that are not printable ASCII (control bytes, DEL, bytes from 0x80) are
// shown as \xHH, so that junk in a file cannot garble or hide what is said about it.
std::string printable(const std::string& text);

// Text as a string literal the lexer reads back to the same bytes.
std::string quoteString(const std::string& bytes);

}  // namespace korvel::kbc

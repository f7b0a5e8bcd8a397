// Reads kbc source text into a Program. Syntax errors are collected as "file:line: message".
#pragma once

#include <string>
#include <vector>

#include "source.h"

namespace korvel::kbc {

struct ParseResult {
  Program program;
  std::vector<std::string> errors;
};

ParseResult parseSource(const std::string& text, const std::string& fileName);

// The 8 bytes of a numeric literal's text (after '#'): an integer gives the integer form, a number
// with a fraction or exponent (or inf/nan) a double, x followed by 16 hex digits the raw bytes.
bool parseNumericLiteral(const std::string& text, uint64_t& bits);
std::string formatNumericLiteral(uint64_t bits);  // with the leading '#'

// Every directive name, with its dot.
const std::vector<std::string>& directiveNames();

// "file:line: message" for each, ordered by line (messages of one line keep their order), with
// bytes that are not printable shown as \xHH.
std::vector<std::string> formatMessages(const std::string& file, std::vector<std::pair<int, std::string>> messages);

// Known header field names, in header order.
const std::vector<std::string>& headerFieldNames();

}  // namespace korvel::kbc

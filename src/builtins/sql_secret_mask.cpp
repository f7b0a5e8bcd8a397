/*
 * Masks a driver message in two passes, the literal password first and then whatever follows a
 * password keyword. The second pass also works when no password was given, as for statement
 * errors.
 */
#include "builtins/sql_secret_mask.h"

#include <array>
#include <cctype>

namespace korvel {

namespace {

// Must be upper case, as keywordAt folds only the message's characters.
constexpr std::array<std::string_view, 2> kPasswordKeywords = {"PWD=", "PASSWORD="};

bool keywordAt(std::string_view text, size_t at, std::string_view keyword) {
  if (text.size() - at < keyword.size()) return false;
  for (size_t i = 0; i < keyword.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(text[at + i])) != keyword[i]) return false;
  }
  return true;
}

// The length of the keyword's value at `at`: a braced value through its closing brace, else up to
// the next ";".
size_t valueLength(std::string_view text, size_t at) {
  size_t end = at < text.size() && text[at] == '{' ? text.find('}', at) : text.find(';', at);
  // With no terminator the whole rest counts as the value, so a message cut short hides more, not
  // less.
  if (end == std::string_view::npos) return text.size() - at;
  return end - at + (text[at] == '{' ? 1 : 0);
}

std::string withoutPassword(std::string_view message, std::string_view password) {
  std::string out;
  size_t at = 0;
  // An empty password would match everywhere without moving at, and the loop would never end.
  for (size_t found; !password.empty() && (found = message.find(password, at)) != std::string_view::npos;) {
    out.append(message.substr(at, found - at)).append(kPasswordMask);
    at = found + password.size();
  }
  out.append(message.substr(at));
  return out;
}

std::string withoutPasswordValues(std::string_view message) {
  std::string out;
  size_t at = 0;
  while (at < message.size()) {
    std::string_view keyword;
    for (std::string_view k : kPasswordKeywords) {
      if (keywordAt(message, at, k)) keyword = k;
    }
    if (keyword.empty()) {
      out += message[at++];
      continue;
    }
    out.append(message.substr(at, keyword.size())).append(kPasswordMask);
    at += keyword.size();
    at += valueLength(message, at);
  }
  return out;
}

}  // namespace

std::string maskPasswords(std::string_view message, std::string_view password) {
  // The literal pass goes first: for password "a;b", the keyword pass would stop at the ";" in
  // "PWD=a;b" and leave ";b" readable.
  return withoutPasswordValues(withoutPassword(message, password));
}

}  // namespace korvel

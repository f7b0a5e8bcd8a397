#include "platform/message_box.h"

#include <cstdio>
#include <string>

namespace korvel {

namespace {

MessageBoxPresenter presenter = nullptr;

// Trailing line breaks go; inner ones become spaces.
std::string oneLine(std::string_view text) {
  std::string line(text);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  for (char& c : line) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return line;
}

// A box's line is its text alone: a fatal error's text must stay first on its line, where
// scripts that run the program look for it, and the box's only answer is "Ok".
void printToStandardError(MessageBoxKind, std::string_view text) { writeMessageBoxLine(text); }

}  // namespace

void writeMessageBoxLine(std::string_view text) {
  const std::string line = oneLine(text) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

void showMessageBox(MessageBoxKind kind, std::string_view text) {
  (presenter ? presenter : printToStandardError)(kind, text);
}

void setMessageBoxPresenter(MessageBoxPresenter p) { presenter = p; }

void reportHeadlessAnswer(std::string_view kind, std::string_view title, std::string_view text,
                          std::string_view answer) {
  std::string line = oneLine(kind) + " \"" + oneLine(title) + "\"";
  const std::string asked = oneLine(text);
  if (!asked.empty()) line += ": " + asked;
  line += " -> " + oneLine(answer) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace korvel

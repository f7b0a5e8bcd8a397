#include "platform/message_box.h"

#include <cstdio>
#include <string>

namespace korvel {

namespace {
MessageBoxPresenter presenter = nullptr;

// One line per box, whatever line feeds the text carries, so that a log reader sees one record.
void printToStandardError(MessageBoxKind, std::string_view text) {
  std::string line(text);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  for (char& c : line) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}
}  // namespace

void showMessageBox(MessageBoxKind kind, std::string_view text) {
  (presenter ? presenter : printToStandardError)(kind, text);
}

void setMessageBoxPresenter(MessageBoxPresenter p) { presenter = p; }

}  // namespace korvel

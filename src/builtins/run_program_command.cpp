#include "builtins/run_program_command.h"

#include <algorithm>

namespace korvel {

namespace {

std::string_view upToZero(std::string_view text, size_t limit) {
  return text.substr(0, std::min({text.find('\0'), limit, text.size()}));
}

char asciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string upperCase(std::string_view text) {
  std::string s(text);
  std::transform(s.begin(), s.end(), s.begin(), asciiUpper);
  return s;
}

bool namesDirectKind(std::string_view upper) {
  for (std::string_view kind : {".EXE", ".COM", ".BAT"}) {
    if (upper.find(kind) != std::string_view::npos) return true;
  }
  return false;
}

}  // namespace

CommandPlan planCommand(std::string_view text) {
  std::string copy(upToZero(text, kCommandCopyLimit));
  CommandPlan plan;
  plan.isCommand = !copy.empty() && copy[0] == '!';
  if (!plan.isCommand) return plan;
  if (copy.size() > 1 && copy[1] == '&') {
    plan.noWait = true;
    copy[1] = ' ';
  }
  plan.direct = namesDirectKind(upperCase(std::string_view(copy).substr(0, kKindSearchLimit)));
  std::string_view line = std::string_view(copy).substr(1);
  if (plan.direct)
    plan.directWords = splitCommandWords(line.substr(std::min(line.find_first_not_of(' '), line.size())));
  plan.shellCommand = std::string(line.substr(0, kShellCommandLimit));
  return plan;
}

std::vector<std::string> splitCommandWords(std::string_view line) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;
  bool quoted = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
      // A quote alone begins a word, so a pair with nothing between it gives an empty word.
      inWord = true;
    } else if (c == ' ' && !quoted) {
      if (inWord) words.push_back(std::move(word));
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) words.push_back(std::move(word));
  return words;
}

}  // namespace korvel

/*
 * Turns the words a program writes into edits of a SettingsChange or into a SerialStatusKind, by
 * linear search of two constant tables. A settings text is cut at its spaces, and each word runs
 * the action held in its table row, which changes only the caller's struct; no device is touched
 * here. A status word is looked up singly and yields the kind in its row.
 */
#include "builtins/serial_words.h"

#include <array>

namespace korvel {

namespace {

// Only `word` is folded to upper case, and only for a to z, so a name in the tables must be
// written in capitals to match: "d8" finds "D8".
bool sameWord(std::string_view word, std::string_view name) {
  if (word.size() != name.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    char c = word[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != name[i]) return false;
  }
  return true;
}

using WordAction = void (*)(SettingsChange&);

struct SettingsWord {
  std::string_view name;
  WordAction apply;
};

// The three fields change together, so word order matters: "PO D7" ends with even parity and "D7
// PO" with odd, while "PE D5" keeps even parity and lowers the data bits to 5.
void setParity(SettingsChange& c, ParityKind parity, int32_t dataBits) {
  c.line.parity = parity;
  c.line.parityCheck = parity != ParityKind::none;
  c.line.dataBits = dataBits;
}

// Seven data bits go with even parity and eight with none, so D7/D8 and the parity words set both.
constexpr std::array<SettingsWord, 18> kSettingsWords{{
    {"D5", [](SettingsChange& c) { c.line.dataBits = 5; }},
    {"D6", [](SettingsChange& c) { c.line.dataBits = 6; }},
    {"D7", [](SettingsChange& c) { setParity(c, ParityKind::even, 7); }},
    {"D8", [](SettingsChange& c) { setParity(c, ParityKind::none, 8); }},
    {"PE", [](SettingsChange& c) { setParity(c, ParityKind::even, 7); }},
    {"PO", [](SettingsChange& c) { setParity(c, ParityKind::odd, 7); }},
    {"PM", [](SettingsChange& c) { setParity(c, ParityKind::mark, 7); }},
    {"P-", [](SettingsChange& c) { setParity(c, ParityKind::none, 8); }},
    {"S1", [](SettingsChange& c) { c.line.stopBits = 1; }},
    {"S2", [](SettingsChange& c) { c.line.stopBits = 2; }},
    {"DTR", [](SettingsChange& c) { c.dtr = true; }},
    {"DTR-", [](SettingsChange& c) { c.dtr = false; }},
    {"RTS", [](SettingsChange& c) { c.rts = true; }},
    {"RTS-", [](SettingsChange& c) { c.rts = false; }},
    {"SXOFF", [](SettingsChange& c) { c.line.transmitFlowControl = true; }},
    {"SXOFF-", [](SettingsChange& c) { c.line.transmitFlowControl = false; }},
    {"RXOFF", [](SettingsChange& c) { c.line.receiveFlowControl = true; }},
    {"RXOFF-", [](SettingsChange& c) { c.line.receiveFlowControl = false; }},
}};

bool applySettingsWord(std::string_view word, SettingsChange& change) {
  for (const SettingsWord& w : kSettingsWords) {
    if (sameWord(word, w.name)) {
      w.apply(change);
      return true;
    }
  }
  return false;
}

struct StatusWord {
  std::string_view name;
  SerialStatusKind kind;
};

// RXOFF and SXOFF ask for a state here, unlike the same words among the settings.
constexpr std::array<StatusWord, 10> kStatusWords{{
    {"DSR", SerialStatusKind::dsr},
    {"RLSD", SerialStatusKind::carrier},
    {"DCD", SerialStatusKind::carrier},
    {"CTS", SerialStatusKind::cts},
    {"RI", SerialStatusKind::ring},
    {"RXOFF", SerialStatusKind::sendingHeld},
    {"SXOFF", SerialStatusKind::xoffSent},
    {"CR", SerialStatusKind::carriageReturn},
    {"ERR", SerialStatusKind::lineError},
    {"BUF", SerialStatusKind::buffer},
}};

}  // namespace

bool applySettingsWords(std::string_view text, SettingsChange& change) {
  // Without this the loop would look up an empty word and fail.
  if (text.empty()) return true;
  for (;;) {
    size_t space = text.find(' ');
    // For the last word `space` is npos, and substr then takes the whole rest.
    if (!applySettingsWord(text.substr(0, space), change)) return false;
    if (space == std::string_view::npos) return true;
    // Only one space is dropped, so "D8 " applies D8, then looks up the empty rest and fails.
    text.remove_prefix(space + 1);
  }
}

std::optional<SerialStatusKind> serialStatusKind(std::string_view word) {
  for (const StatusWord& w : kStatusWords) {
    if (sameWord(word, w.name)) return w.kind;
  }
  return std::nullopt;
}

}  // namespace korvel

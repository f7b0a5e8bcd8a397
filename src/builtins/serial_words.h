// The words of the serial built-in: the settings words that program a port ("D8 P- S1 DTR") and
// the status words that ask about it ("CTS", "BUF"). Both are compared without regard to case.
#pragma once

#include <optional>
#include <string_view>

#include "platform/serial_line_settings.h"

namespace korvel {

// What a settings text asks for: the line settings, changed word by word from the port's
// current ones, and the DTR and RTS lines where a word names them.
struct SettingsChange {
  LineSettings line;
  std::optional<bool> dtr;
  std::optional<bool> rts;
};

// Applies the words of `text`, separated by single spaces, in order, so that a later word
// overrides an earlier one. False at the first word that is not a settings word (an empty word,
// from two spaces in a row or a space at either end, is none); `change` is then partly changed.
// A text without any words changes nothing.
bool applySettingsWords(std::string_view text, SettingsChange& change);

enum class SerialStatusKind { dsr, carrier, cts, ring, sendingHeld, xoffSent, carriageReturn, lineError, buffer };

// The status a word asks for; nothing for a word that is none.
std::optional<SerialStatusKind> serialStatusKind(std::string_view word);

}  // namespace korvel

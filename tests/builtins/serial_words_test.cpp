/*
 * Checks how the words of a serial settings text and the names of status events are read. A
 * settings text goes through applySettingsWords into a SettingsChange that starts from its
 * defaults, and the cases compare the resulting line, the optional modem line settings and the
 * returned verdict. Status words go one at a time through serialStatusKind, which gives an empty
 * optional for what it does not know.
 */
#include "builtins/serial_words.h"

#include <gtest/gtest.h>

namespace korvel {
namespace {

// The settings a port starts from in these cases: 8 data bits, no parity, 1 stop bit, no flow
// control, as LineSettings defaults to.
SettingsChange changed(std::string_view text, bool* accepted = nullptr) {
  SettingsChange change;
  bool ok = applySettingsWords(text, change);
  if (accepted) *accepted = ok;
  return change;
}

LineSettings line(int32_t bits, ParityKind parity, int32_t stop, bool transmit = false, bool receive = false) {
  LineSettings s;
  s.dataBits = bits;
  s.parity = parity;
  // Derived from the parity, so an expected line cannot ask for a parity kind with checking off.
  s.parityCheck = parity != ParityKind::none;
  s.stopBits = stop;
  s.transmitFlowControl = transmit;
  s.receiveFlowControl = receive;
  return s;
}

TEST(SettingsWords, EachWordAndItsOrder) {
  // Size and parity words affect each other. PO alone gives 7 bits with odd parity, D7 alone
  // brings even parity, and D8 or P- return to 8 bits without parity. D5 leaves parity as it was,
  // so "PO D5" ends as 5 bits, odd.
  struct Case {
    const char* text;
    LineSettings expected;
  } cases[] = {
      {"", line(8, ParityKind::none, 1)},
      {"D5", line(5, ParityKind::none, 1)},
      {"D6 S2", line(6, ParityKind::none, 2)},
      {"D7", line(7, ParityKind::even, 1)},
      {"PO", line(7, ParityKind::odd, 1)},
      {"PM", line(7, ParityKind::mark, 1)},
      {"PE P-", line(8, ParityKind::none, 1)},
      {"D8 PE", line(7, ParityKind::even, 1)},  // a later word overrides an earlier one
      {"PE D8", line(8, ParityKind::none, 1)},
      {"PO D5", line(5, ParityKind::odd, 1)},
      {"d8 p- s2", line(8, ParityKind::none, 2)},
      {"SXOFF RXOFF", line(8, ParityKind::none, 1, true, true)},
      {"SXOFF RXOFF SXOFF-", line(8, ParityKind::none, 1, false, true)},
      {"D7 PE S1 DTR RTS SXOFF RXOFF-", line(7, ParityKind::even, 1, true, false)},
  };
  for (const Case& c : cases) {
    // Starts as the opposite of the expected verdict, so a verdict that was never stored fails the
    // case.
    bool accepted = false;
    SettingsChange change = changed(c.text, &accepted);
    EXPECT_TRUE(accepted) << c.text;
    EXPECT_EQ(change.line, c.expected) << c.text;
  }
}

TEST(SettingsWords, ModemLinesOnlyWhereNamed) {
  SettingsChange none = changed("D8");
  EXPECT_FALSE(none.dtr.has_value());
  EXPECT_FALSE(none.rts.has_value());
  SettingsChange both = changed("DTR rts-");
  EXPECT_EQ(both.dtr, std::optional<bool>(true));
  EXPECT_EQ(both.rts, std::optional<bool>(false));
  // The later word wins here too, whatever its case.
  EXPECT_EQ(changed("DTR- Dtr").dtr, std::optional<bool>(true));
}

TEST(SettingsWords, RefusesWhatIsNoWord) {
  // One space is the sole separator: a doubled, leading or trailing one, a tab or a comma refuses
  // the text, although the empty text is accepted.
  for (const char* text : {"D8  S2", " D8", "D8 ", " ", "D9", "P", "D8,S2", "DTRX", "XON", "D8\tS2"}) {
    bool accepted = true;
    changed(text, &accepted);
    EXPECT_FALSE(accepted) << '"' << text << '"';
  }
}

TEST(StatusWords, KnownWordsInAnyCase) {
  struct Case {
    const char* word;
    SerialStatusKind kind;
  } cases[] = {
      {"DSR", SerialStatusKind::dsr},        {"rlsd", SerialStatusKind::carrier},
      {"Dcd", SerialStatusKind::carrier},    {"CTS", SerialStatusKind::cts},
      {"ri", SerialStatusKind::ring},        {"RXOFF", SerialStatusKind::sendingHeld},
      {"sxoff", SerialStatusKind::xoffSent}, {"cr", SerialStatusKind::carriageReturn},
      {"ERR", SerialStatusKind::lineError},  {"buf", SerialStatusKind::buffer},
  };
  for (const Case& c : cases) EXPECT_EQ(serialStatusKind(c.word), std::optional(c.kind)) << c.word;
  // RXOFF- is a settings word but names no status, and a trailing space is not trimmed.
  for (const char* word : {"", "BUF ", "BUFX", "C R", "LF", "RXOFF-"}) {
    EXPECT_FALSE(serialStatusKind(word).has_value()) << '"' << word << '"';
  }
}

}  // namespace
}  // namespace korvel

/*
 * Checks how an asked speed is matched to a supported one, and how line settings are written into
 * a termios and read back. No device is needed: the settings tests change a structure in memory.
 * It starts with the cooked flags set, so that finding them clear afterwards shows they were
 * really removed.
 */
#include "platform/serial_termios.h"

#include <gtest/gtest.h>

namespace korvel {
namespace {

TEST(NearestLineSpeed, PicksTheNearestByRatio) {
  // By difference 14400 would tie, 4800 from both 9600 and 19200; by ratio 19200 wins, 1.33
  // against 1.5. Requests outside the range, negative ones included, get the nearest end, 50 or
  // 4000000.
  struct Case {
    int32_t asked;
    int32_t given;
  } cases[] = {
      {9600, 9600},     {115200, 115200},   {1, 50},
      {-5, 50},         {61, 50},           {62, 75},  // 61² < 50·75 < 62²
      {14400, 19200},   {56000, 57600},     {128000, 115200},
      {256000, 230400}, {5000000, 4000000}, {2147483647, 4000000},
  };
  for (const Case& c : cases) EXPECT_EQ(nearestLineSpeed(c.asked), c.given) << c.asked;
}

TEST(NearestLineSpeed, EveryResultHasAConstant) {
  EXPECT_EQ(speedConstant(nearestLineSpeed(14400)), B19200);
  EXPECT_EQ(speedConstant(nearestLineSpeed(300)), B300);
  EXPECT_EQ(speedConstant(nearestLineSpeed(4000000)), B4000000);
}

// A terminal as Linux sets one up for a person: canonical, echoing, translating.
termios cookedTerminal() {
  termios t{};
  t.c_iflag = ICRNL | IXON | BRKINT | IMAXBEL;
  t.c_oflag = OPOST | ONLCR;
  t.c_lflag = ICANON | ECHO | ECHOE | ECHOK | ISIG | IEXTEN;
  t.c_cflag = CS8 | CREAD | HUPCL;
  t.c_cc[VMIN] = 1;
  cfsetispeed(&t, B38400);
  cfsetospeed(&t, B38400);
  return t;
}

TEST(ApplyLineSettings, WritesEachFieldAndMakesTheLineRaw) {
  termios t = cookedTerminal();
  LineSettings s;
  s.speed = 19200;
  s.dataBits = 7;
  s.parity = ParityKind::odd;
  s.parityCheck = true;
  s.stopBits = 2;
  // The two directions differ so that a swap of IXON and IXOFF would show.
  s.transmitFlowControl = false;
  s.receiveFlowControl = true;
  applyLineSettings(s, t);
  EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t{CS7});
  // CMSPAR is in the mask because, left set, it would turn odd parity into mark parity.
  EXPECT_EQ(t.c_cflag & (PARENB | PARODD | CMSPAR), tcflag_t{PARENB | PARODD});
  EXPECT_NE(t.c_cflag & CSTOPB, 0u);
  EXPECT_NE(t.c_iflag & INPCK, 0u);
  EXPECT_EQ(t.c_iflag & IXON, 0u);
  EXPECT_NE(t.c_iflag & IXOFF, 0u);
  EXPECT_EQ(cfgetospeed(&t), B19200);
  EXPECT_EQ(cfgetispeed(&t), B19200);
  EXPECT_EQ(t.c_iflag & (ICRNL | BRKINT | IMAXBEL), 0u);
  EXPECT_EQ(t.c_oflag & OPOST, 0u);
  EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
  EXPECT_EQ(t.c_cflag & (CREAD | CLOCAL), tcflag_t{CREAD | CLOCAL});
  EXPECT_NE(t.c_cflag & HUPCL, 0u) << "a flag the settings do not name keeps its value";
  // With VMIN and VTIME both 0, a read returns at once with whatever has arrived, even nothing.
  EXPECT_EQ(t.c_cc[VMIN], 0);
  EXPECT_EQ(t.c_cc[VTIME], 0);
}

TEST(ApplyLineSettings, SpeedZeroKeepsTheSpeed) {
  termios t = cookedTerminal();
  // Default settings carry speed 0, which must not be written as B0, the termios request to hang
  // up.
  applyLineSettings(LineSettings{}, t);
  EXPECT_EQ(cfgetospeed(&t), B38400);
}

TEST(LineSettingsFromTermios, ReadsBackWhatWasWritten) {
  for (ParityKind parity : {ParityKind::none, ParityKind::even, ParityKind::odd, ParityKind::mark, ParityKind::space}) {
    for (int32_t bits : {5, 6, 7, 8}) {
      termios t = cookedTerminal();
      LineSettings s;
      s.dataBits = bits;
      s.parity = parity;
      s.parityCheck = parity != ParityKind::none;
      // Tying these to the bit count tries both values of each without more loops: 5 bits takes
      // two stop bits, 6 transmit flow control, 7 receive, 8 none of them.
      s.stopBits = bits == 5 ? 2 : 1;
      s.transmitFlowControl = bits == 6;
      s.receiveFlowControl = bits == 7;
      applyLineSettings(s, t);
      EXPECT_EQ(lineSettingsFromTermios(t), s) << bits << " bits, parity " << static_cast<int>(parity);
    }
  }
}

}  // namespace
}  // namespace korvel

#include "platform/serial_termios.h"

#include <array>
#include <cstddef>

namespace korvel {

namespace {

struct SpeedEntry {
  int32_t bitsPerSecond;
  speed_t constant;
};

// Every speed Linux's termios names, ascending. B0 is left out: it hangs the line up.
constexpr std::array<SpeedEntry, 30> kSpeeds{{
    {50, B50},           {75, B75},           {110, B110},         {134, B134},         {150, B150},
    {200, B200},         {300, B300},         {600, B600},         {1200, B1200},       {1800, B1800},
    {2400, B2400},       {4800, B4800},       {9600, B9600},       {19200, B19200},     {38400, B38400},
    {57600, B57600},     {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
    {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
}};

tcflag_t dataBitsFlag(int32_t bits) {
  switch (bits) {
    case 5: return CS5;
    case 6: return CS6;
    case 7: return CS7;
    default: return CS8;
  }
}

int32_t dataBitsOfFlags(tcflag_t cflag) {
  switch (cflag & CSIZE) {
    case CS5: return 5;
    case CS6: return 6;
    case CS7: return 7;
    default: return 8;
  }
}

tcflag_t parityFlags(ParityKind parity) {
  switch (parity) {
    case ParityKind::none: return 0;
    case ParityKind::even: return PARENB;
    case ParityKind::odd: return PARENB | PARODD;
    // Stick parity: with PARODD the parity bit is always 1, without it always 0.
    case ParityKind::mark: return PARENB | CMSPAR | PARODD;
    case ParityKind::space: return PARENB | CMSPAR;
  }
  return 0;
}

ParityKind parityOfFlags(tcflag_t cflag) {
  if ((cflag & PARENB) == 0) return ParityKind::none;
  bool odd = (cflag & PARODD) != 0;
  if (cflag & CMSPAR) return odd ? ParityKind::mark : ParityKind::space;
  return odd ? ParityKind::odd : ParityKind::even;
}

void setFlag(tcflag_t& flags, tcflag_t bit, bool on) {
  if (on) {
    flags |= bit;
  } else {
    flags &= ~bit;
  }
}

// A serial line carries bytes as they are: no line editing, echo, signal characters, case or
// newline translation, and no stripping of the eighth bit. A break reads as a zero byte, as
// BRKINT would otherwise turn it into a signal. Modem control lines do not hang the port up
// (CLOCAL): the program watches them itself through the status words.
void makeRaw(termios& t) {
  t.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | IGNPAR | ISTRIP | INLCR | IGNCR | ICRNL | IXANY | IMAXBEL | IUCLC);
  t.c_oflag &= ~OPOST;
  t.c_lflag &= ~(ICANON | ECHO | ECHOE | ECHOK | ECHONL | ISIG | IEXTEN);
  t.c_cflag |= CREAD | CLOCAL;
  // Reads return at once with whatever has arrived.
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
}

}  // namespace

LineSettings lineSettingsFromTermios(const termios& t) {
  LineSettings s;
  s.dataBits = dataBitsOfFlags(t.c_cflag);
  s.parity = parityOfFlags(t.c_cflag);
  s.parityCheck = (t.c_iflag & INPCK) != 0;
  s.stopBits = (t.c_cflag & CSTOPB) ? 2 : 1;
  s.transmitFlowControl = (t.c_iflag & IXON) != 0;
  s.receiveFlowControl = (t.c_iflag & IXOFF) != 0;
  return s;
}

void applyLineSettings(const LineSettings& s, termios& t) {
  makeRaw(t);
  t.c_cflag = (t.c_cflag & ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB)) | dataBitsFlag(s.dataBits) |
              parityFlags(s.parity) | (s.stopBits == 2 ? CSTOPB : 0);
  setFlag(t.c_iflag, INPCK, s.parityCheck);
  setFlag(t.c_iflag, IXON, s.transmitFlowControl);
  setFlag(t.c_iflag, IXOFF, s.receiveFlowControl);
  if (s.speed > 0) {
    speed_t constant = speedConstant(nearestLineSpeed(s.speed));
    cfsetispeed(&t, constant);
    cfsetospeed(&t, constant);
  }
}

int32_t nearestLineSpeed(int32_t bitsPerSecond) {
  if (bitsPerSecond <= kSpeeds.front().bitsPerSecond) return kSpeeds.front().bitsPerSecond;
  for (std::size_t i = 1; i < kSpeeds.size(); ++i) {
    int64_t high = kSpeeds[i].bitsPerSecond;
    if (bitsPerSecond > high) continue;
    int64_t low = kSpeeds[i - 1].bitsPerSecond;
    // bitsPerSecond / low against high / bitsPerSecond, kept in integers.
    int64_t b = bitsPerSecond;
    return b * b <= low * high ? static_cast<int32_t>(low) : static_cast<int32_t>(high);
  }
  return kSpeeds.back().bitsPerSecond;
}

speed_t speedConstant(int32_t bitsPerSecond) {
  for (const SpeedEntry& e : kSpeeds) {
    if (e.bitsPerSecond == bitsPerSecond) return e.constant;
  }
  return B9600;
}

}  // namespace korvel

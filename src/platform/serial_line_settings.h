// The line settings of a serial device in the terms the serial built-in speaks: data bits,
// parity, stop bits and software flow control. The host's own representation (termios) stays in
// the platform layer; the built-ins change these fields word by word.
#pragma once

#include <cstdint>

namespace korvel {

enum class ParityKind { none, even, odd, mark, space };

struct LineSettings {
  // Bits per second; 0 leaves the device's speed as it is, so that a port whose speed is not
  // asked for keeps it exactly.
  int32_t speed = 0;
  int32_t dataBits = 8;  // 5 to 8
  ParityKind parity = ParityKind::none;
  bool parityCheck = false;
  int32_t stopBits = 1;  // 1 or 2
  // The port stops sending on a received XOFF and resumes on XON.
  bool transmitFlowControl = false;
  // The port sends XOFF when its input is nearly full and XON when it has room again.
  bool receiveFlowControl = false;

  bool operator==(const LineSettings&) const = default;
};

}  // namespace korvel

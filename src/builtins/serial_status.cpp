// The status words of the current port: modem lines, flow-control state, the receive buffer's
// contents and counts, and the line errors since the last query.
#include <cstring>
#include <limits>

#include "builtins/serial_port_table.h"
#include "builtins/serial_words.h"

namespace korvel {

namespace {

constexpr int32_t kUnlimited = std::numeric_limits<int32_t>::max();

int32_t modemLine(const SerialPort& port, bool ModemLines::*line) {
  std::optional<ModemLines> lines = port.device.modemLines();
  return lines && (*lines).*line ? 1 : 0;
}

int32_t holdsCarriageReturn(const SerialPort& port) {
  return std::memchr(port.receiveBuffer.data(), '\r', port.receivedCount) ? 1 : 0;
}

// Asking clears: the counts seen now are what the next query compares with.
int32_t lineErrorSinceLastQuery(SerialPort& port) {
  std::optional<LineErrorCounts> now = port.device.errorCounts();
  if (!now) return 0;
  int32_t code = lineErrorCode(port.errorsReported, *now);
  port.errorsReported = *now;
  return code;
}

int32_t bufferStatus(const SerialPort& port, int32_t selector) {
  switch (selector) {
    case 0:
      return port.sentCount > static_cast<uint64_t>(kUnlimited) ? kUnlimited : static_cast<int32_t>(port.sentCount);
    case 1: return kUnlimited;  // the output queue grows as needed
    case 2: return static_cast<int32_t>(port.receivedCount);
    case 3: return static_cast<int32_t>(kReceiveBufferSize - port.receivedCount);
    default: return -1;
  }
}

}  // namespace

int32_t lineErrorCode(const LineErrorCounts& before, const LineErrorCounts& now) {
  if (now.bufferOverrun != before.bufferOverrun) return 5;
  if (now.overrun != before.overrun) return 4;
  if (now.breaks != before.breaks) return 3;
  if (now.framing != before.framing) return 2;
  if (now.parity != before.parity) return 1;
  return 0;
}

int32_t serialPortStatus(std::string_view word, int32_t bufferSelector) {
  SerialPort& port = currentOpenPort();
  std::optional<SerialStatusKind> kind = serialStatusKind(word);
  if (!kind) RaiseError(err::kUnknownCommStatus);
  switch (*kind) {
    case SerialStatusKind::dsr: return modemLine(port, &ModemLines::dsr);
    case SerialStatusKind::carrier: return modemLine(port, &ModemLines::carrier);
    case SerialStatusKind::cts: return modemLine(port, &ModemLines::cts);
    case SerialStatusKind::ring: return modemLine(port, &ModemLines::ring);
    // Linux keeps whether XON/XOFF flow control holds the output, or has sent XOFF, inside the
    // terminal driver and reports it nowhere; the query gives 0, as a failed query does.
    case SerialStatusKind::sendingHeld:
    case SerialStatusKind::xoffSent: return 0;
    case SerialStatusKind::carriageReturn: return holdsCarriageReturn(port);
    case SerialStatusKind::lineError: return lineErrorSinceLastQuery(port);
    case SerialStatusKind::buffer: return bufferStatus(port, bufferSelector);
  }
  return 0;
}

}  // namespace korvel

// The records behind the serial built-in, shared by its operations: one entry per port COM1 to
// COM8 and the current port.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "builtins/serial_ports.h"
#include "platform/serial_device.h"

namespace korvel {

struct SerialPort {
  SerialDevice device;  // closed while the port is
  // kReceiveBufferSize bytes while the port is open; the first receivedCount hold what arrived.
  std::vector<uint8_t> receiveBuffer;
  size_t receivedCount = 0;
  // Bytes written since the transmitter last became empty.
  uint64_t sentCount = 0;
  // Bytes a write accepted that the device has not taken yet, from outputStart on. They are
  // offered to the device at every poll, so that a write never waits for the line.
  std::string pendingOutput;
  size_t outputStart = 0;
  // True while input is being received; false once the device failed (hung up), after which
  // nothing more arrives until the port is opened again.
  bool waitPending = false;
  // The driver's error counts when "ERR" was last asked; the next query reports what is new.
  LineErrorCounts errorsReported;

  bool isOpen() const { return device.isOpen(); }
};

// A program cannot make the run-time hold more than this for a port that takes nothing: a write
// that would exceed it is refused.
inline constexpr size_t kMaxPendingOutput = size_t{16} << 20;

std::array<SerialPort, kSerialPortCount>& serialPortTable();

// The current port; raises 7004 unless it is open.
SerialPort& currentOpenPort();

// Queues `bytes` behind what is still pending and offers them to the device. False when the queue
// would grow beyond kMaxPendingOutput (nothing is queued) or the device failed (what it had not
// taken is dropped).
bool queueOutput(SerialPort& port, std::string_view bytes);

// The code "ERR" reports for the counts that grew from `before` to `now`: 0 none, 1 parity,
// 2 framing, 3 break, 4 overrun, 5 receive overflow; the largest when several grew.
int32_t lineErrorCode(const LineErrorCounts& before, const LineErrorCounts& now);

}  // namespace korvel

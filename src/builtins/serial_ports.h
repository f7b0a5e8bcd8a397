// The serial ports COM1 to COM8 (built-in 496). Each open port has a receive buffer that fills
// only when the ports are polled: at open, before a write, before a read that needs more data,
// before a search, and from the dispatch loop's serial service. Nothing waits for the line except
// a break. Errors are raised with the codes of the serial built-in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "base/errors.h"

namespace korvel {

inline constexpr int32_t kSerialPortCount = 8;
inline constexpr size_t kReceiveBufferSize = 20480;

namespace err {
inline constexpr ErrorCode kReadWriteProtected = 9001;
inline constexpr ErrorCode kChannelNotOpen = 7004;
inline constexpr ErrorCode kUnknownCommOption = -960;
inline constexpr ErrorCode kUnknownCommStatus = -961;
inline constexpr ErrorCode kIllegalCommSelector = -963;
}  // namespace err

// Opens COM`port` (1 to 8) and makes it current. A speed of 0 or less keeps the device's speed;
// the settings words are applied to the device's current settings. Raises 9003 for a port number
// outside 1 to 8 or a device that does not exist, 9001 for a port open here or in use elsewhere,
// -960 for a word that is no settings word (the port then stays closed).
void openSerialPort(int32_t port, int32_t speed, std::string_view settings);

// Makes the open port COM`port` current: 9003 outside 1 to 8, 7004 when it is not open.
void selectSerialPort(int32_t port);

// The operations on the current port raise 7004 when it is not open.
void changeSerialSettings(std::string_view settings);
// The bytes are queued for sending; the count accepted, 0 when the port refused them.
int32_t writeSerialPort(std::string_view bytes);
// Takes up to `maximum` bytes from the receive buffer (all of them for 0 or less) and hands them
// to `deliver`; never waits. The bytes leave the buffer only when `deliver` returns, so a result
// that cannot be stored (a raised error) loses nothing.
void readSerialPort(int32_t maximum, const std::function<void(std::string_view)>& deliver);
// The value of a status word; `bufferSelector` serves "BUF". Raises -961 for any other word.
int32_t serialPortStatus(std::string_view word, int32_t bufferSelector);
// The offset of the first occurrence of `text` in the received bytes before the first zero
// byte among them, or -1 (also for an empty text).
int32_t searchSerialPort(std::string_view text);
// Holds the line in the break state for 200 milliseconds, keeping the windows responsive.
void sendSerialBreak();

// Closes COM`port`: 7004 when it is not open (or out of range). The current port stays as it is.
void closeSerialPort(int32_t port);

bool isSerialPortOpen(int32_t port);

// The serial service: offers each port's queued output to its device and moves arrived input
// into the receive buffers.
void pollSerialPorts();

// The dispatch loop's serial service (installed by the runtime): polls the open ports, at most once
// a millisecond, since the loop polls far more often than the ports gain from it.
void serviceSerialPorts();

}  // namespace korvel

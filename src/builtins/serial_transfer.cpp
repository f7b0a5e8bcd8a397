// Writing, reading and searching the current port, and the break.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <limits>
#include <thread>

#include "builtins/serial_port_table.h"
#include "vm/dispatch.h"
#include "vm/reentry.h"

namespace korvel {

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kBreakLength = std::chrono::milliseconds(200);

// The line returns to its idle state however the wait ends.
class BreakState {
 public:
  explicit BreakState(SerialDevice& device) : device_(device) { device_.setBreak(true); }
  ~BreakState() { device_.setBreak(false); }
  BreakState(const BreakState&) = delete;
  BreakState& operator=(const BreakState&) = delete;

 private:
  SerialDevice& device_;
};

void waitKeepingWindowsResponsive(Clock::duration length) {
  NativeWaitScope waiting;
  const Clock::time_point until = Clock::now() + length;
  for (Clock::time_point now = Clock::now(); now < until; now = Clock::now()) {
    ProcessMessages(true);
    std::this_thread::sleep_until(std::min(until, now + std::chrono::milliseconds(2)));
  }
}

// Moves the bytes after the first `count` to the start of the buffer.
void dropReceived(SerialPort& port, size_t count) {
  std::memmove(port.receiveBuffer.data(), port.receiveBuffer.data() + count, port.receivedCount - count);
  port.receivedCount -= count;
}

}  // namespace

int32_t writeSerialPort(std::string_view bytes) {
  SerialPort& port = currentOpenPort();
  pollSerialPorts();
  // A program's string is far below this; the count could not be reported beyond it.
  if (bytes.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) return 0;
  if (!queueOutput(port, bytes)) return 0;
  port.sentCount += bytes.size();
  return static_cast<int32_t>(bytes.size());
}

void readSerialPort(int32_t maximum, const std::function<void(std::string_view)>& deliver) {
  SerialPort& port = currentOpenPort();
  if (port.receivedCount == 0 || (maximum > 0 && static_cast<size_t>(maximum) > port.receivedCount)) {
    pollSerialPorts();
  }
  bool part = maximum > 0 && static_cast<size_t>(maximum) < port.receivedCount;
  size_t count = part ? static_cast<size_t>(maximum) : port.receivedCount;
  deliver(std::string_view(reinterpret_cast<const char*>(port.receiveBuffer.data()), count));
  dropReceived(port, count);
}

int32_t searchSerialPort(std::string_view text) {
  SerialPort& port = currentOpenPort();
  pollSerialPorts();
  if (text.empty()) return -1;
  std::string_view received(reinterpret_cast<const char*>(port.receiveBuffer.data()), port.receivedCount);
  received = received.substr(0, received.find('\0'));
  size_t at = received.find(text);
  return at == std::string_view::npos ? -1 : static_cast<int32_t>(at);
}

void sendSerialBreak() {
  SerialPort& port = currentOpenPort();
  BreakState held(port.device);
  waitKeepingWindowsResponsive(kBreakLength);
}

}  // namespace korvel

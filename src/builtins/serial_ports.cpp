// Opening, selecting, reprogramming and closing serial ports, and the polling that moves data
// between the ports' buffers and their devices.
#include "builtins/serial_port_table.h"
#include "builtins/serial_words.h"
#include "platform/debug_log.h"

namespace korvel {

namespace {

int32_t currentPort = -1;

bool isPortNumber(int32_t port) { return port >= 1 && port <= kSerialPortCount; }

SerialPort& entryOf(int32_t port) { return serialPortTable()[static_cast<size_t>(port - 1)]; }

// The words apply to the device's current settings; a device that cannot report them starts from
// the defaults of LineSettings.
SettingsChange parsedSettings(const SerialDevice& device, std::string_view text) {
  SettingsChange change;
  change.line = device.settings().value_or(LineSettings{});
  if (!applySettingsWords(text, change)) RaiseError(err::kUnknownCommOption);
  return change;
}

// Where a text names DTR or RTS, the line follows at once. Settings the device refuses are not
// reported, as the program has no way to act on it.
void applySettings(SerialDevice& device, const SettingsChange& change) {
  device.setSettings(change.line);
  if (change.dtr) device.setDtr(*change.dtr);
  if (change.rts) device.setRts(*change.rts);
}

bool transmitterEmpty(SerialPort& port) {
  return port.outputStart == port.pendingOutput.size() && port.device.outputQueued() == 0;
}

// Takes what has arrived while there is room; input beyond the room stays with the device. Every
// round either ends or adds at least one byte, so a device that floods ends the loop by filling
// the buffer.
void receiveStep(SerialPort& port) {
  for (;;) {
    DeviceEvents events = port.device.events();
    if (events.failed) {
      port.waitPending = false;
      return;
    }
    if (port.sentCount != 0 && transmitterEmpty(port)) port.sentCount = 0;
    size_t room = kReceiveBufferSize - port.receivedCount;
    if (!events.readable || room == 0) return;
    ssize_t n = port.device.read(port.receiveBuffer.data() + port.receivedCount, room);
    if (n < 0) {
      port.waitPending = false;
      return;
    }
    if (n == 0) return;
    port.receivedCount += static_cast<size_t>(n);
  }
}

void dropPendingOutput(SerialPort& port) {
  port.pendingOutput.clear();
  port.outputStart = 0;
}

// False when the device failed; what it could not take then is dropped, as nothing will take it.
bool offerPendingOutput(SerialPort& port) {
  while (port.outputStart < port.pendingOutput.size()) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(port.pendingOutput.data());
    ssize_t n = port.device.write(bytes + port.outputStart, port.pendingOutput.size() - port.outputStart);
    if (n < 0) {
      DebugLog("serial port: %zu bytes not sent, the device failed", port.pendingOutput.size() - port.outputStart);
      dropPendingOutput(port);
      return false;
    }
    if (n == 0) break;
    port.outputStart += static_cast<size_t>(n);
  }
  if (port.outputStart == port.pendingOutput.size()) {
    dropPendingOutput(port);
  } else if (port.outputStart > port.pendingOutput.size() / 2) {
    port.pendingOutput.erase(0, port.outputStart);
    port.outputStart = 0;
  }
  return true;
}

void servicePort(SerialPort& port) {
  if (!port.isOpen()) return;
  offerPendingOutput(port);
  if (port.waitPending) receiveStep(port);
}

void resetPort(SerialPort& port) { port = SerialPort(); }

}  // namespace

std::array<SerialPort, kSerialPortCount>& serialPortTable() {
  static std::array<SerialPort, kSerialPortCount> table;
  return table;
}

SerialPort& currentOpenPort() {
  if (currentPort < 0 || !serialPortTable()[static_cast<size_t>(currentPort)].isOpen()) {
    RaiseError(err::kChannelNotOpen);
  }
  return serialPortTable()[static_cast<size_t>(currentPort)];
}

bool queueOutput(SerialPort& port, std::string_view bytes) {
  size_t pending = port.pendingOutput.size() - port.outputStart;
  if (bytes.size() > kMaxPendingOutput - pending) return false;
  if (pending == 0) {
    ssize_t n = port.device.write(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    if (n < 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
    if (bytes.empty()) return true;
  }
  port.pendingOutput.append(bytes);
  return offerPendingOutput(port);
}

// The device is opened and programmed before the entry takes it, so that a refused settings text
// leaves the entry closed with nothing held.
void openSerialPort(int32_t port, int32_t speed, std::string_view settings) {
  if (!isPortNumber(port)) RaiseError(err::kNoSuchFile);
  SerialPort& entry = entryOf(port);
  if (entry.isOpen()) RaiseError(err::kReadWriteProtected);
  SerialOpenFailureKind failure = SerialOpenFailureKind::none;
  SerialDevice device = SerialDevice::open(serialDevicePath(port), failure);
  if (failure == SerialOpenFailureKind::inUse) RaiseError(err::kReadWriteProtected);
  if (failure == SerialOpenFailureKind::noDevice) RaiseError(err::kNoSuchFile);
  SettingsChange change = parsedSettings(device, settings);
  if (speed > 0) change.line.speed = speed;
  applySettings(device, change);

  resetPort(entry);
  entry.device = std::move(device);
  entry.receiveBuffer.assign(kReceiveBufferSize, 0);
  entry.errorsReported = entry.device.errorCounts().value_or(LineErrorCounts{});
  entry.waitPending = true;
  currentPort = port - 1;
  receiveStep(entry);
}

void selectSerialPort(int32_t port) {
  if (!isPortNumber(port)) RaiseError(err::kNoSuchFile);
  if (!entryOf(port).isOpen()) RaiseError(err::kChannelNotOpen);
  currentPort = port - 1;
}

void changeSerialSettings(std::string_view settings) {
  SerialPort& port = currentOpenPort();
  applySettings(port.device, parsedSettings(port.device, settings));
}

// What is still queued gets one last offer; the device is not waited for.
void closeSerialPort(int32_t port) {
  if (!isSerialPortOpen(port)) RaiseError(err::kChannelNotOpen);
  SerialPort& entry = entryOf(port);
  offerPendingOutput(entry);
  resetPort(entry);
}

bool isSerialPortOpen(int32_t port) { return isPortNumber(port) && entryOf(port).isOpen(); }

void pollSerialPorts() {
  for (SerialPort& port : serialPortTable()) servicePort(port);
}

}  // namespace korvel

// A serial device of the host: a terminal device opened exclusively and driven without ever
// blocking. COMn is /dev/ttyS(n-1), or the device that the environment variable KORVEL_COMn names
// (a USB adapter, a pseudo-terminal for tests).
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/serial_line_settings.h"

namespace korvel {

// The host device of port COMn (n >= 1).
std::string serialDevicePath(int32_t port);

enum class SerialOpenFailureKind {
  none,
  inUse,     // held by someone else, or access refused
  noDevice,  // missing, or not a terminal device
};

struct ModemLines {
  bool dsr = false;
  bool carrier = false;
  bool cts = false;
  bool ring = false;
};

// The driver's running counts of line errors, compared between two queries.
struct LineErrorCounts {
  uint32_t parity = 0;
  uint32_t framing = 0;
  uint32_t breaks = 0;
  uint32_t overrun = 0;
  uint32_t bufferOverrun = 0;  // input lost because the driver's buffer was full
};

// What a check without waiting found.
struct DeviceEvents {
  bool readable = false;
  bool failed = false;  // hung up or in error: nothing more will arrive
};

class SerialDevice {
 public:
  SerialDevice() = default;
  SerialDevice(SerialDevice&& other) noexcept;
  SerialDevice& operator=(SerialDevice&& other) noexcept;
  SerialDevice(const SerialDevice&) = delete;
  SerialDevice& operator=(const SerialDevice&) = delete;
  ~SerialDevice();

  // Opens `path` for reading and writing, non-blocking, as no controlling terminal, and takes it
  // for this process alone; a closed device and the reason when that fails.
  static SerialDevice open(const std::string& path, SerialOpenFailureKind& failure);

  bool isOpen() const { return fd_ >= 0; }

  // The current settings; nothing when the device will not tell.
  std::optional<LineSettings> settings() const;
  // Writes the settings at once (the device is made raw as well); false when refused.
  bool setSettings(const LineSettings& s);

  // Raises or drops DTR or RTS; devices without modem lines ignore it.
  void setDtr(bool on);
  void setRts(bool on);
  // Nothing when the device has no modem lines to report.
  std::optional<ModemLines> modemLines() const;
  // Nothing when the driver keeps no counts (pseudo-terminals, some adapters).
  std::optional<LineErrorCounts> errorCounts() const;

  // Checks for input and failure without waiting.
  DeviceEvents events() const;
  // Bytes moved, 0 when the device has none to give or no room to take now, -1 on failure.
  ssize_t read(uint8_t* into, size_t room);
  ssize_t write(const uint8_t* bytes, size_t count);
  // Bytes the driver holds that the line has not sent yet (0 when it will not say).
  size_t outputQueued() const;
  // Puts the line into the break state or releases it.
  void setBreak(bool on);

 private:
  explicit SerialDevice(int fd) : fd_(fd) {}
  void close();
  void setModemLine(int line, bool on);

  int fd_ = -1;
};

}  // namespace korvel

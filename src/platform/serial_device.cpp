/*
 * Opens a host terminal for one owner and turns its system calls into results that never make the
 * caller wait. A successful open() yields a move-only object owning one descriptor, with -1
 * standing for none, and its destructor gives the port back. Settings pass through termios, while
 * modem lines, error counts and break go straight to the driver by ioctl. Input is meant to be
 * watched with events(), since a read of 0 bytes does not say whether the line is idle or gone.
 */
#include "platform/serial_device.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/serial_termios.h"

namespace korvel {

namespace {

SerialOpenFailureKind failureOfErrno(int error) {
  switch (error) {
    // A terminal in exclusive mode refuses a further open with EBUSY.
    case EBUSY:
    case EACCES:
    case EPERM:
    case EWOULDBLOCK: return SerialOpenFailureKind::inUse;
    default: return SerialOpenFailureKind::noDevice;
  }
}

// Another process that honours either lock finds the port taken. TIOCEXCL is the terminal's own
// exclusive mode, which the superuser passes through; the advisory lock holds for everyone who
// asks for it.
bool takeExclusively(int fd) {
  // The lock comes first, so a refusal leaves the terminal's mode untouched. Other flock errors do
  // not refuse the port.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) return false;
  ioctl(fd, TIOCEXCL);
  return true;
}

}  // namespace

std::string serialDevicePath(int32_t port) {
  char name[32];
  // Port 3 looks up KORVEL_COM3 and falls back to /dev/ttyS2; a variable set to nothing counts as
  // unset.
  std::snprintf(name, sizeof name, "KORVEL_COM%d", port);
  const char* chosen = std::getenv(name);
  if (chosen && *chosen) return chosen;
  std::snprintf(name, sizeof name, "/dev/ttyS%d", port - 1);
  return name;
}

SerialDevice::SerialDevice(SerialDevice&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

SerialDevice& SerialDevice::operator=(SerialDevice&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

SerialDevice::~SerialDevice() { close(); }

// The exclusive mode belongs to the terminal, not to this descriptor: it is handed back so that
// a pseudo-terminal that outlives us can be opened again.
void SerialDevice::close() {
  if (fd_ < 0) return;
  ioctl(fd_, TIOCNXCL);
  ::close(fd_);
  fd_ = -1;
}

SerialDevice SerialDevice::open(const std::string& path, SerialOpenFailureKind& failure) {
  // O_NONBLOCK also keeps the open itself from waiting for a carrier, and O_CLOEXEC keeps an
  // executed child from holding the port and its lock.
  int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    failure = failureOfErrno(errno);
    return SerialDevice();
  }
  SerialDevice device(fd);
  if (!isatty(fd)) {
    failure = SerialOpenFailureKind::noDevice;
    return SerialDevice();
  }
  if (!takeExclusively(fd)) {
    // Closed directly, because close() would clear the exclusive mode that belongs to the holder
    // of the lock.
    failure = SerialOpenFailureKind::inUse;
    ::close(std::exchange(device.fd_, -1));
    return SerialDevice();
  }
  failure = SerialOpenFailureKind::none;
  return device;
}

std::optional<LineSettings> SerialDevice::settings() const {
  termios t{};
  if (tcgetattr(fd_, &t) != 0) return std::nullopt;
  return lineSettingsFromTermios(t);
}

bool SerialDevice::setSettings(const LineSettings& s) {
  termios t{};
  if (tcgetattr(fd_, &t) != 0) return false;
  applyLineSettings(s, t);
  // TCSANOW does not wait for queued output, so bytes still unsent may leave under the new
  // settings.
  return tcsetattr(fd_, TCSANOW, &t) == 0;
}

// Both requests touch only the bits in the mask, so changing DTR leaves RTS as it was.
void SerialDevice::setModemLine(int line, bool on) { ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &line); }

void SerialDevice::setDtr(bool on) { setModemLine(TIOCM_DTR, on); }

void SerialDevice::setRts(bool on) { setModemLine(TIOCM_RTS, on); }

std::optional<ModemLines> SerialDevice::modemLines() const {
  int bits = 0;
  if (ioctl(fd_, TIOCMGET, &bits) != 0) return std::nullopt;
  return ModemLines{(bits & TIOCM_DSR) != 0, (bits & TIOCM_CAR) != 0, (bits & TIOCM_CTS) != 0, (bits & TIOCM_RNG) != 0};
}

std::optional<LineErrorCounts> SerialDevice::errorCounts() const {
  serial_icounter_struct counts{};
  if (ioctl(fd_, TIOCGICOUNT, &counts) != 0) return std::nullopt;
  return LineErrorCounts{static_cast<uint32_t>(counts.parity), static_cast<uint32_t>(counts.frame),
                         static_cast<uint32_t>(counts.brk), static_cast<uint32_t>(counts.overrun),
                         static_cast<uint32_t>(counts.buf_overrun)};
}

DeviceEvents SerialDevice::events() const {
  // poll skips a negative descriptor, so a closed device reports neither input nor failure.
  pollfd p{fd_, POLLIN, 0};
  if (poll(&p, 1, 0) <= 0) return {};
  DeviceEvents e;
  e.readable = (p.revents & POLLIN) != 0;
  // A hang-up with input still waiting lets that input be read first.
  e.failed = (p.revents & (POLLERR | POLLNVAL)) != 0 || ((p.revents & POLLHUP) != 0 && !e.readable);
  return e;
}

ssize_t SerialDevice::read(uint8_t* into, size_t room) {
  ssize_t n = ::read(fd_, into, room);
  if (n >= 0) return n;
  return errno == EAGAIN || errno == EINTR ? 0 : -1;
}

ssize_t SerialDevice::write(const uint8_t* bytes, size_t count) {
  if (count == 0) return 0;
  // May take fewer than `count` bytes; the caller has to offer the rest again.
  ssize_t n = ::write(fd_, bytes, count);
  if (n >= 0) return n;
  return errno == EAGAIN || errno == EINTR ? 0 : -1;
}

size_t SerialDevice::outputQueued() const {
  int queued = 0;
  if (ioctl(fd_, TIOCOUTQ, &queued) != 0 || queued < 0) return 0;
  return static_cast<size_t>(queued);
}

// The break lasts until a call with false ends it.
void SerialDevice::setBreak(bool on) { ioctl(fd_, on ? TIOCSBRK : TIOCCBRK); }

}  // namespace korvel

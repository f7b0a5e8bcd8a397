#include "platform/host_devices.h"

#include <fcntl.h>
#include <sys/file.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "platform/serial_termios.h"

namespace korvel {

namespace {

FdResult failed(int error) { return {UniqueFd(), error}; }

FdResult opened(int fd) {
  if (fd < 0) return failed(errno);
  return {UniqueFd(fd), 0};
}

FdResult openTerminal(int flags) {
  const int standard = (flags & O_ACCMODE) == O_RDONLY ? STDIN_FILENO : STDOUT_FILENO;
  return opened(fcntl(standard, F_DUPFD_CLOEXEC, 0));
}

// The line keeps its speed and framing; everything a terminal adds (echo, line editing, newline
// translation) goes, and reads do not wait. The open itself does not wait for the carrier.
FdResult openSerialLine(const std::string& path) {
  FdResult r = opened(open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (!r.fd.valid()) return r;
  if (!isatty(r.fd.get())) return failed(ENODEV);
  if (flock(r.fd.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) return failed(EACCES);
  termios t{};
  if (tcgetattr(r.fd.get(), &t) == 0) {
    applyLineSettings(lineSettingsFromTermios(t), t);
    tcsetattr(r.fd.get(), TCSANOW, &t);
  }
  // Writes wait until the driver has taken every byte, as a file's writes do.
  fcntl(r.fd.get(), F_SETFL, fcntl(r.fd.get(), F_GETFL) & ~O_NONBLOCK);
  return r;
}

}  // namespace

FdResult openHostName(const HostName& name, int flags, mode_t mode) {
  if (name.failed()) return failed(name.error);
  const int access = flags & O_ACCMODE;
  switch (name.device) {
    case DeviceKind::none: return opened(open(name.path.c_str(), flags | O_CLOEXEC, mode));
    case DeviceKind::nullDevice: return opened(open(name.path.c_str(), access | O_CLOEXEC));
    case DeviceKind::console: return openTerminal(flags);
    case DeviceKind::serialPort: return openSerialLine(name.path);
    case DeviceKind::printer: return failed(EACCES);
  }
  return failed(EINVAL);
}

bool isStreamDevice(const HostName& name) {
  return name.device == DeviceKind::console || name.device == DeviceKind::serialPort;
}

}  // namespace korvel

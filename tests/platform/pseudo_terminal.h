// A pseudo-terminal that stands in for a serial device: the run-time opens the device side by its
// name (through KORVEL_COMn), the test talks to the line through the controller side. Both sides
// start raw, so nothing the test sends is echoed or translated before the run-time programs the
// port. Neither descriptor is inherited by children.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace korvel::testing {

class PseudoTerminal {
 public:
  PseudoTerminal() {
    controller_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (controller_ < 0 || grantpt(controller_) != 0 || unlockpt(controller_) != 0) return;
    char name[128];
    if (ptsname_r(controller_, name, sizeof name) != 0) return;
    device_ = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (device_ < 0) return;
    fcntl(controller_, F_SETFD, FD_CLOEXEC);
    fcntl(controller_, F_SETFL, fcntl(controller_, F_GETFL) | O_NONBLOCK);
    termios t{};
    tcgetattr(device_, &t);
    cfmakeraw(&t);
    tcsetattr(device_, TCSANOW, &t);
    name_ = name;
  }
  ~PseudoTerminal() {
    closeController();
    if (device_ >= 0) close(device_);
  }
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  bool ok() const { return !name_.empty(); }
  // The device side's name, for KORVEL_COMn.
  const std::string& deviceName() const { return name_; }
  // The test's own descriptor of the device side, for reading its settings.
  int deviceFd() const { return device_; }

  // Sends bytes down the line; false when the line would not take them all in time.
  bool write(std::string_view bytes) {
    auto deadline = std::chrono::steady_clock::now() + kPatience;
    size_t sent = 0;
    while (sent < bytes.size()) {
      ssize_t n = ::write(controller_, bytes.data() + sent, bytes.size() - sent);
      if (n > 0) sent += static_cast<size_t>(n);
      if (n < 0 && errno != EAGAIN) return false;
      if (n <= 0 && !rest(deadline)) return false;
    }
    return true;
  }

  // Sends as many of the bytes as the line takes now.
  size_t writeSome(std::string_view bytes) {
    ssize_t n = bytes.empty() ? 0 : ::write(controller_, bytes.data(), bytes.size());
    return n > 0 ? static_cast<size_t>(n) : 0;
  }

  // Sends bytes (at most a terminal's input buffer of 4095) and waits until the device side can
  // read all that it holds, so that a following poll of the port finds them. False when they did
  // not all arrive in time.
  bool send(std::string_view bytes) {
    size_t expected = inputWaiting() + bytes.size();
    if (!write(bytes)) return false;
    auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (inputWaiting() < expected) {
      if (!rest(deadline)) return false;
    }
    return true;
  }

  // What the device side sent: waits until at least `count` bytes came or the patience ran out,
  // then takes whatever else is there at once.
  std::string received(size_t count = 0) {
    std::string bytes;
    auto deadline = std::chrono::steady_clock::now() + kPatience;
    for (;;) {
      char chunk[4096];
      ssize_t n = read(controller_, chunk, sizeof chunk);
      if (n > 0) {
        bytes.append(chunk, static_cast<size_t>(n));
        continue;
      }
      if (bytes.size() >= count || !rest(deadline)) return bytes;
    }
  }

  // Hangs the line up: the device side sees a failure.
  void closeController() {
    if (controller_ >= 0) close(controller_);
    controller_ = -1;
  }

 private:
  static constexpr auto kPatience = std::chrono::seconds(5);

  size_t inputWaiting() const {
    int n = 0;
    return ioctl(device_, FIONREAD, &n) == 0 && n > 0 ? static_cast<size_t>(n) : 0;
  }

  static bool rest(std::chrono::steady_clock::time_point deadline) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
  }

  int controller_ = -1;
  int device_ = -1;
  std::string name_;
};

// Sets an environment variable for the life of the object and restores the old value after.
class EnvironmentSetting {
 public:
  EnvironmentSetting(std::string name, const std::string& value) : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str())) old_ = old;
    setenv(name_.c_str(), value.c_str(), 1);
  }
  ~EnvironmentSetting() {
    if (old_) {
      setenv(name_.c_str(), old_->c_str(), 1);
    } else {
      unsetenv(name_.c_str());
    }
  }
  EnvironmentSetting(const EnvironmentSetting&) = delete;
  EnvironmentSetting& operator=(const EnvironmentSetting&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

}  // namespace korvel::testing

/*
 * Drives SerialDevice against a pseudo-terminal in place of a real port. The test keeps the
 * controller side and plays the far end of the line, while SerialDevice opens the device side by
 * its name. The device must be open before settings, reads or writes are tried, so each test
 * asserts that first. What a pseudo-terminal cannot do, such as modem lines, is checked as an
 * absent answer and not as a failure.
 */
#include "platform/serial_device.h"

#include <gtest/gtest.h>

#include "platform/pseudo_terminal.h"

namespace korvel {
namespace {

using testing::EnvironmentSetting;
using testing::PseudoTerminal;

TEST(SerialDevicePath, FollowsTheEnvironmentElseTtyS) {
  // Both variables are set to empty first, so that values from the environment the tests run in
  // cannot decide the result. Port n then falls back to ttyS(n-1): 3 gives /dev/ttyS2.
  EnvironmentSetting empty3("KORVEL_COM3", "");
  EnvironmentSetting empty8("KORVEL_COM8", "");
  EXPECT_EQ(serialDevicePath(3), "/dev/ttyS2") << "an empty setting names no device";
  EXPECT_EQ(serialDevicePath(8), "/dev/ttyS7");
  EnvironmentSetting chosen("KORVEL_COM3", "/dev/ttyUSB0");
  EXPECT_EQ(serialDevicePath(3), "/dev/ttyUSB0");
  EXPECT_EQ(serialDevicePath(8), "/dev/ttyS7") << "each port has its own setting";
}

TEST(SerialDeviceOpen, TellsAMissingDeviceFromABusyOne) {
  PseudoTerminal line;
  ASSERT_TRUE(line.ok());
  SerialOpenFailureKind failure = SerialOpenFailureKind::none;
  SerialDevice first = SerialDevice::open(line.deviceName(), failure);
  EXPECT_TRUE(first.isOpen());
  EXPECT_EQ(failure, SerialOpenFailureKind::none);

  // The first object still holds the device here. The descriptor that PseudoTerminal keeps on the
  // same device does not count as use, or the first open would have failed too.
  SerialDevice second = SerialDevice::open(line.deviceName(), failure);
  EXPECT_FALSE(second.isOpen());
  EXPECT_EQ(failure, SerialOpenFailureKind::inUse);

  // Assigning an empty object closes the device held until now; without this the next open would
  // report inUse again.
  first = SerialDevice();
  SerialDevice again = SerialDevice::open(line.deviceName(), failure);
  EXPECT_TRUE(again.isOpen()) << "closing hands the device back";

  struct Case {
    const char* path;
    const char* why;
  } missing[] = {{"/nonexistent/tty", "no such file"}, {"/dev/null", "not a terminal"}, {"", "no name"}};
  for (const Case& c : missing) {
    SerialDevice d = SerialDevice::open(c.path, failure);
    EXPECT_FALSE(d.isOpen()) << c.why;
    EXPECT_EQ(failure, SerialOpenFailureKind::noDevice) << c.why;
  }
}

TEST(SerialDeviceIo, MovesBytesBothWaysWithoutWaiting) {
  PseudoTerminal line;
  ASSERT_TRUE(line.ok());
  SerialOpenFailureKind failure;
  SerialDevice device = SerialDevice::open(line.deviceName(), failure);
  ASSERT_TRUE(device.isOpen());
  ASSERT_TRUE(device.setSettings(LineSettings{}));

  uint8_t buffer[16];
  EXPECT_FALSE(device.events().readable);
  EXPECT_EQ(device.read(buffer, sizeof buffer), 0) << "nothing there: no wait, no failure";

  // send returns only once the bytes can be read on the device side, so the checks that follow do
  // not race with their arrival.
  ASSERT_TRUE(line.send("ping"));
  EXPECT_TRUE(device.events().readable);
  // A read shorter than what waits takes only its part: "pi" now, and "ng" stays for the next
  // read.
  ASSERT_EQ(device.read(buffer, 2), 2);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 2), "pi");
  ASSERT_EQ(device.read(buffer, sizeof buffer), 2);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 2), "ng");

  // The line end and the NUL are there to show translation or a cut: output processing could turn
  // \n into \r\n, and text handling could stop at the 0.
  const uint8_t reply[] = {'o', 'k', '\r', '\n', 0};
  EXPECT_EQ(device.write(reply, sizeof reply), static_cast<ssize_t>(sizeof reply));
  EXPECT_EQ(line.received(sizeof reply), std::string("ok\r\n\0", 5)) << "sent as raw bytes";
}

TEST(SerialDeviceIo, AHungUpLineFails) {
  PseudoTerminal line;
  ASSERT_TRUE(line.ok());
  SerialOpenFailureKind failure;
  SerialDevice device = SerialDevice::open(line.deviceName(), failure);
  ASSERT_TRUE(device.isOpen());
  line.closeController();
  EXPECT_TRUE(device.events().failed);
  const uint8_t byte = 'x';
  EXPECT_EQ(device.write(&byte, 1), -1);
}

// A pseudo-terminal holds its character size at 8 bits without parity and keeps the rest.
TEST(SerialDeviceSettings, ArePutOnTheDevice) {
  PseudoTerminal line;
  ASSERT_TRUE(line.ok());
  SerialOpenFailureKind failure;
  SerialDevice device = SerialDevice::open(line.deviceName(), failure);
  ASSERT_TRUE(device.isOpen());
  LineSettings s;
  s.speed = 2400;
  s.parityCheck = true;
  s.stopBits = 2;
  s.transmitFlowControl = true;
  ASSERT_TRUE(device.setSettings(s));
  termios t{};
  ASSERT_EQ(tcgetattr(line.deviceFd(), &t), 0);
  EXPECT_EQ(cfgetospeed(&t), B2400);
  // The speed was checked through termios above. settings() does not report it but leaves 0, so
  // the expected value must hold 0 too before the comparison.
  s.speed = 0;
  EXPECT_EQ(device.settings(), s);
}

// A pseudo-terminal has no modem lines and keeps no error counts: the queries say so.
TEST(SerialDeviceLines, APseudoTerminalHasNone) {
  PseudoTerminal line;
  ASSERT_TRUE(line.ok());
  SerialOpenFailureKind failure;
  SerialDevice device = SerialDevice::open(line.deviceName(), failure);
  ASSERT_TRUE(device.isOpen());
  EXPECT_FALSE(device.modemLines().has_value());
  EXPECT_FALSE(device.errorCounts().has_value());
  // These calls return nothing to check and have no modem lines to act on; the test only asks that
  // the device still answers afterwards.
  device.setDtr(false);
  device.setRts(true);
  device.setBreak(true);
  device.setBreak(false);
  EXPECT_TRUE(device.settings().has_value()) << "the device stays usable";
}

}  // namespace
}  // namespace korvel

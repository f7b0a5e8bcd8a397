/*
 * Runs the serial port built-ins against pseudo-terminals, with the test acting as the device at
 * the controller end. Ports are found through KORVEL_COM variables, and their state is shared by
 * the whole process, so the fixture closes whatever a case left open. Reads, writes, searches and
 * status calls name no port: they act on the current one, which opening or selecting sets.
 * Received bytes collect in a buffer per port and unsent ones wait in a queue; polling moves both,
 * so several tests poll in a loop while they feed or drain the line.
 */
#include "builtins/serial_ports.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "builtins/serial_port_table.h"
#include "platform/pseudo_terminal.h"

namespace korvel {
namespace {

using testing::EnvironmentSetting;
using testing::PseudoTerminal;

// The error an operation raised, or 0 when it raised none.
ErrorCode raised(const std::function<void()>& operation) {
  // Only RuntimeError is turned into a code; another exception leaves the helper and fails the
  // test.
  try {
    operation();
  } catch (const RuntimeError& e) {
    return e.code();
  }
  return 0;
}

std::string readPort(int32_t maximum) {
  std::string bytes;
  // The bytes arrive through a callback and are copied there, so the result does not depend on how
  // long the view stays valid.
  readSerialPort(maximum, [&](std::string_view b) { bytes = b; });
  return bytes;
}

// Bytes waiting in the current port's receive buffer; raises an error when no port is current.
int32_t received() { return serialPortStatus("BUF", 2); }

// COM1 and COM8 are pseudo-terminals; COM2 names a device that does not exist and COM3 a file
// that is no terminal. Every port is closed after each case.
class SerialPortsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(com1_.ok());
    ASSERT_TRUE(com8_.ok());
  }
  void TearDown() override {
    for (int32_t port = 1; port <= kSerialPortCount; ++port) {
      // Closing a port that is not open raises kChannelNotOpen, so the loop asks first.
      if (isSerialPortOpen(port)) closeSerialPort(port);
    }
  }

  // The terminals must be declared before the settings below, whose initializers use their device
  // names.
  PseudoTerminal com1_;
  PseudoTerminal com8_;
  EnvironmentSetting env1_{"KORVEL_COM1", com1_.deviceName()};
  EnvironmentSetting env8_{"KORVEL_COM8", com8_.deviceName()};
  EnvironmentSetting env2_{"KORVEL_COM2", "/nonexistent/serial"};
  EnvironmentSetting env3_{"KORVEL_COM3", "/dev/null"};
};

TEST_F(SerialPortsTest, OpenRefusals) {
  // A port number out of range, a missing device and a file that is no terminal all give the same
  // error. In "D8  S2" the second space is enough to have the text refused.
  struct Case {
    int32_t port;
    const char* settings;
    ErrorCode error;
  } cases[] = {
      {0, "D8", err::kNoSuchFile},           {9, "D8", err::kNoSuchFile}, {-1, "D8", err::kNoSuchFile},
      {2, "D8", err::kNoSuchFile},           {3, "D8", err::kNoSuchFile}, {1, "D8  S2", err::kUnknownCommOption},
      {1, "D8 XX", err::kUnknownCommOption},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(raised([&] { openSerialPort(c.port, 9600, c.settings); }), c.error) << c.port << " " << c.settings;
    EXPECT_FALSE(isSerialPortOpen(c.port));
  }
  EXPECT_EQ(raised([] { openSerialPort(1, 9600, "d8 p- s2"); }), 0) << "a refused text held nothing";
  // The port is still open from the line before, and a second open of it is refused.
  EXPECT_EQ(raised([] { openSerialPort(1, 9600, "D8"); }), err::kReadWriteProtected);
}

TEST_F(SerialPortsTest, ADeviceHeldElsewhereIsProtected) {
  SerialOpenFailureKind failure;
  // Holds the device without going through the port table, so the refusal below comes from the
  // device and not from a port already open.
  SerialDevice other = SerialDevice::open(com1_.deviceName(), failure);
  ASSERT_TRUE(other.isOpen());
  EXPECT_EQ(raised([] { openSerialPort(1, 0, ""); }), err::kReadWriteProtected);
  EXPECT_FALSE(isSerialPortOpen(1));
}

TEST_F(SerialPortsTest, OperationsNeedAnOpenCurrentPort) {
  EXPECT_EQ(raised([] { closeSerialPort(4); }), err::kChannelNotOpen);
  EXPECT_EQ(raised([] { closeSerialPort(9); }), err::kChannelNotOpen);
  EXPECT_EQ(raised([] { selectSerialPort(4); }), err::kChannelNotOpen);
  // Out of range, selecting reports a missing file where closing reports a channel that is not
  // open.
  EXPECT_EQ(raised([] { selectSerialPort(9); }), err::kNoSuchFile);

  openSerialPort(1, 0, "");
  // Closing the current port leaves none current, so each operation below must fail rather than
  // fall back to another port.
  closeSerialPort(1);
  std::function<void()> operations[] = {
      [] { changeSerialSettings("D8"); }, [] { writeSerialPort("x"); },  [] { readPort(0); },
      [] { serialPortStatus("BUF", 2); }, [] { searchSerialPort("x"); }, [] { sendSerialBreak(); },
  };
  for (const auto& op : operations) EXPECT_EQ(raised(op), err::kChannelNotOpen);
  EXPECT_EQ(raised([] { closeSerialPort(1); }), err::kChannelNotOpen);

  openSerialPort(1, 0, "");
  EXPECT_EQ(raised([] { writeSerialPort("x"); }), 0) << "reopening makes the port current again";
}

TEST_F(SerialPortsTest, ReadsTakeFromTheFrontOfTheBuffer) {
  openSerialPort(1, 9600, "D8 P- S1");
  EXPECT_EQ(readPort(0), "") << "nothing received: empty at once";
  ASSERT_TRUE(com1_.send("0123456789"));
  // Three of the ten bytes go and seven stay. A maximum of 0 further down means no limit, not an
  // empty read.
  EXPECT_EQ(readPort(3), "012");
  EXPECT_EQ(received(), 7);
  EXPECT_EQ(readPort(7), "3456789") << "exactly what is there";
  ASSERT_TRUE(com1_.send("abc"));
  EXPECT_EQ(readPort(0), "abc");
  ASSERT_TRUE(com1_.send("de"));
  EXPECT_EQ(readPort(-4), "de") << "a negative maximum takes everything";
  EXPECT_EQ(received(), 0);
}

TEST_F(SerialPortsTest, InputWaitingAtOpenIsReceived) {
  ASSERT_TRUE(com1_.send("early"));
  openSerialPort(1, 0, "");
  EXPECT_EQ(received(), 5);
}

TEST_F(SerialPortsTest, AReadWhoseResultCannotBeStoredLosesNothing) {
  openSerialPort(1, 0, "");
  ASSERT_TRUE(com1_.send("keep"));
  // The callback raises before the read is complete. Bytes may leave the buffer only after the
  // callback has returned, or "keep" would be lost here.
  EXPECT_EQ(raised([] { readSerialPort(0, [](std::string_view) { RaiseError(1106); }); }), 1106);
  EXPECT_EQ(readPort(0), "keep");
}

TEST_F(SerialPortsTest, SearchAndCarriageReturn) {
  openSerialPort(1, 0, "");
  EXPECT_EQ(serialPortStatus("CR", 0), 0);
  ASSERT_TRUE(com1_.send("AT\r\nOK"));
  // Positions count from 0 at the front of the buffer: A, T, CR and LF come first, so OK is at 4.
  // After three bytes are read only LF precedes it, and it is found at 1.
  EXPECT_EQ(searchSerialPort("OK"), 4);
  EXPECT_EQ(serialPortStatus("cr", 0), 1);
  EXPECT_EQ(searchSerialPort("AT"), 0);
  EXPECT_EQ(searchSerialPort("KO"), -1);
  EXPECT_EQ(searchSerialPort(""), -1);
  EXPECT_EQ(searchSerialPort("OK!"), -1) << "no match past the received bytes";
  EXPECT_EQ(received(), 6) << "a search leaves the buffer alone";
  readPort(3);
  EXPECT_EQ(serialPortStatus("CR", 0), 0) << "the carriage return was read";
  EXPECT_EQ(searchSerialPort("OK"), 1);
  readPort(0);
  ASSERT_TRUE(com1_.send(std::string_view("ab\0OK", 5)));
  EXPECT_EQ(searchSerialPort("OK"), -1) << "the search ends at the first zero byte";
  EXPECT_EQ(searchSerialPort("b"), 1);
}

TEST_F(SerialPortsTest, BufferStatus) {
  openSerialPort(1, 0, "");
  // Selector 0 counts output, 1 gives the largest integer as room for output, 2 counts received
  // bytes and 3 the room left for them. Other selectors give -1 instead of raising an error.
  struct Case {
    int32_t selector;
    int32_t value;
  } fresh[] = {{0, 0}, {1, std::numeric_limits<int32_t>::max()}, {2, 0}, {3, 20480}, {4, -1}, {-1, -1}};
  for (const Case& c : fresh) EXPECT_EQ(serialPortStatus("BUF", c.selector), c.value) << c.selector;

  EXPECT_EQ(writeSerialPort("hello"), 5);
  EXPECT_EQ(serialPortStatus("BUF", 0), 5) << "sent since the transmitter was last empty";
  EXPECT_EQ(com1_.received(5), "hello");
  // A pseudo-terminal takes the bytes at once, so the next poll finds its transmitter empty.
  pollSerialPorts();
  EXPECT_EQ(serialPortStatus("BUF", 0), 0);
  EXPECT_EQ(writeSerialPort(""), 0);

  ASSERT_TRUE(com1_.send("1234"));
  pollSerialPorts();
  EXPECT_EQ(serialPortStatus("BUF", 2), 4);
  EXPECT_EQ(serialPortStatus("BUF", 3), 20480 - 4);
}

TEST_F(SerialPortsTest, StatusWords) {
  openSerialPort(1, 0, "");
  // An unknown word raises an error, unlike an unknown BUF selector.
  EXPECT_EQ(raised([] { serialPortStatus("LF", 0); }), err::kUnknownCommStatus);
  EXPECT_EQ(raised([] { serialPortStatus("", 0); }), err::kUnknownCommStatus);
  // A pseudo-terminal reports no modem lines, no flow-control state and no line errors.
  for (const char* word : {"DSR", "RLSD", "DCD", "CTS", "RI", "RXOFF", "SXOFF", "ERR"}) {
    EXPECT_EQ(serialPortStatus(word, 0), 0) << word;
  }
}

// The line takes only a few kilobytes while nobody reads, so the flood is sent while the port
// is polled.
TEST_F(SerialPortsTest, AFloodFillsTheBufferAndWaits) {
  openSerialPort(1, 0, "");
  std::string flood(kReceiveBufferSize + 4000, 'z');
  // The last byte differs from the rest, so a search for it tells whether the tail has entered the
  // buffer.
  flood.back() = '!';
  size_t sent = 0;
  // The round limit makes a stalled line fail the test instead of hanging it. sent advances by
  // what the line took, so each round continues where the last one stopped.
  for (int round = 0; round < 5000 && serialPortStatus("BUF", 3) != 0; ++round) {
    sent += com1_.writeSome(std::string_view(flood).substr(sent));
    pollSerialPorts();
    usleep(1000);
  }
  ASSERT_EQ(serialPortStatus("BUF", 2), static_cast<int32_t>(kReceiveBufferSize));
  EXPECT_EQ(searchSerialPort("!"), -1) << "the rest stays with the device";
  EXPECT_EQ(readPort(0), flood.substr(0, kReceiveBufferSize));
  std::string rest;
  // Reading has made room, so the bytes held back can now follow; the comparison below shows that
  // none was lost or repeated.
  for (int round = 0; round < 5000 && rest.size() < 4000; ++round) {
    sent += com1_.writeSome(std::string_view(flood).substr(sent));
    rest += readPort(0);
    usleep(1000);
  }
  EXPECT_EQ(rest, flood.substr(kReceiveBufferSize));
}

// The line takes a few kilobytes at a time; the rest of a write goes at later polls, in order.
TEST_F(SerialPortsTest, WhatTheLineCannotTakeAtOnceGoesAtLaterPolls) {
  openSerialPort(1, 0, "");
  std::string big(200000, 'w');
  big.back() = '$';
  // The result counts the bytes accepted, not those already on the line, so it is the full length
  // at once.
  EXPECT_EQ(writeSerialPort(big), 200000);
  std::string sent;
  for (int round = 0; round < 5000 && sent.size() < big.size(); ++round) {
    pollSerialPorts();
    sent += com1_.received();
    usleep(1000);
  }
  EXPECT_EQ(sent, big);
}

TEST_F(SerialPortsTest, AWriteBeyondTheQueueLimitIsRefused) {
  openSerialPort(1, 0, "");
  // One byte over the limit refuses the whole write: the result is 0, with no error and no part
  // queued.
  std::string huge(kMaxPendingOutput + 1, 'h');
  EXPECT_EQ(writeSerialPort(huge), 0);
  EXPECT_EQ(serialPortStatus("BUF", 0), 0);
  EXPECT_EQ(com1_.received(), "") << "nothing of a refused write is sent";
}

TEST_F(SerialPortsTest, EveryPortIsPolled) {
  openSerialPort(8, 0, "");
  // Opened last, COM1 is the current port, so COM8 can receive only if polling covers ports that
  // are not current.
  openSerialPort(1, 0, "");
  ASSERT_TRUE(com8_.send("to eight"));
  EXPECT_EQ(searchSerialPort("x"), -1) << "a search on COM1 polls every port";
  selectSerialPort(8);
  EXPECT_EQ(received(), 8);
  EXPECT_EQ(readPort(0), "to eight");
  selectSerialPort(1);
  EXPECT_EQ(writeSerialPort("to one"), 6);
  EXPECT_EQ(com1_.received(6), "to one");
  EXPECT_EQ(com8_.received(), "");
}

// A pseudo-terminal keeps every setting but the character size and the parity bit, which it
// holds at 8 bits without parity: the odd-parity flag, parity checking, stop bits, flow control
// and the speed show that the words reach the device.
TEST_F(SerialPortsTest, SettingsReachTheDevice) {
  openSerialPort(1, 19200, "PO S2 SXOFF RXOFF");
  termios t{};
  // Settings belong to the terminal and not to one descriptor, so the test's own descriptor shows
  // what the port has set.
  ASSERT_EQ(tcgetattr(com1_.deviceFd(), &t), 0);
  EXPECT_EQ(cfgetospeed(&t), B19200);
  EXPECT_EQ(t.c_cflag & (PARODD | CSTOPB), tcflag_t{PARODD | CSTOPB});
  EXPECT_EQ(t.c_iflag & (INPCK | IXON | IXOFF), tcflag_t{INPCK | IXON | IXOFF});
  EXPECT_EQ(t.c_lflag & (ICANON | ECHO), 0u) << "the port is raw";

  changeSerialSettings("D8 P- S1 SXOFF- RXOFF- DTR- RTS");
  ASSERT_EQ(tcgetattr(com1_.deviceFd(), &t), 0);
  EXPECT_EQ(cfgetospeed(&t), B19200) << "a change keeps the speed";
  EXPECT_EQ(t.c_cflag & (PARODD | CSTOPB), 0u);
  EXPECT_EQ(t.c_iflag & (INPCK | IXON | IXOFF), 0u);

  // S2 is valid and stands before the bad word, so the text must be read to its end before
  // anything is applied.
  EXPECT_EQ(raised([] { changeSerialSettings("S2 PX"); }), err::kUnknownCommOption);
  ASSERT_EQ(tcgetattr(com1_.deviceFd(), &t), 0);
  EXPECT_EQ(t.c_cflag & CSTOPB, 0u) << "a refused text changes nothing";
  closeSerialPort(1);

  openSerialPort(1, 0, "");
  ASSERT_EQ(tcgetattr(com1_.deviceFd(), &t), 0);
  EXPECT_EQ(cfgetospeed(&t), B19200) << "speed 0 keeps the device's speed";
}

TEST_F(SerialPortsTest, AHungUpLineStopsReceiving) {
  openSerialPort(1, 0, "");
  ASSERT_TRUE(com1_.send("last"));
  // This poll brings "last" into the buffer before the line hangs up; the read below then takes it
  // from there.
  pollSerialPorts();
  com1_.closeController();
  pollSerialPorts();
  EXPECT_EQ(readPort(0), "last");
  // A write to a hung-up line accepts nothing and raises no error, and the port can still be
  // closed.
  EXPECT_EQ(writeSerialPort("lost"), 0);
  EXPECT_EQ(readPort(0), "");
  closeSerialPort(1);
}

TEST_F(SerialPortsTest, BreakLeavesThePortUsable) {
  openSerialPort(1, 0, "");
  EXPECT_EQ(raised([] { sendSerialBreak(); }), 0);
  // The write shows that the line carries data again once the break is over.
  EXPECT_EQ(writeSerialPort("after"), 5);
  EXPECT_EQ(com1_.received(5), "after");
}

TEST(LineErrorCode, TheLargestNewError) {
  // The counts start above zero, so a code may come only from growth and not from old totals. The
  // code is the position of the last count that grew, however much it grew: in {9, 3, 9, 9, 3} the
  // first, third and fourth did, which gives 4.
  LineErrorCounts before{3, 3, 3, 3, 3};
  struct Case {
    LineErrorCounts now;
    int32_t code;
  } cases[] = {
      {{3, 3, 3, 3, 3}, 0}, {{4, 3, 3, 3, 3}, 1}, {{3, 4, 3, 3, 3}, 2}, {{3, 3, 4, 3, 3}, 3},
      {{3, 3, 3, 4, 3}, 4}, {{3, 3, 3, 3, 4}, 5}, {{9, 9, 3, 3, 3}, 2}, {{9, 3, 9, 9, 3}, 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lineErrorCode(before, c.now), c.code)
        << c.now.parity << c.now.framing << c.now.breaks << c.now.overrun << c.now.bufferOverrun;
  }
}

}  // namespace
}  // namespace korvel

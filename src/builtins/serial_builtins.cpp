// Built-in 496, the serial port operation: a selector, two numbers and a text, with the
// operation's result in the first number (and, for a read, in the text).
#include <chrono>

#include "base/errors.h"
#include "builtins/serial_ports.h"
#include "vm/builtin_table.h"
#include "vm/operands.h"

namespace korvel {

namespace {

using Clock = std::chrono::steady_clock;

// The dispatch loop polls every few hundred instructions; asking the devices that often would
// cost a computing program more than the ports gain, so the loop's service asks at most once a
// millisecond. The operations that need fresh data poll for themselves.
constexpr auto kServiceInterval = std::chrono::milliseconds(1);

enum SerialSelector : int32_t {
  kOpen = 0,
  kSelect = 1,
  kChangeSettings = 2,
  kWrite = 3,
  kRead = 4,
  kStatus = 5,
  kSearch = 6,
  kSendBreak = 7,
  kClose = 8,
};

void serialPortOperation() {
  int32_t selector = IntegerOperand();
  NumericValue* a = NumericOperand();
  NumericValue* b = NumericOperand();
  StringSlot* s = StringOperand();
  std::string_view text = stringView(slotString(s));
  switch (selector) {
    case kOpen: openSerialPort(integerValue(*a), integerValue(*b), text); return;
    case kSelect: selectSerialPort(integerValue(*a)); return;
    case kChangeSettings: changeSerialSettings(text); return;
    case kWrite: SetInteger(a, writeSerialPort(text)); return;
    case kRead:
      readSerialPort(integerValue(*a), [s](std::string_view bytes) {
        StringFromBytes(s, bytes.data(), static_cast<uint32_t>(bytes.size()));
      });
      return;
    case kStatus: SetInteger(a, serialPortStatus(text, integerValue(*b))); return;
    case kSearch: SetInteger(a, searchSerialPort(text)); return;
    case kSendBreak: sendSerialBreak(); return;
    case kClose: closeSerialPort(integerValue(*a)); return;
    default: RaiseError(err::kIllegalCommSelector);
  }
}

constexpr BuiltinEntry kSerialBuiltins[] = {
    {496, "serial port operation", serialPortOperation, "I selector, inout N a, N b, inout S s",
     "a serial port COM1-COM8: 0 open, 1 select, 2 settings, 3 write, 4 read, 5 status, 6 search, 7 break, 8 close",
     "9001, 9003, 7004, -960, -961, -963"},
};

}  // namespace

void serviceSerialPorts() {
  bool anyOpen = false;
  for (int32_t port = 1; port <= kSerialPortCount && !anyOpen; ++port) anyOpen = isSerialPortOpen(port);
  if (!anyOpen) return;
  static Clock::time_point last;
  Clock::time_point now = Clock::now();
  if (now - last < kServiceInterval) return;
  last = now;
  pollSerialPorts();
}

void registerSerialBuiltins() { registerBuiltins(kSerialBuiltins, BuiltinGroup::communication); }

}  // namespace korvel

// The debugger's line channel: standard input and output (kbc debug, and tests), or one client on
// a TCP port of the loopback interface. The debugger reads and changes nothing but the program's
// memory, which is reason enough never to listen on any other interface.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/unique_fd.h"

namespace korvel {

class DebugConnection {
 public:
  static std::unique_ptr<DebugConnection> standardStreams();

  // Listens on 127.0.0.1:`port` (0: a free port the system picks), says on standard error which
  // port it is, and waits for one client; nullptr, with the reason in `error`, when it cannot.
  static std::unique_ptr<DebugConnection> acceptOnLoopback(uint16_t port, std::string& error);

  // The next line without its line end; false at the end of the input.
  bool readLine(std::string& line);
  // Writes the line and a line feed; a client that has gone is not an error of the program.
  void writeLine(std::string_view line);

 private:
  DebugConnection(int in, int out, UniqueFd owned) : in_(in), out_(out), owned_(std::move(owned)) {}

  int in_;
  int out_;
  UniqueFd owned_;  // the client's socket, when there is one
  std::string pending_;
  bool ended_ = false;
};

}  // namespace korvel

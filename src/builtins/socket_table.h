// The sockets that programs created or accepted and have not closed yet, each with the blocking
// mode the program chose for it. Only these numbers reach the host: a program naming any other
// descriptor (the display connection, the debug log) gets the host's "bad descriptor" instead.
// Their count is what the system calls the sockets library's users.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/unique_fd.h"

namespace korvel {

struct ProgramSocket {
  UniqueFd fd;
  // The program's mode; the host socket itself never blocks, and a blocking operation waits with
  // the windows kept live instead.
  bool blocking = true;
};

// Takes the socket over and gives its number, the host descriptor.
int32_t addProgramSocket(UniqueFd fd);

// The socket of that number, or null.
ProgramSocket* findProgramSocket(int32_t number);

// Closes it; a number that names no socket of a program is ignored.
void closeProgramSocket(int32_t number);

size_t SocketLibraryUsers();

}  // namespace korvel

// Sending and receiving on a connected stream or datagram socket, one call each. Sockets here are
// always non-blocking at the host level: whoever wants to wait does so between calls, with the
// windows kept live.
#pragma once

#include <cstddef>

namespace korvel {

struct IoResult {
  size_t count = 0;  // bytes moved
  int error = 0;     // errno value; EAGAIN when nothing could be moved yet
};

// At most n bytes into buffer; count 0 without error is the peer's orderly close.
IoResult receiveSome(int fd, void* buffer, size_t n);

// As many of the n bytes as the socket takes now. A peer that has gone away gives EPIPE, never
// the signal that would end the process.
IoResult sendSome(int fd, const void* bytes, size_t n);

}  // namespace korvel

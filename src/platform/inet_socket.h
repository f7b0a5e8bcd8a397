// The host's BSD sockets for programs: IPv4 stream and datagram sockets. Socket numbers are the
// host's descriptors and the families, types, protocols and error codes its own values. Every
// socket is close-on-exec and non-blocking at the host level; waiting is left to the caller.
#pragma once

#include <sys/socket.h>

#include <cstddef>

#include "platform/unique_fd.h"

namespace korvel {

// A new socket; EAFNOSUPPORT for any family but IPv4.
FdResult createInetSocket(int family, int type, int protocol);

// Each gives 0 or the errno value.
int bindSocket(int fd, const sockaddr_storage& address, socklen_t length);
int listenSocket(int fd, int backlog);
// EINPROGRESS when the connection is on its way; connectOutcome tells once fd is writable.
int connectSocket(int fd, const sockaddr_storage& address, socklen_t length);
int connectOutcome(int fd);

// A connection waiting on the listener fd; EAGAIN while there is none. The peer's address is not
// kept.
FdResult acceptSocket(int fd);

}  // namespace korvel

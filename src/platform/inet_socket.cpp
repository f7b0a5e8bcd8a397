#include "platform/inet_socket.h"

#include <netinet/in.h>

#include <cerrno>

namespace korvel {

namespace {

int resultOf(int status) { return status == 0 ? 0 : errno; }

}  // namespace

FdResult createInetSocket(int family, int type, int protocol) {
  // Only IPv4: that is the one address form programs build and host look-up gives.
  if (family != AF_INET) return {UniqueFd(), EAFNOSUPPORT};
  int fd = socket(family, type | SOCK_CLOEXEC | SOCK_NONBLOCK, protocol);
  if (fd < 0) return {UniqueFd(), errno};
  return {UniqueFd(fd), 0};
}

int bindSocket(int fd, const sockaddr_storage& address, socklen_t length) {
  // A stream socket may take a port whose last connections still wait out TIME-WAIT, as on the
  // original platform, so that a server program started again at once finds its port. A port that
  // a live socket holds stays refused (Linux's SO_REUSEADDR lets no two listeners share a port);
  // datagram sockets are left alone, where the option would let two share one.
  int type = 0;
  socklen_t typeLength = sizeof type;
  if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &typeLength) == 0 && type == SOCK_STREAM) {
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  }
  return resultOf(bind(fd, reinterpret_cast<const sockaddr*>(&address), length));
}

int listenSocket(int fd, int backlog) { return resultOf(listen(fd, backlog)); }

int connectSocket(int fd, const sockaddr_storage& address, socklen_t length) {
  int status = connect(fd, reinterpret_cast<const sockaddr*>(&address), length);
  // An interrupted connect goes on in the background, as one that is in progress.
  if (status != 0 && errno == EINTR) return EINPROGRESS;
  return resultOf(status);
}

int connectOutcome(int fd) {
  int error = 0;
  socklen_t length = sizeof error;
  if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return errno;
  return error;
}

FdResult acceptSocket(int fd) {
  int accepted;
  do {
    accepted = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
  } while (accepted < 0 && errno == EINTR);
  if (accepted < 0) return {UniqueFd(), errno == EWOULDBLOCK ? EAGAIN : errno};
  return {UniqueFd(accepted), 0};
}

}  // namespace korvel

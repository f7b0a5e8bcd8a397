/*
 * Makes one transfer per call, repeating it only when a signal interrupts it, and folds the return
 * value and errno into one IoResult.
 */
#include "platform/socket_io.h"

#include <sys/socket.h>

#include <cerrno>

namespace korvel {

namespace {

IoResult fromCall(ssize_t n) {
  if (n >= 0) return {static_cast<size_t>(n), 0};
  // The two names may have different values on some systems; callers need to test for EAGAIN
  // alone.
  return {0, errno == EWOULDBLOCK ? EAGAIN : errno};
}

}  // namespace

IoResult receiveSome(int fd, void* buffer, size_t n) {
  ssize_t got;
  do {
    got = recv(fd, buffer, n, 0);
  } while (got < 0 && errno == EINTR);
  return fromCall(got);
}

IoResult sendSome(int fd, const void* bytes, size_t n) {
  ssize_t sent;
  do {
    sent = send(fd, bytes, n, MSG_NOSIGNAL);
  } while (sent < 0 && errno == EINTR);
  return fromCall(sent);
}

}  // namespace korvel

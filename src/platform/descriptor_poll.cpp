/*
 * Wraps poll for a single descriptor and builds on it a read that returns at once even on a
 * blocking descriptor.
 */
#include "platform/descriptor_poll.h"

#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace korvel {

bool pollDescriptor(int fd, ReadinessKind kind, int milliseconds) {
  pollfd entry{fd, static_cast<short>(kind == ReadinessKind::readable ? POLLIN : POLLOUT), 0};
  int n = poll(&entry, 1, milliseconds);
  // An interrupted poll counts as a step without news; the caller simply asks again.
  if (n < 0) return errno != EINTR;
  return n > 0;
}

ReadOutcome readWithoutWaiting(int fd, std::string& into) {
  // A hang-up also counts as ready, so the read below runs and its 0 becomes `ended`.
  if (!pollDescriptor(fd, ReadinessKind::readable, 0)) return ReadOutcome::nothing;
  std::array<char, 4096> buffer;
  const ssize_t n = read(fd, buffer.data(), buffer.size());
  // Passing conditions, not the end: the caller may try again.
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return ReadOutcome::nothing;
  if (n <= 0) return ReadOutcome::ended;
  into.append(buffer.data(), static_cast<size_t>(n));
  return ReadOutcome::data;
}

}  // namespace korvel

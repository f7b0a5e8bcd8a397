#include "platform/descriptor_poll.h"

#include <poll.h>

#include <cerrno>

namespace korvel {

bool pollDescriptor(int fd, ReadinessKind kind, int milliseconds) {
  pollfd entry{fd, static_cast<short>(kind == ReadinessKind::readable ? POLLIN : POLLOUT), 0};
  int n = poll(&entry, 1, milliseconds);
  // An interrupted poll counts as a step without news; the caller simply asks again.
  if (n < 0) return errno != EINTR;
  return n > 0;
}

}  // namespace korvel

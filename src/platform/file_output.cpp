/*
 * Pushes bytes to descriptors and turns each failure into an errno value. writeWholeFile chains
 * the steps: open, writeAll, which loops over writeSome, then closeWritten. The test faults are
 * one unlocked global that writeSome draws down and closeWritten consults.
 */
#include "platform/file_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace korvel {

namespace {
DiskFaultsForTests faults;

// How many of `size` bytes the seam lets the next write take; 0 with errno ENOSPC when none.
size_t allowedBySeam(size_t size) {
  if (faults.spaceLeft < 0) return size;
  const size_t allowed = std::min(size, static_cast<size_t>(faults.spaceLeft));
  if (allowed == 0 && size > 0) errno = ENOSPC;
  return allowed;
}
}  // namespace

ssize_t writeSome(int fd, const void* data, size_t size, off_t offset) {
  const size_t allowed = allowedBySeam(size);
  if (allowed == 0 && size > 0) return -1;
  ssize_t n;
  do {
    n = offset >= 0 ? pwrite(fd, data, allowed, offset) : write(fd, data, allowed);
  } while (n < 0 && errno == EINTR);
  // Only bytes really written use up the allowance: with 5 left, an 8-byte writeAll writes 5, then
  // gets ENOSPC.
  if (n > 0 && faults.spaceLeft >= 0) faults.spaceLeft -= n;
  return n;
}

int writeAll(int fd, const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  for (size_t done = 0; done < size;) {
    const ssize_t n = writeSome(fd, bytes + done, size - done);
    if (n < 0) return errno;
    if (n == 0) return ENOSPC;
    done += static_cast<size_t>(n);
  }
  return 0;
}

int closeWritten(UniqueFd fd) {
  if (!fd.valid()) return EBADF;
  // release gives up ownership first, so the number is not closed a second time when fd is
  // destroyed.
  const int closed = ::close(fd.release());
  if (faults.closeError != 0) return faults.closeError;
  return closed == 0 || errno == EINTR ? 0 : errno;
}

int writeWholeFile(const std::string& path, std::span<const uint8_t> bytes) {
  UniqueFd fd(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (!fd.valid()) return errno;
  const int written = writeAll(fd.get(), bytes.data(), bytes.size());
  const int closed = closeWritten(std::move(fd));
  // The close runs even after a failed write, but the write's error wins because it came first.
  return written != 0 ? written : closed;
}

void setDiskFaultsForTests(DiskFaultsForTests f) { faults = f; }

}  // namespace korvel

// Writing files so that no failure goes unseen. Every write the run-time makes for a program goes
// through here: each write's count is checked and a short one continued, and the close, where a
// file system may report late what it could not store, is checked too. Results are 0 or the
// errno value of the failure.
//
// A test seam stands in for a full disk: while it is set, writes through here take only so many
// bytes more in all and then fail with ENOSPC, and closes of descriptors fail as a network file
// system's do when it found out too late.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/unique_fd.h"

namespace korvel {

// One write(2) or pwrite(2) (offset ≥ 0), repeated when a signal interrupts it: the bytes
// written, or -1 with errno set.
ssize_t writeSome(int fd, const void* data, size_t size, off_t offset = -1);

// All the bytes, going on after short writes; a write that takes nothing is ENOSPC.
int writeAll(int fd, const void* data, size_t size);

// Closes the descriptor; an interrupted close has closed it all the same.
int closeWritten(UniqueFd fd);

// Creates or empties the file at `path` (a host path) and writes `bytes` to it, checking the close.
int writeWholeFile(const std::string& path, std::span<const uint8_t> bytes);

// What the seam lets through: the bytes that all further writes may take together (negative:
// writes are not limited), and the errno value that closes give (0: closes succeed).
struct DiskFaultsForTests {
  int64_t spaceLeft = -1;
  int closeError = 0;
};
void setDiskFaultsForTests(DiskFaultsForTests faults);

}  // namespace korvel

/*
 * Carries out the low-level file operations with POSIX calls and turns a failed call's error
 * number into a FileStatus. An open adds its descriptor to the registry, and reading, writing and
 * setting the mode look the handle up there first, so a number the registry does not hold never
 * reaches a system call. Reads and writes pass their own offset, so they neither use nor move the
 * descriptor's file position.
 */
#include "builtins/files_ops.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <utility>

#include "builtins/files_registry.h"
#include "platform/file_names.h"
#include "platform/file_rename.h"

namespace korvel {

namespace {

// Owns a freshly opened descriptor until it is handed to the registry.
class OpenedFd {
 public:
  explicit OpenedFd(int fd) : fd_(fd) {}
  ~OpenedFd() {
    if (fd_ >= 0) close(fd_);
  }
  OpenedFd(const OpenedFd&) = delete;
  OpenedFd& operator=(const OpenedFd&) = delete;
  int get() const { return fd_; }
  // Leaves -1 behind, so the destructor no longer closes the descriptor.
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

OpenResult failedOpen(FileStatus status) { return {0, -1, status}; }

// A create of 2 adds no flag, so a missing file fails with ENOENT, which becomes status 3.
int openFlags(int32_t access, int32_t create) {
  int flags = (access == 1 ? O_RDONLY : O_RDWR) | O_CLOEXEC | O_NOCTTY;
  if (create == 0) flags |= O_CREAT;
  if (create == 1) flags |= O_CREAT | O_EXCL;
  return flags;
}

// The mode counts only when the open creates the file, and the process's umask still takes bits
// away: with umask 022 a name ending in "*" gets 0755, another 0644.
mode_t createMode(const std::string& name) {
  mode_t mode = S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH;
  if (!name.empty() && name.back() == '*') mode |= S_IXUSR | S_IXGRP | S_IXOTH;
  return mode;
}

}  // namespace

std::string preparedFileName(std::string_view text, size_t bufferSize) {
  text = text.substr(0, text.find('\0'));
  // With a size of 0, bufferSize - 1 would wrap round to the largest size_t and cut nothing.
  if (bufferSize == 0) return {};
  return resolveNameCase(text.substr(0, bufferSize - 1));
}

OpenResult openProgramFile(int32_t kind, const std::string& name, int32_t access, int32_t create) {
  if (kind == 1) return failedOpen(file_status::kKindRefused);
  if (create < 0 || create > 2) return failedOpen(file_status::kOtherFailure);
  OpenedFd fd(open(name.c_str(), openFlags(access, create), createMode(name)));
  if (fd.get() < 0) return failedOpen(fileStatusFromErrno(errno));
  off_t end = lseek(fd.get(), 0, SEEK_END);
  // A descriptor that cannot seek, such as a pipe, fails here. The status is worked out before
  // fd's destructor calls close, which could change errno.
  if (end < 0 || lseek(fd.get(), 0, SEEK_SET) < 0) return failedOpen(fileStatusFromErrno(errno));
  int32_t size = static_cast<int32_t>(std::min<off_t>(end, INT32_MAX));
  int handle = fd.release();
  rememberProgramFile(handle);
  return {size, handle, file_status::kSuccess};
}

FileStatus writeProgramFile(int32_t handle, int32_t offset, const uint8_t* data, uint32_t count) {
  if (!isProgramFile(handle)) return file_status::kOtherFailure;
  ssize_t n;
  do {
    n = pwrite(handle, data, count, offset);
  } while (n < 0 && errno == EINTR);
  if (n < 0) return fileStatusFromErrno(errno);
  // A short write counts as a full disk: 60 bytes written of 100 give status 6, and those 60 stay
  // in the file.
  return static_cast<uint32_t>(n) < count ? file_status::kDiskFull : file_status::kSuccess;
}

ReadResult readProgramFile(int32_t handle, int32_t offset, uint8_t* buffer, uint32_t length) {
  if (!isProgramFile(handle)) return {0, file_status::kOtherFailure};
  // The count is returned as an int32_t, so the request is capped to fit it.
  length = std::min<uint32_t>(length, INT32_MAX);
  ssize_t n;
  do {
    n = pread(handle, buffer, length, offset);
  } while (n < 0 && errno == EINTR);
  if (n < 0) return {0, fileStatusFromErrno(errno)};
  return {static_cast<int32_t>(n), file_status::kSuccess};
}

FileStatus setProgramFileMode(int32_t handle, int32_t /*mode*/) {
  return isProgramFile(handle) ? file_status::kSuccess : file_status::kOtherFailure;
}

FileStatus deleteProgramFile(const std::string& name) {
  return unlink(name.c_str()) == 0 ? file_status::kSuccess : fileStatusFromErrno(errno);
}

FileStatus renameProgramFile(const std::string& from, const std::string& to) {
  int e = renameNoReplace(from.c_str(), to.c_str());
  return e == 0 ? file_status::kSuccess : fileStatusFromErrno(e);
}

}  // namespace korvel

#include "builtins/files_lock.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "builtins/files_registry.h"

namespace korvel {

namespace {

bool overlaps(const LockedRange& a, uint32_t offset, uint32_t length) {
  if (a.length == 0 || length == 0) return false;
  uint64_t aEnd = uint64_t{a.offset} + a.length;
  uint64_t end = uint64_t{offset} + length;
  return offset < aEnd && a.offset < end;
}

// An exclusive lock needs a descriptor open for writing; a handle opened for reading only takes a
// shared lock, which still keeps every writer's lock off the range.
short lockTypeFor(int fd) {
  int flags = fcntl(fd, F_GETFL);
  return flags >= 0 && (flags & O_ACCMODE) == O_RDONLY ? F_RDLCK : F_WRLCK;
}

int setLock(int fd, short type, uint32_t offset, uint32_t length) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = offset;
  lock.l_len = length;
  return fcntl(fd, F_OFD_SETLK, &lock) == 0 ? 0 : errno;
}

bool isAccessRefusal(int e) { return e == EPERM || e == EBADF; }

FileStatus unlockRange(int fd, std::vector<LockedRange>& locks, uint32_t offset, uint32_t length) {
  auto it = std::find_if(locks.begin(), locks.end(),
                         [&](const LockedRange& r) { return r.offset == offset && r.length == length; });
  if (it == locks.end()) return file_status::kCannotUnlock;
  if (length != 0) {
    int e = setLock(fd, F_UNLCK, offset, length);
    if (e != 0) return isAccessRefusal(e) ? file_status::kAccessRefused : file_status::kCannotUnlock;
  }
  locks.erase(it);
  return file_status::kSuccess;
}

FileStatus lockRange(int fd, std::vector<LockedRange>& locks, uint32_t offset, uint32_t length) {
  // The kernel would merge an overlapping lock of the same handle into one range, and a later
  // unlock of either part would then free the other too.
  for (const LockedRange& r : locks) {
    if (overlaps(r, offset, length)) return file_status::kRangeLocked;
  }
  // Length 0 would mean "to the end of the file and beyond" to the kernel; it locks no byte.
  if (length != 0) {
    int e = setLock(fd, lockTypeFor(fd), offset, length);
    if (e == EAGAIN || e == EACCES) return file_status::kRangeLocked;
    if (isAccessRefusal(e)) return file_status::kAccessRefused;
    if (e != 0) return file_status::kLockFailed;
  }
  locks.push_back({offset, length});
  return file_status::kSuccess;
}

}  // namespace

FileStatus lockFileRange(int32_t handle, uint32_t offset, uint32_t length, bool unlock) {
  std::vector<LockedRange>* locks = programFileLocks(handle);
  if (!locks) return file_status::kNoSuchFile;
  return unlock ? unlockRange(handle, *locks, offset, length) : lockRange(handle, *locks, offset, length);
}

}  // namespace korvel

/*
 * Carries out the low-level file operations with system calls on raw descriptors and turns each
 * errno into a FileStatus. A name is first translated for the host, and the outcome sends an open
 * down the device path or the file path. A successful open hands its descriptor to the registry,
 * and the descriptor number itself is the program's handle. Reads, writes and mode changes first
 * ask the registry whether it knows the handle; for reads and writes, the registered kind then
 * decides whether the offset counts.
 */
#include "builtins/files_ops.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <utility>

#include "builtins/files_registry.h"
#include "builtins/printer_files.h"
#include "platform/file_output.h"
#include "platform/file_rename.h"
#include "platform/host_devices.h"
#include "platform/host_paths.h"

namespace korvel {

namespace {

// Where only a file will do, a device name is refused rather than taken as a file of that name.
constexpr NameRules kFileEntry{.resolveCase = true, .devices = false};

OpenResult failedOpen(FileStatus status) { return {0, -1, status}; }

int accessFlags(int32_t access) { return access == 1 ? O_RDONLY : O_RDWR; }

// create 2 adds no flag, so a missing file fails with ENOENT, which becomes status 3. O_NOCTTY
// keeps an opened terminal from becoming the controlling terminal of the process.
int openFlags(int32_t access, int32_t create) {
  int flags = accessFlags(access) | O_CLOEXEC | O_NOCTTY;
  if (create == 0) flags |= O_CREAT;
  if (create == 1) flags |= O_CREAT | O_EXCL;
  return flags;
}

// The umask still takes bits away: under 022 a new file gets 0644, or 0755 when its name ends in
// "*". An existing file keeps its mode.
mode_t createMode(const std::string& name) {
  mode_t mode = S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH;
  if (!name.empty() && name.back() == '*') mode |= S_IXUSR | S_IXGRP | S_IXOTH;
  return mode;
}

ProgramFileKind deviceFileKind(const HostName& device, int32_t access) {
  switch (device.device) {
    case DeviceKind::printer: return ProgramFileKind::printer;
    case DeviceKind::console: return access == 1 ? ProgramFileKind::stream : ProgramFileKind::console;
    case DeviceKind::serialPort: return ProgramFileKind::stream;
    case DeviceKind::nullDevice:
    case DeviceKind::none: break;
  }
  return ProgramFileKind::file;
}

OpenResult openDevice(const HostName& device, int32_t access) {
  FdResult r = device.device == DeviceKind::printer ? openPrinterFile(device.unit)
                                                    : openHostName(device, accessFlags(access), 0);
  if (!r.fd.valid()) return failedOpen(fileStatusFromErrno(r.error));
  // From here the registry owns the descriptor, so r.fd must let go of it or it would be closed on
  // return.
  const int handle = r.fd.release();
  rememberProgramFile(handle, deviceFileKind(device, access), device.unit);
  return {0, handle, file_status::kSuccess};
}

OpenResult openFile(const HostName& file, int32_t access, int32_t create) {
  UniqueFd fd(open(file.path.c_str(), openFlags(access, create), createMode(file.path)));
  if (!fd.valid()) return failedOpen(fileStatusFromErrno(errno));
  // The size is found by seeking to the end and back. A file that cannot seek, such as a named
  // pipe, fails here with ESPIPE and is reported as status 2.
  off_t end = lseek(fd.get(), 0, SEEK_END);
  if (end < 0 || lseek(fd.get(), 0, SEEK_SET) < 0) return failedOpen(fileStatusFromErrno(errno));
  int32_t size = static_cast<int32_t>(std::min<off_t>(end, INT32_MAX));
  int handle = fd.release();
  rememberProgramFile(handle);
  return {size, handle, file_status::kSuccess};
}

bool ignoresOffsets(ProgramFileKind kind) {
  return kind == ProgramFileKind::stream || kind == ProgramFileKind::console;
}

// A line or a pipe may take part of the bytes at a time; the rest follows until it takes none.
ssize_t writeStream(int fd, const uint8_t* data, uint32_t count) {
  uint32_t done = 0;
  while (done < count) {
    ssize_t n = writeSome(fd, data + done, count - done);
    // An error after a partial write gives the count so far, not -1: with 60 of 100 bytes out,
    // writeProgramFile sees 60 < 100 and reports status 6 instead of the status of the errno.
    if (n < 0) return done > 0 ? static_cast<ssize_t>(done) : -1;
    if (n == 0) break;
    done += static_cast<uint32_t>(n);
  }
  return done;
}

}  // namespace

std::string preparedFileName(std::string_view text, size_t bufferSize) {
  text = text.substr(0, text.find('\0'));
  // With a size of 0, bufferSize - 1 would wrap around to the largest size_t and the text would
  // not be cut at all.
  if (bufferSize == 0) return {};
  return std::string(text.substr(0, bufferSize - 1));
}

// The checks run in a fixed order: kind, then create, then the name. Kind 1 therefore gives 101
// even with a bad create value, and neither refusal touches the file system.
OpenResult openProgramFile(int32_t kind, const std::string& name, int32_t access, int32_t create) {
  if (kind == 1) return failedOpen(file_status::kKindRefused);
  if (create < 0 || create > 2) return failedOpen(file_status::kOtherFailure);
  const HostName host = translateName(name);
  if (host.failed()) return failedOpen(fileStatusFromErrno(host.error));
  if (host.device != DeviceKind::none) return openDevice(host, access);
  return openFile(host, access, create);
}

FileStatus writeProgramFile(int32_t handle, int32_t offset, const uint8_t* data, uint32_t count) {
  if (!isProgramFile(handle)) return file_status::kOtherFailure;
  ssize_t n;
  if (ignoresOffsets(programFileKind(handle))) {
    n = writeStream(handle, data, count);
  } else {
    n = writeSome(handle, data, count, offset);
  }
  if (n < 0) return fileStatusFromErrno(errno);
  // A negative n has already returned, so the cast to unsigned cannot turn a failure into a huge
  // count.
  return static_cast<uint32_t>(n) < count ? file_status::kDiskFull : file_status::kSuccess;
}

ReadResult readProgramFile(int32_t handle, int32_t offset, uint8_t* buffer, uint32_t length) {
  if (!isProgramFile(handle)) return {0, file_status::kOtherFailure};
  // The count goes back as an int32_t, so a longer buffer is filled only up to 2^31 - 1 bytes.
  length = std::min<uint32_t>(length, INT32_MAX);
  const ProgramFileKind kind = programFileKind(handle);
  ssize_t n;
  // A signal that arrives before any data ends the call with EINTR; the same read is then issued
  // again.
  do {
    if (kind == ProgramFileKind::console) {
      n = read(STDIN_FILENO, buffer, length);
    } else if (kind == ProgramFileKind::stream) {
      n = read(handle, buffer, length);
    } else {
      n = pread(handle, buffer, length, offset);
    }
  } while (n < 0 && errno == EINTR);
  if (n < 0) return {0, fileStatusFromErrno(errno)};
  return {static_cast<int32_t>(n), file_status::kSuccess};
}

FileStatus setProgramFileMode(int32_t handle, int32_t /*mode*/) {
  return isProgramFile(handle) ? file_status::kSuccess : file_status::kOtherFailure;
}

FileStatus deleteProgramFile(const std::string& name) {
  const HostName file = translateName(name, kFileEntry);
  if (file.failed()) return fileStatusFromErrno(file.error);
  return unlink(file.path.c_str()) == 0 ? file_status::kSuccess : fileStatusFromErrno(errno);
}

FileStatus renameProgramFile(const std::string& from, const std::string& to) {
  const HostName source = translateName(from, kFileEntry);
  if (source.failed()) return fileStatusFromErrno(source.error);
  const HostName target = translateName(to, kFileEntry);
  if (target.failed()) return fileStatusFromErrno(target.error);
  // renameNoReplace returns the error number itself, so errno is not consulted here.
  int e = renameNoReplace(source.path.c_str(), target.path.c_str());
  return e == 0 ? file_status::kSuccess : fileStatusFromErrno(e);
}

}  // namespace korvel

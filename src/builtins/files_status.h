// FileStatus: what the low-level file built-ins return instead of raising; the B-code library turns
// a status s into the file error 9000 + s.
#pragma once

#include <cstdint>

#include "base/errors.h"

namespace korvel {

using FileStatus = int32_t;

namespace file_status {
inline constexpr FileStatus kSuccess = 0;
inline constexpr FileStatus kAccessRefused = 1;
inline constexpr FileStatus kOtherFailure = 2;
inline constexpr FileStatus kNoSuchFile = 3;
inline constexpr FileStatus kAlreadyExists = 4;
inline constexpr FileStatus kDiskFull = 6;
inline constexpr FileStatus kKindRefused = 101;
inline constexpr FileStatus kRangeLocked = -1892;
inline constexpr FileStatus kCannotUnlock = -1893;
inline constexpr FileStatus kLockFailed = 9000;
}  // namespace file_status

// The status of a failed operating-system call with error number e. A quota that is used up is
// a full disk to the program.
FileStatus fileStatusFromErrno(int e);

// The file error that a built-in which raises instead of returning a status raises for a failed
// call with error number e: 9000 plus its status, so 9006 "Disk full." for a full disk and 9002
// "Trouble using disk or printer." for most others.
inline constexpr ErrorCode kFileErrorBase = 9000;
ErrorCode fileErrorFromErrno(int e);

}  // namespace korvel

// FileStatus: what the low-level file built-ins return instead of raising; the B-code library turns
// a status s into the file error 9000 + s.
#pragma once

#include <cstdint>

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

// The status of a failed operating-system call with error number e.
FileStatus fileStatusFromErrno(int e);

}  // namespace korvel

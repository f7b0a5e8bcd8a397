/*
 * Folds errno values into the few statuses a program can tell apart, and derives raised file
 * errors from the same mapping.
 */
#include "builtins/files_status.h"

#include <cerrno>

namespace korvel {

FileStatus fileStatusFromErrno(int e) {
  switch (e) {
    case EPERM:
    case EACCES:
    case EISDIR:
    case EROFS: return file_status::kAccessRefused;
    case ENOENT:
    case ENODEV:
    case ENOTDIR: return file_status::kNoSuchFile;
    case EEXIST: return file_status::kAlreadyExists;
    case ENOSPC:
    case EDQUOT: return file_status::kDiskFull;
    default: return file_status::kOtherFailure;
  }
}

}  // namespace korvel

namespace korvel {

// EEXIST, for example, gives 9000 + 4 = 9004.
ErrorCode fileErrorFromErrno(int e) { return kFileErrorBase + fileStatusFromErrno(e); }

}  // namespace korvel

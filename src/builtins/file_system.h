// Built-in 507, the file-system service: one option selects the operation on three string
// variables. Unlike the low-level file built-ins it raises the language's file errors itself.
#pragma once

#include <sys/statvfs.h>

#include <array>
#include <cstdint>
#include <string_view>

#include "base/errors.h"

namespace korvel {

// The errors raised for a failure with errno e of making a directory (3), removing one (6) and
// deleting a file (7).
ErrorCode makeDirectoryError(int e);
ErrorCode removeDirectoryError(int e);
ErrorCode deleteFileError(int e);

struct DiskSpace {
  double used;
  double free;
};

// Bytes in use and bytes free of a file system, from its block size and block counts; free are the
// blocks that an unprivileged program may use.
DiskSpace diskSpaceOf(const struct statvfs& fs);

// The 8-byte number image of d: its bits, most significant byte first.
std::array<uint8_t, 8> numberImage(double d);

// The count of the repeated-byte option: leading blanks, a sign and digits up to the first
// non-digit; no digits and negative counts give 0, counts beyond the 32-bit range saturate.
uint32_t repeatCount(std::string_view text);

void registerFileSystemBuiltins();

}  // namespace korvel

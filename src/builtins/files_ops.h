// The operations beneath the low-level file built-ins, on prepared names and program-file handles.
// None raises: each reports a FileStatus.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "builtins/files_status.h"

namespace korvel {

// The name buffer of the low-level file built-ins holds 199 bytes and a terminating zero.
inline constexpr size_t kFileNameBuffer = 200;

// A name as the low-level built-ins take it: the text up to its first zero byte, at most
// bufferSize - 1 bytes. The operations below translate it for the host (backslashes, drives,
// devices), resolving it against existing entries without regard to case.
std::string preparedFileName(std::string_view text, size_t bufferSize);

struct OpenResult {
  int32_t size;
  int32_t handle;
  FileStatus status;
};

// kind 1 opens nothing (status 101). access 1 reads only, anything else reads and writes.
// create 0 opens or creates, 1 creates a new file (4 when it exists), 2 opens an existing one.
// A name ending in "*" is created executable. The size is that of the file at open, at most
// 2^31 - 1. A device opens whatever create says, with size 0: NUL the null device, CON the
// terminal, COMn and AUX the serial line, PRN and LPTn a print job that the close prints (status
// 2 when there is no printer). A name that names nothing here is status 3.
OpenResult openProgramFile(int32_t kind, const std::string& name, int32_t access, int32_t create);

// Writes count bytes at offset (a serial line or the terminal takes them where it is): 0 when all
// were written, 6 when fewer, else the failure's status; 2 for a handle that is no program file.
FileStatus writeProgramFile(int32_t handle, int32_t offset, const uint8_t* data, uint32_t count);

struct ReadResult {
  int32_t count;
  FileStatus status;
};

// Reads up to length bytes at offset into buffer: the count read (0 at the end of the file). A
// serial line gives what has arrived; the terminal reads standard input.
ReadResult readProgramFile(int32_t handle, int32_t offset, uint8_t* buffer, uint32_t length);

// Files here are never translated, so any mode is accepted for a program file; 2 for another
// handle.
FileStatus setProgramFileMode(int32_t handle, int32_t mode);

// A device name is refused with status 1: no file of that name can exist.
FileStatus deleteProgramFile(const std::string& name);
// Never replaces an existing file: status 4 then. A device name is refused with status 1.
FileStatus renameProgramFile(const std::string& from, const std::string& to);

}  // namespace korvel

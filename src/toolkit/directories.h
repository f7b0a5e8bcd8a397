// The current directory, and directory records as the file dialogs hand them on.
#pragma once

#include <cstddef>
#include <string>

namespace korvel {

// Bytes of a directory text, its terminating zero included.
inline constexpr size_t kDirectoryLimit = 1024;

struct ToolkitDirectory {
  std::string path;  // at most kDirectoryLimit - 1 bytes
};

// The current directory into `dir`. A missing record is error 0x20000005; a current directory
// longer than the limit, or one the system cannot give, 0x2000000A. False after an error.
bool xp_fsys_get_dir(ToolkitDirectory* dir);
// Makes `dir` the current directory; false, with error 0x2000000A, when the system refuses.
bool xp_fsys_set_dir(const ToolkitDirectory* dir);

// The record's text, cut to `capacity` bytes.
std::string xp_fsys_convert_dir_to_str(const ToolkitDirectory* dir, size_t capacity);
// The text as a record, cut to the limit.
void xp_fsys_convert_str_to_dir(const char* text, ToolkitDirectory* dir);
// ".": the current directory, whatever it is when the record is used.
void xp_fsys_get_default_dir(ToolkitDirectory* dir);

}  // namespace korvel

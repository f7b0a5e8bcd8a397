/*
 * Reads and changes the process's working directory and converts directory records to and from
 * text. Each operation first passes its pointers through one shared check, which reports a null
 * pointer and makes the operation return early, leaving any record as it was.
 */
#include "toolkit/directories.h"

#include <unistd.h>

#include <cstring>

#include "toolkit/toolkit_errors.h"

namespace korvel {

namespace {

bool present(const void* pointer, const char* operation) {
  if (pointer) return true;
  reportToolkitError(operation, "fsys", ToolkitErrorCode::nullPointer);
  return false;
}

}  // namespace

bool xp_fsys_get_dir(ToolkitDirectory* dir) {
  if (!present(dir, "xp_fsys_get_dir")) return false;
  char buffer[kDirectoryLimit];
  // The size given to getcwd counts the terminating zero, so a path of 1023 bytes fits and a
  // longer one fails instead of being cut. The record keeps its old path then.
  if (!getcwd(buffer, sizeof buffer)) {
    reportToolkitError("xp_fsys_get_dir", "fsys", ToolkitErrorCode::errorFromSystem);
    return false;
  }
  dir->path = buffer;
  return true;
}

bool xp_fsys_set_dir(const ToolkitDirectory* dir) {
  if (!present(dir, "xp_fsys_set_dir")) return false;
  if (chdir(dir->path.c_str()) != 0) {
    reportToolkitError("xp_fsys_set_dir", "fsys", ToolkitErrorCode::errorFromSystem);
    return false;
  }
  return true;
}

std::string xp_fsys_convert_dir_to_str(const ToolkitDirectory* dir, size_t capacity) {
  if (!present(dir, "xp_fsys_convert_dir_to_str")) return {};
  return dir->path.substr(0, capacity);
}

void xp_fsys_convert_str_to_dir(const char* text, ToolkitDirectory* dir) {
  if (!present(text, "xp_fsys_convert_str_to_dir") || !present(dir, "xp_fsys_convert_str_to_dir")) return;
  dir->path.assign(text, strnlen(text, kDirectoryLimit - 1));
}

void xp_fsys_get_default_dir(ToolkitDirectory* dir) {
  if (present(dir, "xp_fsys_get_default_dir")) dir->path = ".";
}

}  // namespace korvel

// The low-level file built-ins: the operating-system layer beneath the B-code library's file
// statements. They never raise for an operating-system failure; each returns a FileStatus.
#include <unistd.h>

#include <algorithm>
#include <string>

#include "base/errors.h"
#include "builtins/files_lock.h"
#include "builtins/files_ops.h"
#include "builtins/files_registry.h"
#include "platform/host_paths.h"
#include "vm/builtin_table.h"
#include "vm/operands.h"

namespace korvel {

namespace {

// The current directory is read and set as text of at most 1024 bytes.
constexpr size_t kDirectoryText = 1024;

std::string fileNameOperand() { return preparedFileName(stringView(slotString(StringOperand())), kFileNameBuffer); }

void openFile() {
  int32_t kind = IntegerOperand();
  std::string name = fileNameOperand();
  int32_t access = IntegerOperand();
  int32_t create = IntegerOperand();
  IntegerOperand();
  OpenResult r = openProgramFile(kind, name, access, create);
  StoreIntegerResult(r.size);
  StoreIntegerResult(r.handle);
  StoreIntegerResult(r.status);
}

void closeFile() { closeProgramFile(IntegerOperand()); }

void writeAtOffset() {
  int32_t handle = IntegerOperand();
  int32_t offset = IntegerOperand();
  const StringValue* data = slotString(StringOperand());
  int32_t count = IntegerOperand();
  // The library never asks for more than the data holds; a count outside it is cut, never overrun.
  uint32_t n = count < 0 ? 0 : std::min(static_cast<uint32_t>(count), data->length);
  StoreIntegerResult(writeProgramFile(handle, offset, data->bytes(), n));
}

// The bytes go straight into the buffer string, which keeps its length. A shared value or a
// constant of the image is first replaced by a copy of its own, so that no other holder sees them.
void readAtOffset() {
  int32_t handle = IntegerOperand();
  int32_t offset = IntegerOperand();
  StringSlot* slot = StringOperand();
  uint32_t length = slotString(slot)->length;
  StringValue* buffer = length ? StringWritable(slot, length) : slotString(slot);
  ReadResult r = readProgramFile(handle, offset, buffer->bytes(), length);
  StoreIntegerResult(r.count);
  StoreIntegerResult(r.status);
}

void setTranslationMode() {
  int32_t handle = IntegerOperand();
  int32_t mode = IntegerOperand();
  StoreIntegerResult(setProgramFileMode(handle, mode));
}

void deleteFile() {
  std::string name = fileNameOperand();
  StoreIntegerResult(deleteProgramFile(name));
}

// A directory whose text does not fit is reported as none rather than cut to another path.
void fetchCurrentDirectory(StringSlot* var) {
  char text[kDirectoryText + 1];
  std::string name = getcwd(text, sizeof text) ? programFormOf(text) : std::string();
  StringFromText(var, name.size() <= kDirectoryText ? name.c_str() : "");
}

void currentDirectory() {
  int32_t which = IntegerOperand();
  StringSlot* var = StringOperand();
  if (which == -1) return fetchCurrentDirectory(var);
  std::string dir = preparedFileName(stringView(slotString(var)), kDirectoryText);
  if (changeCurrentDirectory(dir, NameRules{}) != 0) RaiseError(err::kNoSuchFile);
}

void renameFile() {
  std::string from = fileNameOperand();
  std::string to = fileNameOperand();
  StoreIntegerResult(renameProgramFile(from, to));
}

void lockByteRange() {
  int32_t handle = IntegerOperand();
  uint32_t offset = static_cast<uint32_t>(IntegerOperand());
  uint32_t length = static_cast<uint32_t>(IntegerOperand());
  bool unlock = IntegerOperand() != 0;
  SetInteger(NumericOperand(), lockFileRange(handle, offset, length, unlock));
}

constexpr BuiltinEntry kFileBuiltins[] = {
    {107, "open file", openFile, "I kind, S name, I access, I create, I unused, out I size, out I handle, out I status",
     "opens a file: its size, a handle and the file status"},
    {108, "close file", closeFile, "I handle", "closes a file"},
    {109, "write at offset", writeAtOffset, "I handle, I offset, S data, I count, out I status",
     "writes the first count bytes of data at offset"},
    {110, "read at offset", readAtOffset, "I handle, I offset, inout S buffer, out I count, out I status",
     "reads at offset into the bytes of buffer, as many as it is long"},
    {111, "set translation mode", setTranslationMode, "I handle, I mode, out I status",
     "sets a file's text translation mode"},
    {112, "delete file", deleteFile, "S name, out I status", "deletes a file"},
    {122, "current directory", currentDirectory, "I which, inout S directory",
     "which -1: the current directory into directory; otherwise directory becomes the current directory", "9003, 1106"},
    {136, "rename file", renameFile, "S old name, S new name, out I status",
     "renames a file (never over an existing one)"},
    {482, "lock byte range", lockByteRange, "I handle, I offset, I length, I unlock, out N status",
     "locks (unlock 0) or unlocks a byte range of a file, without waiting"},
};

}  // namespace

void registerFileBuiltins() { registerBuiltins(kFileBuiltins, BuiltinGroup::library); }

}  // namespace korvel

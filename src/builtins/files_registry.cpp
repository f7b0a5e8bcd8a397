#include "builtins/files_registry.h"

#include <unistd.h>

#include <cstring>
#include <map>
#include <string>

#include "builtins/printer_files.h"
#include "platform/file_output.h"
#include "platform/process_exit.h"

namespace korvel {

namespace {

struct ProgramFileRecord {
  ProgramFileKind kind = ProgramFileKind::file;
  int32_t unit = 0;
  std::vector<LockedRange> locks;
};

std::map<int, ProgramFileRecord>& openFiles() {
  static std::map<int, ProgramFileRecord> files;
  return files;
}

// What the descriptor names (a path, or the kernel's name of a device or an anonymous file).
std::string descriptorPath(int fd) {
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  char target[4096];
  const ssize_t n = readlink(link.c_str(), target, sizeof target);
  return n > 0 ? std::string(target, static_cast<size_t>(n)) : "file handle " + std::to_string(fd);
}

}  // namespace

void rememberProgramFile(int fd, ProgramFileKind kind, int32_t unit) { openFiles()[fd] = {kind, unit, {}}; }

bool isProgramFile(int fd) { return openFiles().count(fd) != 0; }

ProgramFileKind programFileKind(int fd) {
  auto it = openFiles().find(fd);
  return it == openFiles().end() ? ProgramFileKind::file : it->second.kind;
}

// The record goes before the text is printed, so that nothing the print job does can reach the
// handle again.
void closeProgramFile(int fd) {
  auto it = openFiles().find(fd);
  if (it == openFiles().end()) return;
  const ProgramFileRecord record = std::move(it->second);
  openFiles().erase(it);
  if (record.kind == ProgramFileKind::printer) printPrinterFile(fd, record.unit);
  // The name is taken while the descriptor still has one, for the message of a failed close.
  const std::string name = descriptorPath(fd);
  if (const int error = closeWritten(UniqueFd(fd)); error != 0) {
    reportLostOutput("closing " + name + " failed: " + std::strerror(error) + "; what was written to it may be lost");
  }
}

std::vector<LockedRange>* programFileLocks(int fd) {
  auto it = openFiles().find(fd);
  return it == openFiles().end() ? nullptr : &it->second.locks;
}

std::vector<int> programFiles() {
  std::vector<int> fds;
  for (const auto& entry : openFiles()) fds.push_back(entry.first);
  return fds;
}

void closeAllProgramFiles() {
  for (int fd : programFiles()) closeProgramFile(fd);
}

}  // namespace korvel

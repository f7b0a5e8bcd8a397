#include "builtins/files_registry.h"

#include <unistd.h>

#include <map>

#include "builtins/printer_files.h"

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
  close(fd);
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

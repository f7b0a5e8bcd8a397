/*
 * Keeps one process-wide map from descriptor to locked ranges; a descriptor counts as a program
 * file exactly as long as it has an entry.
 */
#include "builtins/files_registry.h"

#include <unistd.h>

#include <map>

namespace korvel {

namespace {

std::map<int, std::vector<LockedRange>>& openFiles() {
  static std::map<int, std::vector<LockedRange>> files;
  return files;
}

}  // namespace

void rememberProgramFile(int fd) { openFiles()[fd].clear(); }

bool isProgramFile(int fd) { return openFiles().count(fd) != 0; }

// The entry goes first, so closing a handle twice does nothing the second time.
void closeProgramFile(int fd) {
  if (openFiles().erase(fd) == 0) return;
  close(fd);
}

// The pointer holds until fd's entry is erased; other files opening or closing do not move it.
std::vector<LockedRange>* programFileLocks(int fd) {
  auto it = openFiles().find(fd);
  return it == openFiles().end() ? nullptr : &it->second;
}

std::vector<int> programFiles() {
  std::vector<int> fds;
  for (const auto& entry : openFiles()) fds.push_back(entry.first);
  return fds;
}

void closeProgramFilesForChild() {
  for (const auto& entry : openFiles()) close(entry.first);
  openFiles().clear();
}

}  // namespace korvel

// The descriptors that the low-level file built-ins opened, and the byte ranges each one holds
// locked. Only these are handles a program may use: read, write, lock and close refuse any other
// descriptor, so that a program cannot reach the run-time's own (the display connection, the log).
// Running another program closes all of them first, so that the child inherits no open file.
#pragma once

#include <cstdint>
#include <vector>

namespace korvel {

struct LockedRange {
  uint32_t offset;
  uint32_t length;
};

// Takes ownership of a descriptor that a low-level open produced.
void rememberProgramFile(int fd);

// True when fd is a descriptor of rememberProgramFile that is still open.
bool isProgramFile(int fd);

// Closes and forgets fd; a descriptor that is not a program file is left alone.
void closeProgramFile(int fd);

// The ranges that fd holds locked, in the order they were locked; null when fd is no program file.
std::vector<LockedRange>* programFileLocks(int fd);

// The open program files, in ascending order.
std::vector<int> programFiles();

// Closes every program file (their locks go with them); called before a child process starts.
void closeProgramFilesForChild();

}  // namespace korvel

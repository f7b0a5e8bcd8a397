// The descriptors that the low-level file built-ins opened, how each is read and written, and the
// byte ranges each one holds locked. Only these are handles a program may use: read, write, lock
// and close refuse any other descriptor, so that a program cannot reach the run-time's own (the
// display connection, the log). Running another program closes all of them first, so that the
// child inherits no open file.
#pragma once

#include <cstdint>
#include <vector>

namespace korvel {

struct LockedRange {
  uint32_t offset;
  uint32_t length;
};

// How reads and writes reach a program file.
enum class ProgramFileKind {
  file,     // at the offsets given (files, the null device)
  stream,   // offsets mean nothing: a serial line, the terminal opened for reading
  console,  // the terminal opened for writing: writes go to standard output, reads come from
            // standard input
  printer,  // a file of its own whose text becomes a print job when it is closed
};

// Takes ownership of a descriptor that a low-level open produced. `unit` is a printer's number
// (0 for PRN, n for LPTn).
void rememberProgramFile(int fd, ProgramFileKind kind = ProgramFileKind::file, int32_t unit = 0);

// True when fd is a descriptor of rememberProgramFile that is still open.
bool isProgramFile(int fd);

// The kind fd was remembered with; file for a descriptor that is no program file.
ProgramFileKind programFileKind(int fd);

// Closes and forgets fd, a printer's text going to its print job first; a descriptor that is not
// a program file is left alone. The close built-in has no result to give, so a close that fails
// (a network file system finding out late that the disk is full) is lost output: one line on
// standard error names the file, and an end that would have been 0 exits with 74.
void closeProgramFile(int fd);

// The ranges that fd holds locked, in the order they were locked; null when fd is no program file.
std::vector<LockedRange>* programFileLocks(int fd);

// The open program files, in ascending order.
std::vector<int> programFiles();

// Closes every program file as closeProgramFile does (their locks go with them): before a child
// process starts, and when the run-time ends.
void closeAllProgramFiles();

}  // namespace korvel

/*
 * Keeps the programs' sockets in a map keyed by host descriptor; the map owns each one, so a
 * pointer from a lookup holds only until that entry is erased.
 */
#include "builtins/socket_table.h"

#include <map>
#include <utility>

namespace korvel {

namespace {
std::map<int32_t, ProgramSocket> programSockets;
}  // namespace

int32_t addProgramSocket(UniqueFd fd) {
  // Read before the move hands the descriptor over.
  int32_t number = fd.get();
  programSockets[number] = ProgramSocket{std::move(fd), true};
  return number;
}

ProgramSocket* findProgramSocket(int32_t number) {
  auto it = programSockets.find(number);
  return it == programSockets.end() ? nullptr : &it->second;
}

void closeProgramSocket(int32_t number) { programSockets.erase(number); }

size_t SocketLibraryUsers() { return programSockets.size(); }

}  // namespace korvel

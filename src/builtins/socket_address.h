// The socket address a program hands to bind and connect: the bytes of the host's socket address,
// except that the program writes the 2-byte family field most significant byte first.
#pragma once

#include <sys/socket.h>

#include <string_view>

namespace korvel {

struct SocketAddress {
  sockaddr_storage storage{};
  socklen_t length = 0;
  int error = 0;  // EINVAL for bytes longer than any socket address
};

// The working copy of the program's bytes with the host's family field; the program's string is
// not touched. Fewer than two bytes are copied as they are (the host refuses so short an address).
SocketAddress workingAddress(std::string_view bytes);

// The first piece of a list text: the bytes before the first list delimiter, or all of them.
std::string_view firstListPiece(std::string_view text);

}  // namespace korvel

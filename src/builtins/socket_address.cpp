#include "builtins/socket_address.h"

#include <cerrno>
#include <cstring>

#include "builtins/string_list.h"

namespace korvel {

SocketAddress workingAddress(std::string_view bytes) {
  SocketAddress address;
  if (bytes.size() > sizeof address.storage) {
    address.error = EINVAL;
    return address;
  }
  std::memcpy(&address.storage, bytes.data(), bytes.size());
  address.length = static_cast<socklen_t>(bytes.size());
  if (bytes.size() >= 2) {
    // Written as a number rather than by swapping two bytes, so that the program's value is right
    // whatever the host's byte order.
    auto high = static_cast<uint8_t>(bytes[0]);
    auto low = static_cast<uint8_t>(bytes[1]);
    address.storage.ss_family = static_cast<sa_family_t>(high << 8 | low);
  }
  return address;
}

std::string_view firstListPiece(std::string_view text) {
  size_t end = text.find(static_cast<char>(ListDelimiter));
  return end == std::string_view::npos ? text : text.substr(0, end);
}

}  // namespace korvel

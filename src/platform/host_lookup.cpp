/*
 * Asks getaddrinfo for IPv4 stream addresses and copies the first one's four bytes, already in
 * network order, into the result; a failure leaves the address zero and sets the error.
 */
#include "platform/host_lookup.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace korvel {

namespace {

// Releases the resolver's list however the look-up ends.
struct AddressList {
  addrinfo* first = nullptr;
  ~AddressList() {
    if (first) freeaddrinfo(first);
  }
};

}  // namespace

HostLookup lookUpHost(const std::string& name) {
  HostLookup result;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  AddressList list;
  int status = getaddrinfo(name.c_str(), nullptr, &hints, &list.first);
  if (status != 0) {
    // EAI_SYSTEM only says that the cause is in errno, so errno is passed on instead.
    result.error = status == EAI_SYSTEM ? errno : status;
    return result;
  }
  if (!list.first->ai_addr || list.first->ai_family != AF_INET) {
    result.error = EAI_NONAME;
    return result;
  }
  const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(list.first->ai_addr);
  std::memcpy(result.address.data(), &ipv4->sin_addr, 4);
  return result;
}

}  // namespace korvel

// Name resolution for programs: the first IPv4 address of a host name, as the host's resolver
// (hosts file, DNS) gives it. The look-up blocks until the resolver answers.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace korvel {

struct HostLookup {
  std::array<uint8_t, 4> address{};  // network order
  int error = 0;                     // 0, or getaddrinfo's code (errno's for a system failure)
};

HostLookup lookUpHost(const std::string& name);

}  // namespace korvel

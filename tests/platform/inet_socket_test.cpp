#include "platform/inet_socket.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace korvel {
namespace {

sockaddr_storage loopback(uint16_t port) {
  sockaddr_storage storage{};
  auto* in = reinterpret_cast<sockaddr_in*>(&storage);
  in->sin_family = AF_INET;
  in->sin_port = htons(port);
  in->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return storage;
}

uint16_t portOf(int fd) {
  sockaddr_in in{};
  socklen_t length = sizeof in;
  getsockname(fd, reinterpret_cast<sockaddr*>(&in), &length);
  return ntohs(in.sin_port);
}

bool waitFor(int fd, short events) {
  pollfd p{fd, events, 0};
  return poll(&p, 1, 5000) == 1;
}

// The server side closes first, so that its end of the connection waits out TIME-WAIT on the
// listener's port: a listener started again at once takes the port all the same, while one
// beside a live listener is refused.
TEST(InetSocket, AListenerTakesAPortLeftInTimeWaitButNotALiveListenersPort) {
  FdResult listener = createInetSocket(AF_INET, SOCK_STREAM, 0);
  ASSERT_EQ(listener.error, 0);
  sockaddr_storage any = loopback(0);
  ASSERT_EQ(bindSocket(listener.fd.get(), any, sizeof(sockaddr_in)), 0);
  ASSERT_EQ(listenSocket(listener.fd.get(), 1), 0);
  const uint16_t port = portOf(listener.fd.get());
  const sockaddr_storage at = loopback(port);

  FdResult second = createInetSocket(AF_INET, SOCK_STREAM, 0);
  EXPECT_EQ(bindSocket(second.fd.get(), at, sizeof(sockaddr_in)), EADDRINUSE) << "a live listener's port";

  FdResult client = createInetSocket(AF_INET, SOCK_STREAM, 0);
  const int connected = connectSocket(client.fd.get(), at, sizeof(sockaddr_in));
  ASSERT_TRUE(connected == 0 || connected == EINPROGRESS);
  ASSERT_TRUE(waitFor(listener.fd.get(), POLLIN));
  const int accepted = accept(listener.fd.get(), nullptr, nullptr);
  ASSERT_GE(accepted, 0);
  close(accepted);  // the server's side closes first: it is the one left in TIME-WAIT
  ASSERT_TRUE(waitFor(client.fd.get(), POLLIN));
  listener.fd = UniqueFd();
  client.fd = UniqueFd();

  FdResult again = createInetSocket(AF_INET, SOCK_STREAM, 0);
  EXPECT_EQ(bindSocket(again.fd.get(), at, sizeof(sockaddr_in)), 0) << "the port in TIME-WAIT";
}

}  // namespace
}  // namespace korvel

/*
 * Carries the debugger's text lines over a pair of descriptors, one for input and one for output.
 * A factory picks the pair; for TCP it blocks until a client connects, and both directions then
 * share that one socket. Input gathers in pending_, from which readLine cuts lines, so bytes
 * beyond a line wait for the next call.
 */
#include "platform/debug_connection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace korvel {

std::unique_ptr<DebugConnection> DebugConnection::standardStreams() {
  // With no owned socket, writeLine uses plain write, since send works on sockets alone.
  return std::unique_ptr<DebugConnection>(new DebugConnection(0, 1, UniqueFd()));
}

std::unique_ptr<DebugConnection> DebugConnection::acceptOnLoopback(uint16_t port, std::string& error) {
  auto failed = [&](const char* what) {
    error = std::string(what) + " 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(errno);
    return nullptr;
  };
  UniqueFd listener(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!listener.valid()) return failed("cannot make a socket for");
  int on = 1;
  setsockopt(listener.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(listener.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
    return failed("cannot listen on");
  if (listen(listener.get(), 1) != 0) return failed("cannot listen on");
  // Asks the system for the bound port, because with port 0 the real number is known only after
  // bind.
  socklen_t length = sizeof address;
  getsockname(listener.get(), reinterpret_cast<sockaddr*>(&address), &length);
  std::fprintf(stderr, "korvel: the debugger waits on 127.0.0.1:%u\n", ntohs(address.sin_port));
  std::fflush(stderr);
  int client;
  do {
    client = accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC);
  } while (client < 0 && errno == EINTR);
  if (client < 0) return failed("no debugger client came on");
  UniqueFd owned(client);
  return std::unique_ptr<DebugConnection>(new DebugConnection(client, client, std::move(owned)));
}

bool DebugConnection::readLine(std::string& line) {
  for (;;) {
    // Looks in the buffer before reading, as one read may bring several lines: "a\r\nb" and then
    // the end give "a", "b" and false.
    size_t end = pending_.find('\n');
    if (end != std::string::npos) {
      line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return true;
    }
    if (ended_) {
      if (pending_.empty()) return false;
      line = std::move(pending_);
      pending_.clear();
      return true;
    }
    char bytes[4096];
    ssize_t n = read(in_, bytes, sizeof bytes);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Goes round once more so that a last line without a line feed is still handed out.
      ended_ = true;
      continue;
    }
    pending_.append(bytes, static_cast<size_t>(n));
  }
}

void DebugConnection::writeLine(std::string_view line) {
  std::string text(line);
  text += '\n';
  size_t done = 0;
  while (done < text.size()) {
    // MSG_NOSIGNAL turns a vanished client into an error return instead of a SIGPIPE that would
    // end the process.
    ssize_t n = owned_.valid() ? send(out_, text.data() + done, text.size() - done, MSG_NOSIGNAL)
                               : write(out_, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

}  // namespace korvel

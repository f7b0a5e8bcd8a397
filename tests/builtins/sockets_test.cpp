// The socket built-in on loopback. Socket numbers are host descriptors, so the tests look at the
// sockets they get with host calls (the port a listener was given, the close-on-exec flag).
#include "builtins/sockets.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>
#include <vector>

#include "builtins/array_shape.h"
#include "builtins/comm_testing.h"
#include "builtins/socket_address.h"
#include "builtins/socket_table.h"
#include "builtins/string_list.h"
#include "platform/unique_fd.h"
#include "support/value_testing.h"
#include "values/array_value.h"

namespace korvel {
namespace {

using testing::DebugLogHere;
using testing::raisedBy;
using testing::ScratchDir;
using testing::Var;

// A numeric array variable owned by a test.
class Values {
 public:
  explicit Values(std::vector<int32_t> numbers, int32_t lower = 1, uint32_t dims = 1) {
    std::vector<ArrayDim> shape(dims, ArrayDim{lower, 1});
    shape[0].extent = static_cast<int32_t>(numbers.size());
    ArrayValue* a = ArrayCreate(ArrayShape(ElementKind::numeric, shape).get(), kNoMaxLength);
    for (size_t i = 0; i < numbers.size(); ++i) SetInteger(&a->numbers()[i], numbers[i]);
    cell_ = vmAddr(a);
  }
  ~Values() { ArrayFree(array()); }
  Values(const Values&) = delete;
  Values& operator=(const Values&) = delete;

  AddressCell* cell() { return &cell_; }
  ArrayValue* array() const { return vmPtr<ArrayValue>(cell_); }
  int32_t first() const { return static_cast<int32_t>(array()->numbers()[0].low); }

 private:
  AddressCell cell_;
};

// 127.0.0.1 and a port, as a program writes the address: the family most significant byte first.
std::string loopbackAddress(uint16_t port) {
  std::string a("\x00\x02", 2);
  a += static_cast<char>(port >> 8);
  a += static_cast<char>(port & 0xFF);
  a += std::string("\x7F\x00\x00\x01", 4);
  a += std::string(8, '\0');
  return a;
}

uint16_t portOf(int32_t socketNumber) {
  sockaddr_in a{};
  socklen_t n = sizeof a;
  getsockname(socketNumber, reinterpret_cast<sockaddr*>(&a), &n);
  return ntohs(a.sin_port);
}

class SocketTest : public testing::BlockBalanceTest {
 protected:
  void SetUp() override {
    BlockBalanceTest::SetUp();
    testing::messageSteps = 0;
    setMessageStep(testing::countMessageStep);
  }
  void TearDown() override {
    setMessageStep(nullptr);
    EXPECT_EQ(SocketLibraryUsers(), 0u) << "a test left a socket open";
    BlockBalanceTest::TearDown();
  }

  void run(int32_t operation, StringSlot* data, Values& values) { socketOperation(operation, data, values.cell()); }
  void run(int32_t operation, std::vector<int32_t> numbers, const std::string& bytes = "") {
    Values values(std::move(numbers));
    Var data;
    StringFromBytes(data.slot(), bytes.data(), static_cast<uint32_t>(bytes.size()));
    run(operation, data.slot(), values);
  }
  int32_t create(int32_t type = SOCK_STREAM, int32_t protocol = 0) {
    Values values({AF_INET, type, protocol});
    Var data;
    run(0, data.slot(), values);
    return values.first();
  }
  // A listener on a port of the host's choosing.
  int32_t listener() {
    int32_t s = create();
    run(1, {s}, loopbackAddress(0));
    run(2, {s, 1});
    return s;
  }
  int32_t accept(int32_t listener) {
    Values values({listener});
    Var buffer(std::string(16, '\0').c_str());
    run(3, buffer.slot(), values);
    return values.first();
  }
  // What a receive into a string of `room` bytes gives.
  std::string receive(int32_t s, size_t room) {
    Var data(std::string(room, 'x').c_str());
    Values values({s});
    run(5, data.slot(), values);
    return data.text();
  }

  ScratchDir work_;
  DebugLogHere log_{work_};
};

TEST(SocketAddress, FamilyFieldBecomesTheHostsOwn) {
  SocketAddress a = workingAddress(loopbackAddress(0x1234));
  EXPECT_EQ(a.error, 0);
  ASSERT_EQ(a.length, 16u);
  const auto* in = reinterpret_cast<const sockaddr_in*>(&a.storage);
  EXPECT_EQ(in->sin_family, AF_INET);
  EXPECT_EQ(ntohs(in->sin_port), 0x1234);
  EXPECT_EQ(ntohl(in->sin_addr.s_addr), 0x7F000001u);
  // Too short to hold a family: copied as it is, for the host to refuse.
  EXPECT_EQ(workingAddress(std::string("\x02", 1)).length, 1u);
  EXPECT_EQ(workingAddress(std::string(sizeof(sockaddr_storage) + 1, '\0')).error, EINVAL);
}

TEST(SocketAddress, FirstPieceEndsAtTheListDelimiter) {
  EXPECT_EQ(firstListPiece("abc|def|g"), "abc");
  EXPECT_EQ(firstListPiece("whole"), "whole");
  EXPECT_EQ(firstListPiece("|after"), "");
  EXPECT_EQ(firstListPiece(""), "");
}

TEST_F(SocketTest, TooFewValuesAreRefusedBeforeAnythingHappens) {
  struct Case {
    int32_t operation;
    size_t needed;
  } cases[] = {{0, 3}, {1, 1}, {2, 2}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {9, 3}};
  for (const Case& c : cases) {
    Values values(std::vector<int32_t>(c.needed - 1, 0));
    Var data("x");
    EXPECT_EQ(raisedBy([&] { run(c.operation, data.slot(), values); }), err::kNotEnoughValues) << c.operation;
  }
  // The look-up and unknown operations take no values.
  Values none({});
  Var data;
  EXPECT_EQ(raisedBy([&] { run(10, data.slot(), none); }), 0);
  EXPECT_EQ(raisedBy([&] { run(-1, data.slot(), none); }), 0);
  EXPECT_EQ(log_.text(), "");
}

TEST_F(SocketTest, CreateLeavesOneElementWithTheSocketKeepingTheLowerBound) {
  Values values({AF_INET, SOCK_STREAM, IPPROTO_TCP}, 5);
  Var data;
  run(0, data.slot(), values);
  const ArrayValue* a = values.array();
  EXPECT_EQ(a->storageCount, 1u);
  EXPECT_EQ(a->dim()[0].lower, 5);
  EXPECT_EQ(a->dim()[0].extent, 1);
  ASSERT_TRUE(isIntegerForm(a->numbers()[0]));
  int32_t s = values.first();
  EXPECT_EQ(SocketLibraryUsers(), 1u);
  // A child the program starts never inherits it.
  EXPECT_NE(fcntl(s, F_GETFD) & FD_CLOEXEC, 0);
  run(7, {s});
  EXPECT_EQ(SocketLibraryUsers(), 0u);
  EXPECT_EQ(fcntl(s, F_GETFD), -1);
}

TEST_F(SocketTest, CreateRefusals) {
  Values ipv6({AF_INET6, SOCK_STREAM, 0});
  Var data;
  EXPECT_EQ(raisedBy([&] { run(0, data.slot(), ipv6); }), err::kInvalidSocket);
  EXPECT_EQ(ipv6.array()->storageCount, 3u);
  // An array of two dimensions cannot become the one-element result.
  Values square({AF_INET, SOCK_STREAM, 0}, 1, 2);
  EXPECT_EQ(raisedBy([&] { run(0, data.slot(), square); }), err::kIllegalArrayBounds);
  EXPECT_EQ(SocketLibraryUsers(), 0u);
  EXPECT_EQ(log_.text(), "socket error: " + std::to_string(EAFNOSUPPORT) + "\n");
}

TEST_F(SocketTest, StreamBetweenListenerAndClient) {
  int32_t server = listener();
  int32_t client = create();
  run(4, {client}, loopbackAddress(portOf(server)) + "|ignored");
  int32_t accepted = accept(server);
  EXPECT_EQ(SocketLibraryUsers(), 3u);
  run(6, {client}, "0123456789");
  // A 100-byte string receives the 10 bytes that were sent.
  EXPECT_EQ(receive(accepted, 100), "0123456789");
  run(6, {accepted}, "reply");
  EXPECT_EQ(receive(client, 3), "rep");
  EXPECT_EQ(receive(client, 3), "ly");
  run(7, {client});
  // The peer has closed: nothing, and no failure.
  EXPECT_EQ(receive(accepted, 100), "");
  run(7, {accepted});
  run(7, {server});
  EXPECT_EQ(log_.text(), "");
}

TEST_F(SocketTest, DatagramsOnLoopback) {
  int32_t a = create(SOCK_DGRAM, IPPROTO_UDP);
  int32_t b = create(SOCK_DGRAM, IPPROTO_UDP);
  run(1, {a}, loopbackAddress(0));
  run(4, {b}, loopbackAddress(portOf(a)));
  run(6, {b}, "one datagram");
  EXPECT_EQ(receive(a, 100), "one datagram");
  run(7, {a});
  run(7, {b});
}

TEST_F(SocketTest, BlockingAcceptWaitsWithTheWindowsLive) {
  int32_t server = listener();
  std::thread peer([port = portOf(server)] {
    testing::awaitMessageStep();
    UniqueFd fd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connect(fd.get(), reinterpret_cast<sockaddr*>(&a), sizeof a);
    testing::writeAll(fd.get(), "late");
  });
  int32_t accepted = accept(server);
  EXPECT_EQ(receive(accepted, 4), "late");
  peer.join();
  EXPECT_GT(testing::messageSteps.load(), 0);
  run(7, {accepted});
  run(7, {server});
}

TEST_F(SocketTest, NonBlockingSocketsFailInsteadOfWaiting) {
  int32_t server = listener();
  run(9, {server, 0, 1});
  EXPECT_EQ(raisedBy([&] { accept(server); }), err::kSocketError);
  int32_t client = create();
  run(4, {client}, loopbackAddress(portOf(server)));
  run(9, {server, 0, 0});
  int32_t accepted = accept(server);
  run(9, {accepted, 0, 1});
  EXPECT_EQ(raisedBy([&] { receive(accepted, 10); }), err::kSocketError);
  // Only request 0 is known; a number that is no socket is not reported.
  EXPECT_EQ(raisedBy([&] { run(9, {accepted, 5, 0}); }), err::kSocketError);
  EXPECT_EQ(raisedBy([&] { run(9, {12345, 0, 1}); }), 0);
  for (int32_t s : {client, accepted, server}) run(7, {s});
  std::string wouldBlock = "socket error: " + std::to_string(EAGAIN) + "\n";
  EXPECT_EQ(log_.text(), wouldBlock + wouldBlock);
}

TEST_F(SocketTest, NumbersThatNameNoSocketOfTheProgramDoNotReachTheHost) {
  // Standard error is open in every process; a program must not be able to use or close it.
  EXPECT_EQ(raisedBy([&] { run(6, {2}, "garbage"); }), err::kSocketError);
  EXPECT_EQ(raisedBy([&] { run(1, {2}, loopbackAddress(0)); }), err::kSocketError);
  run(7, {2});
  EXPECT_NE(fcntl(2, F_GETFD), -1);
  std::string bad = "socket error: " + std::to_string(EBADF) + "\n";
  EXPECT_EQ(log_.text(), bad + bad);
}

TEST_F(SocketTest, AddressesTheHostRefuses) {
  int32_t s = create();
  // The delimiter ends the address after its family: too short for the host.
  EXPECT_EQ(raisedBy([&] { run(1, {s}, std::string("\x00\x02|\x00\x00", 5)); }), err::kSocketError);
  EXPECT_EQ(raisedBy([&] { run(4, {s}, std::string(200, '\0')); }), err::kSocketError);
  run(7, {s});
  std::string invalid = "socket error: " + std::to_string(EINVAL) + "\n";
  EXPECT_EQ(log_.text(), invalid + invalid);
}

TEST_F(SocketTest, HostLookUp) {
  Values none({});
  Var name("localhost");
  run(8, name.slot(), none);
  EXPECT_EQ(name.text(), std::string("\x7F\x00\x00\x01", 4));
  // Not a host name at all, so the resolver answers without asking any server.
  Var missing("no such host");
  EXPECT_EQ(raisedBy([&] { run(8, missing.slot(), none); }), err::kSocketError);
  EXPECT_EQ(missing.text(), "no such host");
  std::string log = log_.text();
  EXPECT_EQ(log.rfind("socket error: ", 0), 0u) << log;
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1);
  EXPECT_EQ(SocketLibraryUsers(), 0u);
}

}  // namespace
}  // namespace korvel

#include "builtins/sockets.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "builtins/array_shape.h"
#include "builtins/io_wait.h"
#include "builtins/socket_address.h"
#include "builtins/socket_table.h"
#include "platform/debug_log.h"
#include "platform/host_lookup.h"
#include "platform/inet_socket.h"
#include "platform/socket_io.h"
#include "vm/builtin_table.h"
#include "vm/dispatch.h"
#include "vm/operands.h"
#include "vm/reentry.h"

namespace korvel {

namespace {

enum SocketOperation : int32_t {
  kCreate = 0,
  kBind = 1,
  kListen = 2,
  kAccept = 3,
  kConnect = 4,
  kReceive = 5,
  kSend = 6,
  kClose = 7,
  kLookUpHost = 8,
  kSetBlocking = 9,
};

// A datagram is never longer, and a stream may always deliver less than was asked for.
constexpr size_t kMostPerReceive = 65536;

[[noreturn]] void socketFailure(int error, ErrorCode code = err::kSocketError) {
  DebugLog("socket error: %d", error);
  RaiseError(code);
}

// The values array; its cells are written as numbers, so a string array there is refused.
ArrayValue* valuesArray(AddressCell* cell) {
  ArrayValue* a = cellArray(cell);
  if (a->kind != ElementKind::numeric) FatalError("Internal error: a numeric array operand holds a string array");
  return a;
}

uint32_t requiredValues(int32_t operation) {
  switch (operation) {
    case kCreate:
    case kSetBlocking: return 3;
    case kListen: return 2;
    case kBind:
    case kAccept:
    case kConnect:
    case kReceive:
    case kSend:
    case kClose: return 1;
    default: return 0;
  }
}

// Element i (from 1) in storage order, rounded to an integer.
int32_t valueAt(const ArrayValue* values, uint32_t i) {
  const NumericValue& v = values->numbers()[i - 1];
  return isIntegerForm(v) ? static_cast<int32_t>(v.low) : integerValue(v);
}

// The values array becomes one element, keeping its lower bound, holding the socket number.
void storeSocketNumber(AddressCell* values, int32_t number) {
  ArrayValue* a = setArrayCount(values, 1);
  a->dim()[0].extent = 1;
  SetInteger(&a->numbers()[0], number);
}

ProgramSocket& programSocket(int32_t number) {
  ProgramSocket* s = findProgramSocket(number);
  if (!s) socketFailure(EBADF);
  return *s;
}

void createSocket(const ArrayValue* values, AddressCell* cell) {
  FdResult made = createInetSocket(valueAt(values, 1), valueAt(values, 2), valueAt(values, 3));
  if (!made.fd.valid()) socketFailure(made.error, err::kInvalidSocket);
  storeSocketNumber(cell, addProgramSocket(std::move(made.fd)));
}

SocketAddress programAddress(std::string_view data) {
  SocketAddress address = workingAddress(firstListPiece(data));
  if (address.error) socketFailure(address.error);
  return address;
}

void bindProgramSocket(int32_t number, std::string_view data) {
  int fd = programSocket(number).fd.get();
  SocketAddress address = programAddress(data);
  if (int error = bindSocket(fd, address.storage, address.length)) socketFailure(error);
}

void listenProgramSocket(int32_t number, int32_t backlog) {
  if (int error = listenSocket(programSocket(number).fd.get(), backlog)) socketFailure(error);
}

// EAGAIN from a socket the program wants blocking means wait and try again; from a non-blocking
// one it is the failure the program asked for.
bool shouldWait(const ProgramSocket& s, int error) { return error == EAGAIN && s.blocking; }

void acceptConnection(int32_t number, AddressCell* cell) {
  ProgramSocket& s = programSocket(number);
  NativeWaitScope waiting;
  FdResult accepted = acceptSocket(s.fd.get());
  while (shouldWait(s, accepted.error)) {
    waitUntilReady(s.fd.get(), ReadinessKind::readable);
    accepted = acceptSocket(s.fd.get());
  }
  if (!accepted.fd.valid()) socketFailure(accepted.error);
  // The new socket blocks, as the host's accepted sockets do, whatever the listener's mode.
  int32_t acceptedNumber = addProgramSocket(std::move(accepted.fd));
  storeSocketNumber(cell, acceptedNumber);
}

void connectProgramSocket(int32_t number, std::string_view data) {
  ProgramSocket& s = programSocket(number);
  SocketAddress address = programAddress(data);
  int error = connectSocket(s.fd.get(), address.storage, address.length);
  if (error == EINPROGRESS && s.blocking) {
    NativeWaitScope waiting;
    waitUntilReady(s.fd.get(), ReadinessKind::writable);
    error = connectOutcome(s.fd.get());
  }
  if (error) socketFailure(error);
}

void receiveData(int32_t number, StringSlot* data) {
  size_t most = std::min<size_t>(slotString(data)->length, kMostPerReceive);
  if (most == 0) return;
  ProgramSocket& s = programSocket(number);
  NativeWaitScope waiting;
  ProcessMessages();
  std::vector<uint8_t> buffer(most);
  IoResult got = receiveSome(s.fd.get(), buffer.data(), most);
  while (shouldWait(s, got.error)) {
    waitUntilReady(s.fd.get(), ReadinessKind::readable);
    got = receiveSome(s.fd.get(), buffer.data(), most);
  }
  if (got.error) socketFailure(got.error);
  if (got.count == 0) return StringAssign(data, EmptyString());
  StringFromBytes(data, buffer.data(), static_cast<uint32_t>(got.count));
}

// A blocking socket takes every byte, waiting for room; a non-blocking one takes what it can in
// one call, and how much that was is not reported.
int sendBytes(const ProgramSocket& s, const uint8_t* bytes, size_t n) {
  for (;;) {
    IoResult sent = sendSome(s.fd.get(), bytes, n);
    if (shouldWait(s, sent.error)) {
      waitUntilReady(s.fd.get(), ReadinessKind::writable);
      continue;
    }
    if (sent.error || !s.blocking || sent.count == n) return sent.error;
    bytes += sent.count;
    n -= sent.count;
  }
}

void sendData(int32_t number, StringValue* data) {
  if (data->length == 0) return;
  ProgramSocket& s = programSocket(number);
  StringRef held(data);
  NativeWaitScope waiting;
  if (int error = sendBytes(s, held->bytes(), held->length)) socketFailure(error);
  ProcessMessages();
}

void closeSocket(int32_t number) {
  NativeWaitScope waiting;
  ProcessMessages();
  closeProgramSocket(number);
}

void lookUpHostName(StringSlot* data) {
  HostLookup found = lookUpHost(std::string(stringView(slotString(data))));
  if (found.error) socketFailure(found.error);
  StringFromBytes(data, found.address.data(), static_cast<uint32_t>(found.address.size()));
}

// Only request 0, the host's request for non-blocking input and output, is known. A number that
// names no socket is not reported, as a failed control call is not.
void setBlockingMode(int32_t number, int32_t request, int32_t mode) {
  if (request != 0) RaiseError(err::kSocketError);
  if (ProgramSocket* s = findProgramSocket(number)) s->blocking = mode == 0;
}

// The operations that give values a new shape need a one-dimensional array; checked before the
// socket exists, so that a refusal leaves nothing open.
void checkReshapeable(int32_t operation, const ArrayValue* values) {
  if ((operation == kCreate || operation == kAccept) && values->dims != 1) RaiseError(err::kIllegalArrayBounds);
}

void socketBuiltin() {
  int32_t operation = IntegerOperand();
  StringSlot* data = StringOperand();
  AddressCell* values = NumericArrayOperand();
  socketOperation(operation, data, values);
}

constexpr BuiltinEntry kSocketBuiltins[] = {
    {506, "socket", socketBuiltin, "I operation, inout S data, inout NA values",
     "a socket: 0 create, 1 bind, 2 listen, 3 accept, 4 connect, 5 receive, 6 send, 7 close, 8 look up a host, 9 "
     "blocking mode",
     "-14100, -14101, -11273, 9003, -6"},
};

}  // namespace

void socketOperation(int32_t operation, StringSlot* data, AddressCell* cell) {
  const ArrayValue* values = valuesArray(cell);
  if (values->storageCount < requiredValues(operation)) RaiseError(err::kNotEnoughValues);
  checkReshapeable(operation, values);
  std::string_view bytes = stringView(slotString(data));
  switch (operation) {
    case kCreate: return createSocket(values, cell);
    case kBind: return bindProgramSocket(valueAt(values, 1), bytes);
    case kListen: return listenProgramSocket(valueAt(values, 1), valueAt(values, 2));
    case kAccept: return acceptConnection(valueAt(values, 1), cell);
    case kConnect: return connectProgramSocket(valueAt(values, 1), bytes);
    case kReceive: return receiveData(valueAt(values, 1), data);
    case kSend: return sendData(valueAt(values, 1), slotString(data));
    case kClose: return closeSocket(valueAt(values, 1));
    case kLookUpHost: return lookUpHostName(data);
    case kSetBlocking: return setBlockingMode(valueAt(values, 1), valueAt(values, 2), valueAt(values, 3));
    default: return;
  }
}

void registerSocketBuiltins() { registerBuiltins(kSocketBuiltins, BuiltinGroup::communication); }

}  // namespace korvel

#include "builtins/pipes.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <list>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "builtins/io_wait.h"
#include "platform/debug_log.h"
#include "platform/local_socket.h"
#include "platform/pipe_names.h"
#include "platform/socket_io.h"
#include "vm/builtin_table.h"
#include "vm/operands.h"
#include "vm/reentry.h"

namespace korvel {

namespace {

constexpr int32_t kFailedHandle = -1;
constexpr int32_t kClosedHandle = 0;
// A stream may always deliver less than was asked for, so one read takes at most this much
// whatever the count; the rest stays in the pipe for the next read.
constexpr size_t kMostPerRead = 65536;

// One end of a pipe. Only the end that opened holds the name's claim: nobody else can open a
// pipe of that name while it lives. The claim goes first (members go in reverse order), so that a
// partner that sees the stream end finds the name free.
struct PipeEnd {
  UniqueFd stream;
  PipeNameClaim nameClaim;
};

// An open that waits for its partner, with the claim and the socket file it holds meanwhile.
struct WaitingOpen {
  PipeNameClaim nameClaim;
  std::optional<LocalListener> listener;
};

// Handles count up from 1 and come round again only after 2^31 - 1 more, so that a program
// holding a stale handle does not reach another pipe with it.
std::map<int32_t, PipeEnd> openPipes;
int32_t nextHandle = 1;
// Kept here rather than only in the open's own frame, so that the end of the program, which may
// come during the wait (the window closed), can remove their files too.
std::list<WaitingOpen> waitingOpens;

// A waiting open's place in the list for as long as the open runs, however it leaves.
class WaitingOpenEntry {
 public:
  WaitingOpenEntry() : entry_(waitingOpens.emplace(waitingOpens.end())) {}
  ~WaitingOpenEntry() { waitingOpens.erase(entry_); }
  WaitingOpenEntry(const WaitingOpenEntry&) = delete;
  WaitingOpenEntry& operator=(const WaitingOpenEntry&) = delete;
  WaitingOpen* operator->() { return &*entry_; }

 private:
  std::list<WaitingOpen>::iterator entry_;
};

int32_t addPipeEnd(PipeEnd end) {
  int32_t handle;
  do {
    handle = nextHandle;
    nextHandle = handle == INT32_MAX ? 1 : handle + 1;
  } while (openPipes.contains(handle));
  openPipes.emplace(handle, std::move(end));
  return handle;
}

// The end a handle names, or null: the handle is the program's number and may name nothing.
PipeEnd* findPipeEnd(int32_t handle) {
  auto it = openPipes.find(handle);
  return it == openPipes.end() ? nullptr : &it->second;
}

std::string displayName(std::string_view name) { return "\\\\.\\pipe\\" + std::string(name); }

FdResult awaitPartner(LocalListener& listener) {
  NativeWaitScope waiting;
  for (;;) {
    FdResult partner = listener.accept();
    if (partner.error != EAGAIN) return partner;
    waitUntilReady(listener.fd(), ReadinessKind::readable);
  }
}

int32_t failedOpen(int error, const std::string& fullName) {
  DebugLog("CreateNamedPipe error: %d %s", error, fullName.c_str());
  return kFailedHandle;
}

int32_t openPipe(std::string_view name) {
  if (!isSafePipeName(name)) return failedOpen(EINVAL, displayName(name));
  PipePaths paths = pipePaths(name);
  WaitingOpenEntry waiting;
  // The claim comes first: the listener replaces a socket file it finds, which only an opener
  // that died can have left once the claim is ours.
  if (int error = waiting->nameClaim.claim(paths.lock)) return failedOpen(error, paths.socket);
  LocalListener& listener = waiting->listener.emplace(paths.socket);
  if (listener.error()) return failedOpen(listener.error(), paths.socket);
  FdResult partner = awaitPartner(listener);
  if (!partner.fd.valid()) return kFailedHandle;
  return addPipeEnd({std::move(partner.fd), std::move(waiting->nameClaim)});
}

int32_t connectPipe(std::string_view name) {
  if (!isSafePipeName(name)) {
    DebugLog("CreateFile error: %d %s", EINVAL, displayName(name).c_str());
    return kFailedHandle;
  }
  std::string path = pipePaths(name).socket;
  FdResult connected = connectLocal(path);
  if (!connected.fd.valid()) {
    DebugLog("CreateFile error: %d %s", connected.error, path.c_str());
    return kFailedHandle;
  }
  return addPipeEnd({std::move(connected.fd), PipeNameClaim()});
}

// Waits for data and receives at most n bytes; a partner that has closed is a broken pipe.
IoResult receiveWaiting(int fd, void* buffer, size_t n) {
  NativeWaitScope waiting;
  for (;;) {
    IoResult got = receiveSome(fd, buffer, n);
    if (got.error == 0 && got.count == 0) return {0, EPIPE};
    if (got.error != EAGAIN) return got;
    waitUntilReady(fd, ReadinessKind::readable);
  }
}

// The most a read may take: the count, and no more than the variable holds, so that nothing read
// is lost to a string that is too long.
size_t readLimit(int32_t count, const StringSlot* data) {
  int64_t room = std::min<int64_t>(count, data->maxLength);
  return static_cast<size_t>(std::clamp<int64_t>(room, 0, kMostPerRead));
}

void readPipe(int32_t handle, int32_t count, StringSlot* data) {
  if (count < 0) {
    DebugLog("ReadFile buf too large: %d", count);
    StringAssign(data, EmptyString());
    return;
  }
  size_t limit = readLimit(count, data);
  PipeEnd* end = limit ? findPipeEnd(handle) : nullptr;
  if (!end) {
    // A read of nothing is done at once, as the system's zero-byte read is.
    if (limit) DebugLog("ReadFile error: %d %d", EBADF, handle);
    StringAssign(data, EmptyString());
    return;
  }
  std::vector<uint8_t> buffer(limit);
  IoResult got = receiveWaiting(end->stream.get(), buffer.data(), limit);
  if (got.error) {
    DebugLog("ReadFile error: %d %d", got.error, handle);
    StringAssign(data, EmptyString());
    return;
  }
  StringFromBytes(data, buffer.data(), static_cast<uint32_t>(got.count));
}

// Sends every byte, waiting while the partner's side is full; 0 or the errno value.
int sendAll(int fd, const uint8_t* bytes, size_t n) {
  NativeWaitScope waiting;
  while (n > 0) {
    IoResult sent = sendSome(fd, bytes, n);
    if (sent.error == EAGAIN) {
      waitUntilReady(fd, ReadinessKind::writable);
      continue;
    }
    if (sent.error) return sent.error;
    bytes += sent.count;
    n -= sent.count;
  }
  return 0;
}

void writePipe(int32_t handle, StringValue* data) {
  PipeEnd* end = findPipeEnd(handle);
  if (!end) {
    DebugLog("WriteFile error: %d %d", EBADF, handle);
    return;
  }
  // The value stays readable whatever happens to its variable during the wait.
  StringRef held(data);
  int error = sendAll(end->stream.get(), held->bytes(), held->length);
  if (error) DebugLog("WriteFile error: %d %d", error, handle);
}

int32_t closePipe(int32_t handle) {
  auto it = openPipes.find(handle);
  if (it == openPipes.end()) {
    DebugLog("CloseHandle error: %d %d", EBADF, handle);
    return kFailedHandle;
  }
  openPipes.erase(it);
  return kClosedHandle;
}

std::string lowerCase(std::string_view word) {
  std::string lower(word);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

int32_t handleValue(const NumericValue* handle) {
  return isIntegerForm(*handle) ? static_cast<int32_t>(handle->low) : integerValue(*handle);
}

void pipeBuiltin() {
  std::string operation(stringView(slotString(StringOperand())));
  std::string name(stringView(slotString(StringOperand())));
  int32_t count = IntegerOperand();
  StringSlot* data = StringOperand();
  NumericValue* handle = NumericOperand();
  pipeOperation(operation, name, count, data, handle);
}

constexpr BuiltinEntry kPipeBuiltins[] = {
    {408, "pipe", pipeBuiltin, "S operation, S name, I count, inout S data, inout N handle",
     "a named pipe: \"open\", \"connect\", \"read\", \"write\", \"flush\", \"close\"; failures give the handle -1 and "
     "raise nothing"},
};

}  // namespace

void pipeOperation(std::string_view operation, std::string_view name, int32_t count, StringSlot* data,
                   NumericValue* handle) {
  std::string word = lowerCase(operation);
  int32_t current = handleValue(handle);
  if (word.empty()) {
    SetInteger(handle, kFailedHandle);
  } else if (word == "open") {
    SetInteger(handle, openPipe(name));
  } else if (word == "connect") {
    SetInteger(handle, connectPipe(name));
  } else if (word == "read") {
    readPipe(current, count, data);
  } else if (word == "write") {
    writePipe(current, slotString(data));
  } else if (word == "flush") {
    // Sockets hand written bytes to the partner at once; there is nothing to push.
  } else if (word == "close") {
    SetInteger(handle, closePipe(current));
  } else {
    DebugLog("unknown operation %s", word.c_str());
  }
}

size_t openPipeCount() { return openPipes.size(); }

void closeAllPipes() {
  waitingOpens.clear();
  openPipes.clear();
}

void registerPipeBuiltins() { registerBuiltins(kPipeBuiltins, BuiltinGroup::communication); }

}  // namespace korvel

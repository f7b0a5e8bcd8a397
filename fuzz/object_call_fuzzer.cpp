// The value lists of `object call`: the input is a run of calls, each made into an ObjectCall the
// way built-in 487 makes one (names and texts split at the list delimiter, a "line" or "text"
// attribute's text kept whole, numbers as the program's cells) and run through the method
// dispatch, CREATE, COPY, SET, GET and FREE of graphic objects and controls above all. Without a
// window system the families that need one refuse their ids. Errors the methods raise are what a
// program would get; an error raised only where a handler traps it (RaiseIfTrapped) finds no frame
// here and ends the run as uncaught, which ends the input, not the process. Each input starts on
// an empty object table.
//
// A call in the input: a method byte, an id byte (below 0x80 one of the first object ids, else 100
// + the 16-bit number in the next two bytes), the names and the texts each as a length byte and that many
// bytes, then a count byte and that many numbers, each a byte that is a small integer or, when it
// is 0x80, followed by the 8 bytes of a cell.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "base/errors.h"
#include "objects/object_methods.h"
#include "objects/object_table.h"
#include "objects/value_lists.h"
#include "platform/message_box.h"
#include "platform/process_exit.h"
#include "values/arena.h"

namespace {

using namespace korvel;

struct RunEnded {};
void endRun(int) { throw RunEnded{}; }
void discardMessage(MessageBoxKind, std::string_view) {}

class Input {
 public:
  Input(const uint8_t* data, size_t size) : at_(data), end_(data + size) {}
  bool empty() const { return at_ == end_; }
  uint8_t byte() { return at_ == end_ ? 0 : *at_++; }
  std::string bytes(size_t n) {
    n = std::min(n, static_cast<size_t>(end_ - at_));
    std::string s(reinterpret_cast<const char*>(at_), n);
    at_ += n;
    return s;
  }

 private:
  const uint8_t* at_;
  const uint8_t* end_;
};

NumericValue number(Input& in) {
  NumericValue v;
  const auto b = static_cast<int8_t>(in.byte());
  if (b != INT8_MIN) {
    SetInteger(&v, b);
    return v;
  }
  std::string cell = in.bytes(8);
  cell.resize(8);
  std::memcpy(&v, cell.data(), 8);
  return v;
}

ObjectCall readCall(Input& in) {
  ObjectCall call;
  call.method = in.byte() % 28;  // the methods run from 0 to 26
  const uint8_t idByte = in.byte();
  // Not the windows' ids below 100, whose methods need the window system.
  call.id = idByte < 0x80 ? kFirstObjectId + idByte % 8 : 100 + (in.byte() | (in.byte() << 8));
  call.builtin = 487;
  std::string names = in.bytes(in.byte());
  std::transform(names.begin(), names.end(), names.begin(), [](unsigned char c) { return std::tolower(c); });
  const std::string texts = in.bytes(in.byte());
  takeCallLists(call, names, texts);
  std::vector<NumericValue> numbers(in.byte() % 32);
  for (NumericValue& v : numbers) v = number(in);
  call.numbers = NumberList(numbers);
  return call;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  arenaInit();
  setMessageBoxPresenter(discardMessage);
  setProcessEndInterceptor(endRun);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  clearObjectTable();
  Input in(data, size);
  for (int calls = 0; !in.empty() && calls < 64; calls++) {
    ObjectCall call = readCall(in);
    try {
      dispatchObjectCall(call);
      publishAnswers(call);
    } catch (const RuntimeError&) {
    } catch (const RunEnded&) {
      break;
    }
  }
  clearObjectTable();
  return 0;
}

#include "builtins/scan_builtins.h"

#include <algorithm>
#include <cstring>

#include "base/errors.h"
#include "builtins/scan_tokenizer.h"
#include "vm/builtin_table.h"
#include "vm/operands.h"

namespace korvel {

namespace {

// The current scan and the cells built-in 97 named for its tokens: one scan at a time for the
// whole process. The cells belong to the library's frame, which keeps them alive while it reads
// tokens.
struct ScanState {
  Tokenizer tokenizer;
  NumericValue* kind = nullptr;
  StringSlot* token = nullptr;
  NumericValue* position = nullptr;
};

ScanState scan;

void lengthBuiltin() { StoreIntegerResult(static_cast<int32_t>(slotString(StringOperand())->length)); }

void positionBuiltin() {
  std::string_view s = stringView(slotString(StringOperand()));
  std::string_view pattern = stringView(slotString(StringOperand()));
  int32_t start = IntegerOperand();
  StoreIntegerResult(substringPosition(s, pattern, start));
}

void startScanBuiltin() {
  std::string_view text = stringView(slotString(StringOperand()));
  int32_t line = scan.tokenizer.start(text);
  scan.kind = NumericOperand();
  scan.token = StringOperand();
  scan.position = NumericOperand();
  StoreIntegerResult(line);
}

void nextTokenBuiltin() {
  if (!scan.kind) FatalError("Internal error: a token was read before any scan started");
  Token t = scan.tokenizer.next();
  SetInteger(scan.kind, t.kind);
  if (t.text.empty()) {
    StringAssign(scan.token, EmptyString());
  } else {
    StringFromBytes(scan.token, t.text.data(), static_cast<uint32_t>(t.text.size()));
  }
  SetInteger(scan.position, t.position);
}

constexpr BuiltinEntry kScanBuiltins[] = {
    {10, "length", lengthBuiltin, "S s, out I", "the length of s in bytes"},
    {15, "position", positionBuiltin, "S s, S pattern, I start, out I",
     "the position of the first pattern in s at or after start, else 0"},
    // Further numbers under which the image's external-routine calls reach length and position.
    {380, "length", lengthBuiltin, "S s, out I",
     "the length of s in bytes (as 10, for the image's external-routine calls)"},
    {381, "position", positionBuiltin, "S s, S pattern, I start, out I",
     "as 15, for the image's external-routine calls"},
    {494, "position", positionBuiltin, "S s, S pattern, I start, out I",
     "as 15, for the image's external-routine calls"},
    {97, "start scan", startScanBuiltin, "S text, out N kind, out S token, out N position, out I line",
     "starts a token scan of text: skips a leading line number (its value goes to line) and remembers where 98 stores "
     "each token"},
    {98, "next token", nextTokenBuiltin, "",
     "reads the next token of the scan 97 started into its kind, token and position cells", "1106"},
};

}  // namespace

int32_t substringPosition(std::string_view s, std::string_view pattern, int32_t start) {
  int64_t d = std::max<int64_t>(int64_t{start} - 1, 0);
  auto length = static_cast<int64_t>(s.size());
  auto m = static_cast<int64_t>(pattern.size());
  if (m == 0) return static_cast<int32_t>(d < length ? d + 1 : length + 1);
  if (length < d + m) return 0;
  const char* first = s.data();
  const char* last = first + (length - m);  // the last place a match can begin
  for (const char* p = first + d; p <= last;) {
    auto* candidate = static_cast<const char*>(std::memchr(p, pattern[0], last - p + 1));
    if (!candidate) return 0;
    if (std::memcmp(candidate + 1, pattern.data() + 1, m - 1) == 0) {
      return static_cast<int32_t>(candidate - first + 1);
    }
    p = candidate + 1;
  }
  return 0;
}

void registerScanBuiltins() { registerBuiltins(kScanBuiltins, BuiltinGroup::values); }

}  // namespace korvel

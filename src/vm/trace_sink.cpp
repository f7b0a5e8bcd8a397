/*
 * Writes a run's events as text lines to a bounded file, filtered by a set of kind bits.
 * parseTraceKinds turns the user's list into those bits, and makeTrace gives them and the file to
 * the observer. Its callbacks test their bit before building any text, so a kind that is off costs
 * little. Lines go out through put, and a failed write or final flush ends in lost, which reports
 * once. Built-in calls also show operand values, peeked by operandValues according to a shape that
 * shapeOf parses and keeps.
 */
#include "vm/trace_sink.h"

#include <cstring>
#include <optional>
#include <vector>

#include "platform/process_exit.h"
#include "vm/builtin_shape.h"
#include "vm/builtin_table.h"
#include "vm/cell_peek.h"
#include "vm/machine.h"

namespace korvel {

namespace {

constexpr std::pair<std::string_view, uint32_t> kKindNames[] = {
    {"lines", kTraceLines},       {"calls", kTraceCalls},
    {"builtins", kTraceBuiltins}, {"errors", kTraceErrors},
    {"events", kTraceEvents},     {"all", kTraceLines | kTraceCalls | kTraceBuiltins | kTraceErrors | kTraceEvents},
};

// The operand values of a native built-in's call, read before the built-in reads them: the values
// it reads, "out" for the cells it only writes.
std::string operandValues(const BuiltinShape& shape) {
  // A copy of Ip is moved, so the built-in still finds its first operand at vm.ip.
  const uint8_t* cursor = vm.ip;
  std::string text;
  for (const BuiltinOperand& op : shape.operands) {
    if (!text.empty()) text += ", ";
    // Done for written operands too, since the cursor must get past them to reach the next one.
    VmAddr cell = peekOperand(static_cast<DescriptorTableKind>(builtinOperandTable(op.kind)), cursor);
    if (op.use == BuiltinOperandUse::written) {
      text += "out";
      continue;
    }
    switch (op.kind) {
      case BuiltinOperandKind::number:
      case BuiltinOperandKind::integer: text += shortNumber(cell); break;
      case BuiltinOperandKind::string: text += shortString(cell); break;
      case BuiltinOperandKind::numericArray:
      case BuiltinOperandKind::stringArray: text += shortArray(cell); break;
    }
  }
  // The shape does not describe the parameters that follow, so dots stand for them.
  if (shape.calleeParametersFollow) text += text.empty() ? "..." : ", ...";
  return text;
}

const char* stageText(WatchErrorStage stage) {
  switch (stage) {
    case WatchErrorStage::raised: return "raised at";
    case WatchErrorStage::handled: return "handled at";
    case WatchErrorStage::notTrapped: return "not trapped at";
    case WatchErrorStage::uncaught: return "not handled at";
  }
  // Reached just for a value outside the enumeration.
  return "";
}

class Trace : public WatchObserver {
 public:
  Trace(uint32_t kinds, std::unique_ptr<BoundedFile> file) : kinds_(kinds), file_(std::move(file)) {}

  void lineEntered(uint32_t line, uint32_t) override {
    if (kinds_ & kTraceLines) put("line " + watchTables().describe(line));
  }

  void routineEntered(uint32_t routine, uint32_t depth, uint32_t callerLine) override {
    if (!(kinds_ & kTraceCalls)) return;
    std::string text = "call " + watchTables().routines[routine].name + " depth " + std::to_string(depth);
    // A call without a known calling line leaves out the "from" part, as there is no line to
    // describe.
    if (callerLine != kNoWatchedLine) text += " from " + watchTables().describe(callerLine);
    put(text);
  }

  void routineLeaving(uint32_t routine, uint32_t depth) override {
    if (kinds_ & kTraceCalls) put("return " + watchTables().routines[routine].name + " depth " + std::to_string(depth));
  }

  void builtinCalled(uint32_t n) override {
    if (!(kinds_ & kTraceBuiltins)) return;
    const BuiltinEntry* entry = nativeBuiltinEntry(n);
    // Without a native entry there is no operand description to read by, so the number alone is
    // traced.
    if (!entry) {
      put("builtin " + std::to_string(n) + " of the image");
      return;
    }
    put("builtin " + std::to_string(n) + " " + entry->name + " (" + operandValues(shapeOf(n, *entry)) + ")");
  }

  void error(WatchErrorStage stage, ErrorCode code, uint32_t line, uint32_t depth) override {
    if (!(kinds_ & kTraceErrors)) return;
    put("error " + std::to_string(code) + " " + stageText(stage) + " " + watchTables().describe(line) + " depth " +
        std::to_string(depth) + (stage == WatchErrorStage::uncaught ? ": the program ends" : ""));
  }

  void eventDelivered(std::string_view name, int32_t window, int32_t x, int32_t y) override {
    if (!(kinds_ & kTraceEvents)) return;
    put("event \"" + std::string(name) + "\" window " + std::to_string(window) + " x " + std::to_string(x) + " y " +
        std::to_string(y));
  }

  void keyTaken(uint32_t key) override {
    if (kinds_ & kTraceEvents) put("key " + std::to_string(key));
  }

  void finished() override {
    // Text still buffered may fail to reach the file here, so the last flush is checked like the
    // writes.
    if (int error = file_->flush()) lost(error);
  }

 private:
  void put(std::string text) {
    text += '\n';
    if (int error = file_->write(text)) lost(error);
  }

  // The trace is the developer's, not the program's: the program goes on, and the end says that
  // the trace is not whole (and does not end as a success).
  void lost(int error) {
    // One report is enough for the run; later writes are still tried, but their failures stay
    // silent.
    if (reported_) return;
    reported_ = true;
    reportLostOutput("trace file " + file_->path() + ": " + std::strerror(error) + "; lines of the trace are lost");
  }

  // Shapes are parsed on first use and kept, as a built-in may be called very often. The vector
  // gets its full size once, so the references returned stay valid.
  const BuiltinShape& shapeOf(uint32_t n, const BuiltinEntry& entry) {
    if (shapes_.empty()) shapes_.resize(kBuiltinTableSize);
    std::optional<BuiltinShape>& shape = shapes_[n % kBuiltinTableSize];
    // A missing operand text counts as empty. Text that does not parse falls back to a shape with
    // no operands, which is traced as "...".
    if (!shape) shape = parseBuiltinShape(entry.operands ? entry.operands : "").value_or(BuiltinShape{{}, true});
    return *shape;
  }

  uint32_t kinds_;
  std::unique_ptr<BoundedFile> file_;
  std::vector<std::optional<BuiltinShape>> shapes_;
  bool reported_ = false;
};

}  // namespace

// For "lines,calls" the first pass takes "lines" and drops 6 characters, and the second finds no
// comma and ends. An empty word matches no kind, so empty text and a trailing comma are errors.
// After a failure, kinds may hold the bits of the words before the bad one.
bool parseTraceKinds(std::string_view text, uint32_t& kinds, std::string& error) {
  kinds = 0;
  while (true) {
    size_t comma = text.find(',');
    std::string_view word = text.substr(0, comma);
    bool known = false;
    for (const auto& [name, bits] : kKindNames) {
      if (word == name) {
        kinds |= bits;
        known = true;
      }
    }
    if (!known) {
      error = "'" + std::string(word) + "' is no trace kind (lines, calls, builtins, errors, events or all)";
      return false;
    }
    if (comma == std::string_view::npos) return true;
    text.remove_prefix(comma + 1);
  }
}

// The trace takes over the file and keeps it for as long as it lives.
std::unique_ptr<WatchObserver> makeTrace(uint32_t kinds, std::unique_ptr<BoundedFile> file) {
  return std::make_unique<Trace>(kinds, std::move(file));
}

}  // namespace korvel

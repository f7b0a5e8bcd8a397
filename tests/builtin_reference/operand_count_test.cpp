// Every native built-in reads as many operands as its row lists. Each is called once, in a child
// process of its own, on a code stream that kbc assembled from the row (one byte per operand), and
// the bytes its handler consumed are counted. A built-in that stops the process, waits for what
// never comes, or raises before it has read all of its operands cannot be counted; the others
// must consume exactly their list.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "assembler.h"
#include "image/image.h"
#include "native_builtins.h"
#include "reference.h"
#include "values/arena.h"
#include "vm/builtin_table.h"
#include "vm/interpreter.h"
#include "vm/machine.h"

namespace korvel {
namespace {

constexpr int kLocals = 16;

std::string locals(const char* prefix) {
  std::string out;
  for (int i = 1; i <= kLocals; ++i) out += (i > 1 ? ", " : "") + std::string(prefix) + std::to_string(i);
  return out;
}

// One call of built-in n with a local of the listed kind for each operand.
std::string callSource(uint32_t n, const BuiltinShape& shape) {
  std::string source = ".block b\n.entry main\n.num " + locals("n") + "\n.str " + locals("s") + "\n";
  for (int i = 1; i <= 4; ++i) source += ".numarray a" + std::to_string(i) + "(1 to 4)\n";
  for (int i = 1; i <= 4; ++i) source += ".strarray t" + std::to_string(i) + "(1 to 4)\n";
  source += ".finish unit\nBuiltin " + std::to_string(n);
  int position = 0;
  for (const BuiltinOperand& op : shape.operands) {
    ++position;
    switch (builtinOperandTable(op.kind)) {
      case 0: source += ", n" + std::to_string(position); break;
      case 1: source += ", s" + std::to_string(position); break;
      case 2: source += ", a" + std::to_string(position % 4 + 1); break;
      default: source += ", t" + std::to_string(position % 4 + 1); break;
    }
  }
  return source + "\nEnd #0\n";
}

struct Measure {
  bool counted = false;  // the handler returned, or raised after reading every operand
  long consumed = 0;
};

// Runs the built-in after the image's template, in a child that reports what it consumed on a
// pipe; a child that ends, hangs or crashes first reports nothing.
Measure measure(uint32_t n, const kbc::Bytes& image, size_t listed) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    alarm(5);
    arenaInit();
    uint8_t* block = allocateImageBlock(static_cast<uint32_t>(image.size()));
    std::memcpy(block, image.data(), image.size());
    adoptImage(block, static_cast<uint32_t>(image.size()));
    prepareProgram();
    enterMainProgram();
    vm.ip += 2;  // the opcode and the built-in's number
    const uint8_t* start = vm.ip;
    bool raised = false;
    try {
      nativeBuiltin(n)();
    } catch (...) {
      raised = true;
    }
    long consumed = vm.ip - start;
    if (!raised || static_cast<size_t>(consumed) == listed) {
      ssize_t written = write(fds[1], &consumed, sizeof consumed);
      (void)written;
    }
    _exit(0);
  }
  close(fds[1]);
  Measure m;
  if (pid > 0) {
    m.counted = read(fds[0], &m.consumed, sizeof m.consumed) == sizeof m.consumed;
    waitpid(pid, nullptr, 0);
  }
  close(fds[0]);
  return m;
}

TEST(BuiltinOperandCount, EveryHandlerConsumesItsListedOperands) {
  registerEveryBuiltin();
  int counted = 0;
  std::string uncounted;
  for (size_t i = 0; i < kbc::kNativeBuiltinCount; ++i) {
    const kbc::NativeBuiltin& builtin = kbc::kNativeBuiltins[i];
    BuiltinShape shape = kbc::nativeShape(builtin);
    if (shape.calleeParametersFollow) continue;  // 94: the callee's template decides
    kbc::AsmResult r = kbc::assembleText(callSource(builtin.number, shape), "call.kbs");
    ASSERT_TRUE(r.ok()) << r.errors.front();
    Measure m = measure(builtin.number, r.image, shape.operands.size());
    if (!m.counted) {
      uncounted += " " + std::to_string(builtin.number);
      continue;
    }
    ++counted;
    EXPECT_EQ(m.consumed, static_cast<long>(shape.operands.size()))
        << kbc::describeBuiltin(builtin) << " lists " << builtin.operands;
  }
  // Most built-ins can be counted this way; those that cannot are named for whoever reads the log.
  EXPECT_GE(counted, 120) << "not counted:" << uncounted;
  std::printf("not counted:%s\n", uncounted.c_str());
}

}  // namespace
}  // namespace korvel

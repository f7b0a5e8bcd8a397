// The handshake of the program with the window system: the polling-flag save stack, polling
// suspended, the slice an event runs and the nested run of a print job.
#include "vm/reentry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "image/image.h"
#include "support/program_entry.h"
#include "vm/builtin_table.h"
#include "vm/interpreter.h"
#include "vm/machine.h"

namespace korvel {
namespace {

using testing::enterImage;
using testing::mainRoutineImage;

void emptyPollingStack() {
  while (popPollingFlag() != 0) {
  }
}

TEST(PollingFlagStack, PopsInReverseAndGivesZeroWhenEmpty) {
  emptyPollingStack();
  pushPollingFlag(1);
  pushPollingFlag(7);
  EXPECT_EQ(popPollingFlag(), 7);
  EXPECT_EQ(popPollingFlag(), 1);
  EXPECT_EQ(popPollingFlag(), 0);
}

TEST(PollingFlagStack, DropsValuesBeyondAThousand) {
  emptyPollingStack();
  for (size_t i = 0; i < kPollingStackLimit; ++i) pushPollingFlag(static_cast<int32_t>(i + 1));
  pushPollingFlag(-5);
  EXPECT_EQ(popPollingFlag(), 1000);
  for (size_t i = 1; i < kPollingStackLimit; ++i) popPollingFlag();
  EXPECT_EQ(popPollingFlag(), 0);
}

TEST(PollingSuspended, ClearsWindowsReadyAndTakesItBackNestedOrNot) {
  emptyPollingStack();
  vm.windowsReady = 1;
  {
    PollingSuspended outer;
    EXPECT_FALSE(windowsReady());
    {
      PollingSuspended inner;
      EXPECT_FALSE(windowsReady());
    }
    EXPECT_FALSE(windowsReady()) << "the inner scope gives back what the outer one left";
  }
  EXPECT_TRUE(windowsReady());
  EXPECT_EQ(popPollingFlag(), 0) << "every push was popped";
}

// What WindowsReady was each time the program passed built-in 302; 303 ends a nested run.
std::vector<int32_t> readyWhenRun;
void noteWindowsReady() { readyWhenRun.push_back(vm.windowsReady); }
void finishJob() { endNestedRun(); }
constexpr BuiltinEntry kTestBuiltins[] = {
    {302, "note windows ready", noteWindowsReady},
    {303, "finish job", finishJob},
};

// Loads `code` (after a template without locals) as the main program, builds its frame and
// counts the interpreter as started until the fixture ends.
class EventRun : public ::testing::Test {
 protected:
  void enter(std::vector<uint8_t> code) {
    static const bool registered = [] {
      registerBuiltins(kTestBuiltins);
      return true;
    }();
    (void)registered;
    enterImage(mainRoutineImage(code));
    emptyPollingStack();
    readyWhenRun.clear();
    vm.windowsReady = 1;
  }
  void TearDown() override {
    InterpreterStarted = false;
    vm.windowsReady = 1;
    vm.nestedRunDone = 1;
  }
};

// Note WindowsReady, then spin: a Jump to the note.
const std::vector<uint8_t> kNoteAndSpin = {0x9C, 302 - 256, 0x84, 0x3C};

TEST_F(EventRun, ASliceRunsWithPollingSuspendedAndGivesItBack) {
  enter(kNoteAndSpin);
  vm.instructionCount = 3190;
  EXPECT_EQ(runEventSlice(), 1u);
  EXPECT_EQ(vm.instructionCount, 3200u);
  ASSERT_FALSE(readyWhenRun.empty());
  for (int32_t ready : readyWhenRun) EXPECT_EQ(ready, 0) << "no poll from inside the event";
  EXPECT_TRUE(windowsReady());
  EXPECT_FALSE(insideSlice());
  EXPECT_EQ(popPollingFlag(), 0) << "the flag was taken back from the stack";
}

TEST_F(EventRun, NoSliceBeforeTheProgramStartsOrDuringANativeWait) {
  enter(kNoteAndSpin);
  InterpreterStarted = false;
  vm.instructionCount = 10;
  EXPECT_EQ(runEventSlice(), 0u);
  InterpreterStarted = true;
  {
    NativeWaitScope waiting;
    EXPECT_TRUE(nativeWaitRunning());
    runEventSlice();
  }
  EXPECT_FALSE(nativeWaitRunning());
  EXPECT_EQ(vm.instructionCount, 10u);
  EXPECT_TRUE(readyWhenRun.empty());
  EXPECT_TRUE(windowsReady());
}

TEST_F(EventRun, ANestedJobPollsAsBeforeAndLeavesTheFlagForMethod99) {
  // note, finish the job, then a note that must not run
  enter({0x9C, 302 - 256, 0x9C, 303 - 256, 0x9C, 302 - 256, 0x84, 0x3E});
  EXPECT_EQ(runNestedJob(), 1);
  EXPECT_EQ(readyWhenRun, std::vector<int32_t>{1}) << "polling goes on inside a print job";
  EXPECT_TRUE(nestedRunDone());
  EXPECT_EQ(popPollingFlag(), 1) << "WindowsReady waits on the stack for method 99";
}

}  // namespace
}  // namespace korvel

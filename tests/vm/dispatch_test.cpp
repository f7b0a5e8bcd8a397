// The loops the window layer runs B-code through: a slice that stops at the next multiple of 3200
// instructions, and a nested run that ends when NestedRunDone is set before an instruction.
#include "vm/dispatch.h"

#include <gtest/gtest.h>

#include <cstring>

#include "image/image.h"
#include "support/program_entry.h"
#include "values/memory_block.h"
#include "vm/builtin_table.h"
#include "vm/interpreter.h"
#include "vm/machine.h"

namespace korvel {
namespace {

using testing::enterImage;
using testing::mainRoutineImage;

// Ends the nested run the test is in.
void finishNestedRun() { vm.nestedRunDone = 1; }
// Counts how often the program passed through it.
int passes = 0;
void countPass() { passes += 1; }

constexpr BuiltinEntry kTestBuiltins[] = {
    {300, "finish nested run", finishNestedRun},
    {301, "count a pass", countPass},
};

// Loads `code` (after a template without locals) as the main program and builds its frame.
void enterProgram(std::vector<uint8_t> code) {
  static bool registered = false;
  if (!registered) registerBuiltins(kTestBuiltins);
  registered = true;
  enterImage(mainRoutineImage(code));
}

// Jump to itself: the displacement -2 leads back to the Jump's own opcode.
const std::vector<uint8_t> kSpin = {0x84, 0x3E};

TEST(RunSlice, StopsAtTheNextMultipleOf3200) {
  enterProgram(kSpin);
  struct Case {
    uint32_t countBefore;
    uint32_t countAfter;
  } cases[] = {
      {3190, 3200},  // the rest of the slice
      {3200, 6400},  // on a boundary: one whole slice, not zero instructions
      {6401, 9600},
  };
  for (const Case& c : cases) {
    vm.instructionCount = c.countBefore;
    EXPECT_EQ(RunSlice(), c.countAfter / 3200) << c.countBefore;
    EXPECT_EQ(vm.instructionCount, c.countAfter) << c.countBefore;
    EXPECT_EQ(vm.inSlice, 0);
  }
}

TEST(RunSlice, RefusedWhileANativeWaitRuns) {
  enterProgram(kSpin);
  vm.instructionCount = 5;
  vm.nativeWaitActive = 1;
  EXPECT_EQ(RunSlice(), 0u);
  EXPECT_EQ(vm.instructionCount, 5u);
  vm.nativeWaitActive = 0;
}

TEST(RunNested, ReturnsOnceNestedRunDoneIsSetBeforeAnInstruction) {
  // count a pass, count a pass, finish, then a pass that must not run
  enterProgram({0x9C, 301 - 256, 0x9C, 301 - 256, 0x9C, 300 - 256, 0x9C, 301 - 256, 0x84, 0x3E});
  passes = 0;
  vm.nestedRunDone = 0;
  EXPECT_EQ(RunNested(), 1);
  EXPECT_EQ(passes, 2);
  vm.nestedRunDone = 1;
  EXPECT_EQ(RunNested(), 1) << "an already finished run returns at once";
  EXPECT_EQ(passes, 2);
}

struct LimitReached {};
void stopAtLimit() { throw LimitReached{}; }
int messageSteps = 0;
void countMessageStep(bool) { messageSteps += 1; }

// A bound on a run that loops for ever, also when the program has stopped polling: the run ends
// at the limit, and the polls before it fall where they always fall.
TEST(InstructionLimit, EndsARunAtItsCountWhateverThePolling) {
  struct Case {
    const char* name;
    uint32_t limit;
    int32_t suppressed;
    int expectedSteps;  // polls at 320, 640, ... below the limit
  } cases[] = {
      {"between two polls", 1000, 0, 3},
      {"on a poll", 960, 0, 2},
      {"polling suppressed", 1000, 1, 0},
  };
  setMessageStep(countMessageStep);
  for (const Case& c : cases) {
    enterProgram(kSpin);
    vm.instructionCount = 0;
    vm.pollingSuppressed = c.suppressed;
    messageSteps = 0;
    setInstructionLimit(c.limit, stopAtLimit);
    bool stopped = false;
    try {
      RunMain();
    } catch (const LimitReached&) {
      stopped = true;
    }
    setInstructionLimit(0, nullptr);
    vm.pollingSuppressed = 0;
    EXPECT_TRUE(stopped) << c.name;
    EXPECT_EQ(vm.instructionCount, c.limit) << c.name;
    EXPECT_EQ(messageSteps, c.expectedSteps) << c.name;
  }
  setMessageStep(nullptr);
}

}  // namespace
}  // namespace korvel

// The decoded form the dispatch loop runs: instruction counts stay exact where two instructions
// run as one slot, and code the program writes is never run from a form decoded before the write.
#include "vm/decoded_form.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "builtins/system_info.h"
#include "image/image.h"
#include "image/image_builder.h"
#include "support/program_entry.h"
#include "values/number.h"
#include "vm/builtin_table.h"
#include "vm/dispatch.h"
#include "vm/interpreter.h"
#include "vm/machine.h"

namespace korvel {
namespace {

using testing::ImageBuilder;
using testing::TestRoutine;

struct Finished {};
struct LimitReached {};

// The code of the test program, as the loader placed it: offset 0 is the first instruction.
uint8_t* programCode() { return vmPtr(routineRecord(0).base) + kCodeStart + 4; }

// What built-in 305 writes into the program once it has counted `patchAtPass` passes: `patch`
// replaces the bytes at `patchOffset`, through the numeric cell the program then writes with.
int passes = 0;
int patchAtPass = 0;
uint32_t patchOffset = 0;
std::vector<uint8_t> patch;
uint32_t valueCell = 0;              // region 1 offset of the cell the program writes into its code
const uint8_t* patchCode = nullptr;  // where patchOffset counts from, when not the program's code

// What built-in 306 saw in the routine that calls it, a call at a time: whether its frame is the
// unit frame. The run ends at the fourth.
std::vector<bool> frameIsUnit;

void finish() { throw Finished{}; }

// Counts a pass and leaves in the value cell the bytes the program's write will put in place: the
// code as it stands, or the patched bytes from pass `patchAtPass` on.
void countPassAndPrepareWrite() {
  passes += 1;
  uint8_t* cell = vmPtr(loader.regionBase1 + valueCell);
  const uint8_t* code = (patchCode ? patchCode : programCode()) + patchOffset;
  if (patch.size() == 1) {
    SetInteger(reinterpret_cast<NumericValue*>(cell), passes >= patchAtPass ? patch[0] : code[0]);
  } else {
    std::memcpy(cell, code, 8);
    if (passes >= patchAtPass) std::memcpy(cell, patch.data(), patch.size());
  }
}

void stopAtLimit() { throw LimitReached{}; }
int messageSteps = 0;
void countMessageStep(bool) { messageSteps += 1; }

void noteFrameKind() {
  frameIsUnit.push_back(vm.unitFp == vm.fp);
  if (frameIsUnit.size() == 4) throw Finished{};
}

constexpr BuiltinEntry kTestBuiltins[] = {
    {304, "finish the test run", finish},
    {305, "count a pass and prepare the write", countPassAndPrepareWrite},
    {306, "note whether the frame is the unit frame", noteFrameKind},
};

struct Descriptor {
  uint16_t mode;
  uint16_t offset;
};

void registerTestBuiltins() {
  static bool registered = false;
  if (!registered) {
    registerBuiltins(kTestBuiltins);
    registerSystemBuiltins();
  }
  registered = true;
}

// Loads `code` after a template without locals as the main program, with descriptor table 1
// holding `numeric` after its unused entry 0 and a numeric area of `numericBytes` zero bytes.
void enterProgram(const std::vector<uint8_t>& code, const std::vector<Descriptor>& numeric,
                  uint32_t numericBytes = 32) {
  registerTestBuiltins();
  ImageBuilder b;
  b.numeric = std::vector<uint8_t>(numericBytes);
  TestRoutine r;
  r.code = {0x12, 0x00, 0x00, 0x20};
  r.code.insert(r.code.end(), code.begin(), code.end());
  r.sections[5] = static_cast<uint16_t>(kCodeStart + r.code.size());
  r.code.insert(r.code.end(), {0xA3, 0x00});  // the line table: its end
  r.sections[0] = static_cast<uint16_t>(kCodeStart + r.code.size());
  r.code.insert(r.code.end(), {0, 0, 0, 0});
  for (Descriptor d : numeric) {
    r.code.insert(r.code.end(), {static_cast<uint8_t>(d.mode), static_cast<uint8_t>(d.mode >> 8),
                                 static_cast<uint8_t>(d.offset), static_cast<uint8_t>(d.offset >> 8)});
  }
  b.routines = {r};
  testing::enterImage(b.build());
}

constexpr uint16_t kRegion1 = 0x20;

// Descriptor table 1: its unused entry 0, then `numeric`.
void appendDescriptors(std::vector<uint8_t>& code, const std::vector<Descriptor>& numeric) {
  code.insert(code.end(), {0, 0, 0, 0});
  for (Descriptor d : numeric) {
    code.insert(code.end(), {static_cast<uint8_t>(d.mode), static_cast<uint8_t>(d.mode >> 8),
                             static_cast<uint8_t>(d.offset), static_cast<uint8_t>(d.offset >> 8)});
  }
}

// As enterProgram, with a second routine whose code (after the section words) is `callee`: the
// main program's call table entry 1 names its first byte.
void enterProgramWithCallee(const std::vector<uint8_t>& code, const std::vector<Descriptor>& numeric,
                            const std::vector<uint8_t>& callee) {
  registerTestBuiltins();
  ImageBuilder b;
  b.numeric = std::vector<uint8_t>(32);
  TestRoutine caller;
  caller.code = {0x12, 0x00, 0x00, 0x20};
  caller.code.insert(caller.code.end(), code.begin(), code.end());
  caller.sections[kLineTableSection] = static_cast<uint16_t>(kCodeStart + caller.code.size());
  caller.code.insert(caller.code.end(), {0xA3, 0x00});
  caller.sections[kCallTableSection] = static_cast<uint16_t>(kCodeStart + caller.code.size());
  caller.code.insert(caller.code.end(), {0, 0, 0, 0, static_cast<uint8_t>(kCodeStart), 0, 1, 0});
  caller.sections[kNumericDescriptors] = static_cast<uint16_t>(kCodeStart + caller.code.size());
  appendDescriptors(caller.code, numeric);
  TestRoutine second;
  second.code = callee;
  second.sections[kLineTableSection] = static_cast<uint16_t>(kCodeStart + second.code.size());
  second.code.insert(second.code.end(), {0xA3, 0x00});
  second.sections[kNumericDescriptors] = static_cast<uint16_t>(kCodeStart + second.code.size());
  appendDescriptors(second.code, {{kRegion1, 0}});
  b.routines = {caller, second};
  std::vector<uint8_t> bytes = b.build();
  uint8_t* block = allocateImageBlock(static_cast<uint32_t>(bytes.size()));
  std::memcpy(block, bytes.data(), bytes.size());
  adoptImage(block, static_cast<uint32_t>(bytes.size()));
  prepareProgram();
  enterMainProgram();
}

// Runs the program until a test built-in or the instruction limit stops it.
enum class Stop { finished, limit };
Stop runUntilStopped(uint32_t limit) {
  setInstructionLimit(limit, stopAtLimit);
  Stop stop = Stop::limit;
  try {
    RunMain();
  } catch (const Finished&) {
    stop = Stop::finished;
  } catch (const LimitReached&) {
  }
  setInstructionLimit(0, nullptr);
  return stop;
}

// A loop of one compare and its jump back, which run as one slot: a limit or a poll that falls
// between the two still stops the run there, and every poll falls on its multiple of the interval.
TEST(DecodedForm, ACompareAndItsJumpCountAsTwoInstructions) {
  // 0: NumEqualTest #0, #0 (sets the flag); 3: JumpIfSet 0 (displacement -5)
  const std::vector<uint8_t> loop = {0xC6, 0x01, 0x01, 0x80, 0x3B};
  struct Case {
    uint32_t limit;
    int expectedSteps;  // polls at 320, 640, ... below the limit
  } cases[] = {{1001, 3}, {1000, 3}, {961, 3}, {960, 2}, {641, 2}};
  setMessageStep(countMessageStep);
  for (const Case& c : cases) {
    enterProgram(loop, {{kRegion1, 0}});
    vm.instructionCount = 0;
    messageSteps = 0;
    EXPECT_EQ(runUntilStopped(c.limit), Stop::limit) << c.limit;
    EXPECT_EQ(vm.instructionCount, c.limit);
    EXPECT_EQ(messageSteps, c.expectedSteps) << c.limit;
    // Ip names the instruction the limit stopped before: the compare after an even count, the
    // jump after an odd one.
    EXPECT_EQ(vm.ip, programCode() + (c.limit % 2 == 0 ? 0 : 3)) << c.limit;
  }
  setMessageStep(nullptr);
}

// A loop that writes one byte of its own code each pass: the jump back at offset 6 keeps its
// displacement until pass 3, which turns it into a jump to the built-in that ends the test.
TEST(DecodedForm, CodeWrittenThroughTheRawMemoryBuiltinRunsAsWritten) {
  const std::vector<uint8_t> program = {
      0x9C, 305 - 256,              // 0: count a pass, prepare the byte
      0x94, 246,       0x02, 0x03,  // 2: Builtin 246, address cell, value cell
      0x84, 0x38,                   // 6: Jump 0 (displacement -8); written to 0x40: Jump 8
      0x9C, 304 - 256,              // 8: finish
  };
  enterProgram(program, {{kRegion1, 0}, {kRegion1, 8}, {kRegion1, 16}});
  passes = 0;
  patchAtPass = 3;
  patchOffset = 7;
  patch = {0x40};
  valueCell = 16;
  SetInteger(vmPtr<NumericValue>(loader.regionBase1 + 8), static_cast<int32_t>(vmAddr(programCode() + 7)));
  EXPECT_EQ(runUntilStopped(100000), Stop::finished);
  EXPECT_EQ(passes, 3);
}

// The same through an operand whose region cell lies in the code: NUMMOVE writes 8 bytes there.
TEST(DecodedForm, CodeWrittenThroughAnOperandCellRunsAsWritten) {
  const std::vector<uint8_t> program = {
      0x9C, 305 - 256,        // 0: count a pass, prepare the 8 bytes
      0xC0, 0x01,      0x02,  // 2: NumMove value cell, the cell at offset 5 of the code
      0x84, 0x39,             // 5: Jump 0 (displacement -7); written to 0x40: Jump 7
      0x9C, 304 - 256,        // 7: finish
  };
  // The code's region 1 offset is known once the image is placed: the descriptor is written then.
  enterProgram(program, {{kRegion1, 16}, {kRegion1, 0}});
  const uint32_t codeCell = vmAddr(programCode() + 5) - loader.regionBase1;
  ASSERT_LT(codeCell, 65536u);
  uint8_t* table1 = vmPtr(routineRecord(0).table1);
  writeLe16(table1 + 4 * 2 + 2, static_cast<uint16_t>(codeCell));
  passes = 0;
  patchAtPass = 3;
  patchOffset = 5;
  patch = {0x84, 0x40};
  valueCell = 16;
  EXPECT_EQ(runUntilStopped(100000), Stop::finished);
  EXPECT_EQ(passes, 3);
}

// A call's prepared entry never outlives a write to its callee's template: the callee's finish
// turns from internal into unit at pass 3, and the same CALL slot of the unchanged caller enters
// it as a unit from then on.
TEST(DecodedForm, ACallAfterItsCalleesTemplateWasWrittenEntersAsWritten) {
  const std::vector<uint8_t> program = {
      0x9C, 305 - 256,              // 0: count a pass, prepare the byte
      0x94, 246,       0x02, 0x03,  // 2: Builtin 246, address cell, value cell
      0x90, 0x01,                   // 6: Call entry 1
      0x84, 0x36,                   // 8: Jump 0 (displacement -10)
  };
  const std::vector<uint8_t> callee = {
      0x12, 0x00,      0x00, 0x22,  // template: 36 bytes, no locals, finish internal
      0x9C, 306 - 256,              // note the frame's kind
      0x92,                         // Return
  };
  enterProgramWithCallee(program, {{kRegion1, 0}, {kRegion1, 8}, {kRegion1, 16}}, callee);
  passes = 0;
  patchAtPass = 3;
  patchCode = vmPtr(routineRecord(1).base) + kCodeStart;
  patchOffset = 3;
  patch = {0x20};
  valueCell = 16;
  frameIsUnit.clear();
  SetInteger(vmPtr<NumericValue>(loader.regionBase1 + 8), static_cast<int32_t>(vmAddr(patchCode + 3)));
  EXPECT_EQ(runUntilStopped(100000), Stop::finished);
  patchCode = nullptr;
  EXPECT_EQ(frameIsUnit, (std::vector<bool>{false, false, true, true}));
}

}  // namespace
}  // namespace korvel

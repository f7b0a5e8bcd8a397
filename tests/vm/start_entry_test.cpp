// The main entry's templates are bound at start-up, before any frame exists: a binding code that
// takes an operand from its caller has no caller to take it from, and stops the run with "stack
// frame error" instead of reading the template's own bytes as operands through cells of no frame.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "image/image.h"
#include "image/image_builder.h"
#include "platform/process_exit.h"
#include "values/memory_block.h"
#include "vm/frame_template.h"
#include "vm/interpreter.h"

namespace korvel {
namespace {

using testing::ImageBuilder;
using testing::TestRoutine;

// The main entry is `templates`, then End with the numeric area's first cell; prepared, not run.
void prepareWith(const std::vector<uint8_t>& templates) {
  TestRoutine r;
  r.code = templates;
  const auto lineTable = static_cast<uint16_t>(kCodeStart + r.code.size() + 2);
  r.code.insert(r.code.end(), {0x96, 0x01, 0xA3, 0x00, 0, 0, 0, 0, 0x20, 0, 0, 0});
  r.sections[5] = lineTable;
  r.sections[0] = static_cast<uint16_t>(lineTable + 2);
  ImageBuilder b;
  b.routines = {r};
  std::vector<uint8_t> bytes = b.build();
  uint8_t* block = allocateImageBlock(static_cast<uint32_t>(bytes.size()));
  std::memcpy(block, bytes.data(), bytes.size());
  adoptImage(block, static_cast<uint32_t>(bytes.size()));
  prepareProgram();
}

void startWith(const std::vector<uint8_t>& templates) {
  prepareWith(templates);
  enterMainProgram();
}

struct Ended {};
void throwEnded(int) { throw Ended{}; }

// A frame of one slot or cell (c = 22), no counted locals, `code` with the operand byte a caller
// would give (also the channel code's own number), finished as a unit.
std::vector<uint8_t> oneBinding(uint8_t code) { return {22, 0, 0, code, 0x01, 0x20}; }

TEST(StartEntry, ParametersOfTheMainEntryAreAStackFrameError) {
  for (const BindingInfo& info : kBindingInfo) {
    if (info.operand == BindingOperand::None) continue;
    EXPECT_EXIT(startWith(oneBinding(info.code)), ::testing::ExitedWithCode(kFatalErrorExitCode),
                "^stack frame error\n")
        << info.name;
  }
}

TEST(StartEntry, AParameterAfterASharedAreaHasNoCallerEither) {
  // A shared area of kind 9 (no locals), then the unit's template with a by-value number.
  std::vector<uint8_t> templates = {18, 0, 0, 0x24, 9};
  std::vector<uint8_t> unit = oneBinding(static_cast<uint8_t>(BindingCode::NumericByValue));
  templates.insert(templates.end(), unit.begin(), unit.end());
  EXPECT_EXIT(startWith(templates), ::testing::ExitedWithCode(kFatalErrorExitCode), "^stack frame error\n");
}

// An array local of one dimension, 1 to 10, in a template: code, dimensions, bounds and maximum
// length, big-endian.
const std::vector<uint8_t> kArrayLocal = {0x04, 1, 0, 0, 0, 1, 0, 0, 0, 10, 0x7F, 0xFF, 0xFF, 0xFF};

// Runs a main entry of two array locals with the second one's block failing; true when no block
// is left in use beyond the image's.
bool failedBindingLeavesNoBlock() {
  std::vector<uint8_t> templates = {26, 0, 0};  // two slots
  for (int i = 0; i < 2; i++) templates.insert(templates.end(), kArrayLocal.begin(), kArrayLocal.end());
  templates.push_back(0x20);
  prepareWith(templates);
  const uint32_t before = blockHeapStats().blocksInUse;
  setProcessEndInterceptor(throwEnded);
  blockFailAfter(2);  // the first array is made, the second is not
  try {
    enterMainProgram();
  } catch (const Ended&) {
  }
  return blockHeapStats().blocksInUse == before;
}

TEST(StartEntry, ABindingThatFailsAtStartUpLetsGoOfWhatItBound) {
  EXPECT_EXIT(std::exit(failedBindingLeavesNoBlock() ? 0 : 1), ::testing::ExitedWithCode(0),
              "^uncaught exception: error 5000\n");
}

TEST(StartEntry, LocalsWithoutCallerOperandsStillBind) {
  // Guards the cases above: the same frame with a string local of declared length is a good start.
  EXPECT_EXIT(
      {
        startWith({22, 0, 0, 0x02, 0, 0, 8, 0x20});
        std::exit(3);
      },
      ::testing::ExitedWithCode(3), "^$");
}

}  // namespace
}  // namespace korvel

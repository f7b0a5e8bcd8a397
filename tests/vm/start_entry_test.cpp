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
#include "vm/frame_template.h"
#include "vm/interpreter.h"

namespace korvel {
namespace {

using testing::ImageBuilder;
using testing::TestRoutine;

// The main entry is `templates`, then End with the numeric area's first cell.
void startWith(const std::vector<uint8_t>& templates) {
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
  prepareImage();
  enterMainProgram();
}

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

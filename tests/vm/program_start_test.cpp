// The start of a program on a loaded image: the stack, the image's checks and the check that the
// image defines no built-in the interpreter has natively, except the four that hand over to it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "image/image.h"
#include "image/image_builder.h"
#include "vm/builtin_table.h"
#include "vm/interpreter.h"
#include "vm/vm_stack.h"

namespace korvel {
namespace {

using testing::ImageBuilder;

void adopt(const std::vector<uint8_t>& bytes) {
  auto* block = allocateImageBlock(static_cast<uint32_t>(bytes.size()));
  std::memcpy(block, bytes.data(), bytes.size());
  adoptImage(block, static_cast<uint32_t>(bytes.size()));
}

TEST(ProgramStart, AllocatesTheStackOnce) {
  adopt(ImageBuilder{}.build());
  prepareProgram();
  const VmAddr base = vmStackBase();
  EXPECT_NE(base, 0u);
  adopt(ImageBuilder{}.build());
  prepareProgram();
  EXPECT_EQ(vmStackBase(), base) << "a chain keeps the stack";
}

// Registers native handlers for `numbers`, defines the same numbers in an image and prepares it;
// exits with 7 when preparing returns. Runs in a death-test child, so the registrations stay
// there; the child starts the test program afresh, because a fork of this process would carry
// what earlier tests registered.
void prepareWithDefinitionsAndNatives(std::vector<uint16_t> numbers) {
  static std::vector<BuiltinEntry> natives;
  ImageBuilder b;
  for (uint16_t n : numbers) {
    natives.push_back({n, "native", [] {}});
    b.builtins.push_back({n, {kCodeStart, 0}});
  }
  registerBuiltins(natives);
  adopt(b.build());
  prepareProgram();
  std::exit(7);
}

TEST(ProgramStart, BuiltinsThatMayBeDefinedTwiceStartNormally) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(prepareWithDefinitionsAndNatives({13, 14, 94, 356}), ::testing::ExitedWithCode(7), "^$");
}

TEST(ProgramStart, ABuiltinDefinedByImageAndNativelyStopsWithDup) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(prepareWithDefinitionsAndNatives({13, 200}), ::testing::ExitedWithCode(1), "^DUP 200\n$");
}

}  // namespace
}  // namespace korvel

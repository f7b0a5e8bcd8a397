// Loading shared libraries by name and finding their procedures.
#include "platform/shared_library.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>

#include "values/arena.h"
#include "values/memory_block.h"

namespace korvel {
namespace {

using Procedure = void (*)(void*);

TEST(SharedLibrary, FindsAndCallsAProcedure) {
  SharedLibrary library(KORVEL_TEST_PROCEDURES);
  ASSERT_TRUE(library.loaded());
  auto addOne = reinterpret_cast<Procedure>(library.symbol("korvel_test_add_one"));
  ASSERT_NE(addOne, nullptr);
  // The slot holds the cell's VM address in its low word, as the run-time's reference slots do.
  arenaInit();
  ASSERT_TRUE(arenaIsIdentityMapped());
  auto* cell = static_cast<uint32_t*>(BlockAlloc(8));
  cell[0] = 41;
  cell[1] = 0xFFFFFFFF;
  uint32_t slot[2] = {vmAddr(cell), 0};
  addOne(slot);
  EXPECT_EQ(cell[0], 42u);
  BlockFree(cell);
}

TEST(SharedLibrary, ReportsWhatItCannotFind) {
  EXPECT_FALSE(SharedLibrary("libkorvel-no-such-library.so").loaded());
  // An empty name would give the run-time's own symbols.
  EXPECT_FALSE(SharedLibrary("").loaded());
  SharedLibrary library(KORVEL_TEST_PROCEDURES);
  ASSERT_TRUE(library.loaded());
  EXPECT_EQ(library.symbol("korvel_test_no_such_procedure"), nullptr);
  EXPECT_EQ(library.symbol(""), nullptr);
}

bool isLoaded(const char* path) {
  void* h = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
  if (h) dlclose(h);
  return h != nullptr;
}

TEST(SharedLibrary, UnloadsUnlessKept) {
  { SharedLibrary library(KORVEL_TEST_PROCEDURES); }
  EXPECT_FALSE(isLoaded(KORVEL_TEST_PROCEDURES));
  {
    SharedLibrary library(KORVEL_TEST_PROCEDURES);
    library.keep();
  }
  EXPECT_TRUE(isLoaded(KORVEL_TEST_PROCEDURES));
}

}  // namespace
}  // namespace korvel

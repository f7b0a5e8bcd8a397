// A process that runs images it cannot trust with the host refuses external routines: a call
// raises 9003 as for a library that cannot be loaded, and no library is loaded for it.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/value_testing.h"
#include "vm/external_routine.h"

namespace korvel {
namespace {

TEST(ExternalRoutines, RefusedOnesRaiseNoSuchFileWithoutLoadingTheLibrary) {
  EXPECT_EXIT(
      {
        // A record that names a procedure of a library that the suite installs and this process
        // does not link.
        if (dlopen("libsqlite3.so.0", RTLD_NOW | RTLD_NOLOAD)) std::exit(2);
        refuseExternalRoutines();
        uint8_t record[] = "sqlite3_libversion\0libsqlite3.so.0";
        ErrorCode code = testing::raisedBy([&] { callExternalRoutine(record, 0); });
        bool loaded = dlopen("libsqlite3.so.0", RTLD_NOW | RTLD_NOLOAD) != nullptr;
        std::exit(code == err::kNoSuchFile && !loaded ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace korvel

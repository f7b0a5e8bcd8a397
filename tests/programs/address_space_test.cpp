// The run-time under address-space limits (ulimit -v): from 300 MiB down, each limit either runs a
// program as it would run without one, or, once the smallest arena no longer fits beside what the
// rest of the process needs, refuses to start with one line that says so, before the program
// runs. No limit in between may end it any other way (a crash, Qt failing half-way).
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "values/arena.h"

namespace {

using namespace korvel::test;

constexpr const char* kProgram = R"(.block main
.entry start
    .finish unit
    Builtin 437, "DEBUG", "ran", #0
    End #0
)";

constexpr const char* kRefusalStart =
    "Couldn't reserve the VM address space: the address-space limit (ulimit -v) leaves ";
const std::string kRefusalEnd = "; the run-time needs " + std::to_string(korvel::kArenaSmallestSize / kMiB) +
                                " MiB for the program's memory and " + std::to_string(korvel::kRoomBesideArena / kMiB) +
                                " MiB beside it";

enum class StartKind { ran, refused, other };

struct Start {
  StartKind kind;
  std::string what;  // standard error and the exit status, for a failure's message
};

class AddressSpaceLimits : public testing::Test {
 protected:
  void SetUp() override {
    if (kAddressSanitized) GTEST_SKIP() << "the sanitizers' shadow memory cannot live under an address-space limit";
    ASSERT_FALSE(buildDir().empty()) << "KORVEL_BUILD_DIR is not set";
    ASSERT_FALSE(dir_.path().empty());
    const std::string kbc = (buildDir() / "tools/kbc/kbc").string();
    std::ofstream(dir_.path() / "ran.kbs") << kProgram;
    ASSERT_EQ(runChild({kbc, "asm", "ran.kbs", "-o", "ran.kbi"}, dir_.path(), "asm", 60).status, 0);
    ASSERT_EQ(runChild({kbc, "bind", "ran.kbi", "-o", "program", "--runtime", (buildDir() / "src/korvel").string()},
                       dir_.path(), "bind", 60)
                  .status,
              0);
  }

  Start startUnder(uint64_t limit) {
    std::ofstream(dir_.path() / "debug").flush();
    ChildResult r = runChild({(dir_.path() / "program").string()}, dir_.path(), "run", 20, {}, limit);
    const std::vector<std::string> errors = readLines(dir_.path() / "run.stderr");
    const std::vector<std::string> logged = readLines(dir_.path() / "debug");
    std::string what = "exit " + std::to_string(r.status) + ", standard error:";
    for (const std::string& line : errors) what += "\n" + line;
    if (r.timedOut) return {StartKind::other, "timed out"};
    if (r.status == 0 && errors.empty() && logged == std::vector<std::string>{"ran"}) return {StartKind::ran, what};
    const bool oneRefusal =
        errors.size() == 1 && errors[0].starts_with(kRefusalStart) && errors[0].ends_with(kRefusalEnd);
    if (r.status == 1 && oneRefusal && logged.empty()) return {StartKind::refused, what};
    return {StartKind::other, what};
  }

 private:
  TempDir dir_;
};

TEST_F(AddressSpaceLimits, RunAsWithoutOneOrRefuseToStartSayingWhy) {
  bool refused = false;
  for (uint64_t limit = 300 * kMiB; limit >= 64 * kMiB && !refused; limit -= 8 * kMiB) {
    const Start start = startUnder(limit);
    ASSERT_NE(start.kind, StartKind::other) << "under " << limit / kMiB << " MiB: " << start.what;
    if (limit == 300 * kMiB) EXPECT_EQ(start.kind, StartKind::ran) << "the run-time must start under 300 MiB";
    refused = start.kind == StartKind::refused;
  }
  EXPECT_TRUE(refused) << "a limit of 64 MiB leaves no room for the smallest arena";
}

}  // namespace

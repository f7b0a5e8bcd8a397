// The allocation-failure sweep. Each program test runs once as it stands, counting its memory
// block allocations, then again with the k-th allocation failing, for every k up to that count
// (KORVEL_OOM_SWEEP=full, which scripts/oom-sweep.sh sets) or for a sample of them
// (KORVEL_OOM_SWEEP=sample, as CI runs it: the first, the last and kSampleRuns evenly spaced
// between). Without KORVEL_OOM_SWEEP the cases are skipped.
//
// The run-time takes the failure and writes its report through its test settings
// (vm/allocation_failure_testing.h). Every run must end with 5000 raised, trapped by the program
// or uncaught, without a signal, a time-out or a sanitizer report, without a leaked block and with
// a heap the consistency walker accepts. The run without a failure must leak nothing either. Three
// allocations fail otherwise, as the system says they do: those start-up makes before any frame
// exists end with its fatal texts ("Couldn't allocate program pointer.", "Couldn't allocate
// stack."), the text-measure built-in's copy ends the process with "Server failed to allocate
// request ..." and exit code 255, the string for the text of an error being raised (the original
// kept its texts in the image) leaves the error raised without its text, and a larger room than an
// append needs is done without (the run-time says so: noteAllocationFailureAbsorbed).
//
// A program that ends at once through built-in 356 (exit code 44) leaves by design without the
// run-time's exit path, and so without a report: its case is skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "program_cases.h"

namespace fs = std::filesystem;

namespace {

using namespace korvel::test;

constexpr uint64_t kSampleRuns = 6;

// How much of the sweep to run: 0 none, else the number of failures to try between the first and
// the last (all of them when full).
enum class SweepKind { none, sample, full };

SweepKind sweepKind() {
  const char* kind = std::getenv("KORVEL_OOM_SWEEP");
  if (!kind) return SweepKind::none;
  if (std::string(kind) == "full") return SweepKind::full;
  return std::string(kind) == "sample" ? SweepKind::sample : SweepKind::none;
}

// The allocations to fail: 1..count, or the first, the last and evenly spaced ones between.
std::vector<uint64_t> failuresToTry(uint64_t count, SweepKind kind) {
  std::vector<uint64_t> ks;
  if (kind == SweepKind::full || count <= kSampleRuns + 2) {
    for (uint64_t k = 1; k <= count; k++) ks.push_back(k);
    return ks;
  }
  ks.push_back(1);
  for (uint64_t i = 1; i <= kSampleRuns; i++) ks.push_back(1 + i * (count - 1) / (kSampleRuns + 1));
  ks.push_back(count);
  return ks;
}

std::map<std::string, uint64_t> readReport(const fs::path& file) {
  std::map<std::string, uint64_t> report;
  for (const std::string& line : readLines(file)) {
    std::istringstream in(line);
    std::string name;
    uint64_t value = 0;
    if (in >> name >> value) report[name] = value;
  }
  return report;
}

bool startsWith(const std::string& text, const std::string& start) { return text.compare(0, start.size(), start) == 0; }

// What one run with allocation k failing (0: none) did, checked: its description for messages,
// with what it wrote on standard error and in its report.
struct SweepRun {
  std::string what;
  std::map<std::string, uint64_t> report;
  std::vector<std::string> stderrLines;

  bool endedWithAllocationText() const {
    for (const std::string& line : stderrLines) {
      for (const char* text : {"Couldn't allocate program pointer.", "Couldn't allocate stack.",
                               "Server failed to allocate request for "}) {
        if (startsWith(line, text)) return true;
      }
    }
    return false;
  }
};

// Runs the bound program in a directory of its own with allocation k failing and checks
// everything but the raise, which depends on whether the failure was reached.
SweepRun runWithFailure(const std::string& name, const Expectations& e, const fs::path& program, uint64_t k) {
  SweepRun run{name + ", allocation " + std::to_string(k) + " failing", {}, {}};
  if (k == 0) run.what = name + ", no allocation failing";
  TempDir dir;
  fs::create_hard_link(program, dir.path() / "program");
  SerialTerminals lines;
  const fs::path report = dir.path() / "allocation-report";
  // A program that fails early may leave a partner it started waiting for it for ever.
  std::optional<ChildResult> ran = runProgramCase(
      e, dir.path(), (dir.path() / "program").string(), lines,
      {{"KORVEL_TEST_ALLOCATION_REPORT", report.string()}, {"KORVEL_TEST_FAIL_ALLOCATION", std::to_string(k)}}, true);
  if (!ran) return run;
  run.stderrLines = readLines(dir.path() / "run.stderr");
  run.report = readReport(report);
  std::string seen = "\nstandard error:";
  for (const std::string& line : run.stderrLines) seen += "\n  " + line;
  seen += "\nreport:";
  for (const std::string& line : readLines(report)) seen += "\n  " + line;
  EXPECT_FALSE(ran->timedOut) << run.what << ": no end within 20 seconds" << seen;
  EXPECT_FALSE(ran->signaled) << run.what << ": ended by signal " << ran->status - 128 << seen;
  for (const std::string& line : run.stderrLines) {
    EXPECT_TRUE(line.find("Sanitizer") == std::string::npos && line.find("runtime error:") == std::string::npos)
        << run.what << ": a sanitizer report" << seen;
  }
  EXPECT_EQ(run.report.count("allocations"), 1u) << run.what << ": no report" << seen;
  EXPECT_EQ(run.report["consistent"], 1u) << run.what << ": the heap walker found the heap corrupt" << seen;
  EXPECT_EQ(run.report["unreachable"], 0u) << run.what << ": blocks leaked" << seen;
  run.what += seen;
  return run;
}

// The sweep of one program test; the number of runs it made.
size_t sweepProgram(const fs::path& source, SweepKind kind) {
  const std::string name = source.filename().string();
  Expectations e = readExpectations(source);
  if (!e.asmErrors.empty()) return 0;  // a source that does not assemble
  if (e.exit == 44) return 0;          // a program that ends at once (above)
  TempDir built;
  std::string failure;
  if (!assembleAndBind(source, built.path(), failure)) {
    ADD_FAILURE() << name << ": " << failure;
    return 0;
  }
  const fs::path program = built.path() / "program";
  SweepRun base = runWithFailure(name, e, program, 0);
  const uint64_t count = base.report["allocations"];
  if (count == 0) {
    ADD_FAILURE() << base.what << "\nthe run without a failure made no allocation";
    return 1;
  }
  const std::vector<uint64_t> ks = failuresToTry(count, kind);
  for (uint64_t k : ks) {
    SweepRun run = runWithFailure(name, e, program, k);
    // A program that depends on its surroundings (the clock, a partner) may allocate less this
    // time; a failure it never reached has nothing to show.
    if (run.report["failed"] != 1) continue;
    EXPECT_TRUE(run.report["raised5000"] >= 1 || run.report["textsdropped"] >= 1 || run.report["absorbed"] >= 1 ||
                run.endedWithAllocationText())
        << "the failure did not reach the program as error 5000: " << run.what;
  }
  return 1 + ks.size();
}

// One case for the whole sweep, which runs the programs side by side, so that the default suite
// lists one skipped case, not one per program.
TEST(AllocationSweep, EveryFailureIsOutOfMemoryWithoutCrashLeakOrCorruption) {
  const SweepKind kind = sweepKind();
  if (kind == SweepKind::none) GTEST_SKIP() << "KORVEL_OOM_SWEEP is not set (sample or full)";
  ASSERT_FALSE(buildDir().empty()) << "KORVEL_BUILD_DIR is not set";
  const std::vector<fs::path> sources = programFiles();
  std::atomic<size_t> next{0};
  std::atomic<size_t> runs{0};
  std::vector<std::thread> workers;
  const unsigned parallel = std::clamp(std::thread::hardware_concurrency() / 2, 1u, 8u);
  for (unsigned w = 0; w < parallel; w++) {
    workers.emplace_back([&] {
      for (size_t i; (i = next++) < sources.size();) runs += sweepProgram(sources[i], kind);
    });
  }
  for (std::thread& worker : workers) worker.join();
  std::printf("the sweep ran %zu programs %zu times\n", sources.size(), runs.load());
}

}  // namespace

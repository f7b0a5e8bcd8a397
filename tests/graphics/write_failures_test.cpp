// Every way the run-time writes a file for a program, against the ways a disk refuses: a device
// that is always full, a disk with room for only part of the file (the seam), and a close that
// reports late what could not be stored (the seam, as a network file system does). Each path must
// tell its caller what failed: the built-ins turn that into the program's error, 9006 "Disk full."
// for a full disk and 9002 "Trouble using disk or printer." for the rest.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "builtins/files_ops.h"
#include "builtins/files_registry.h"
#include "builtins/files_status.h"
#include "builtins/scratch_dir.h"
#include "graphics/image_files.h"
#include "graphics/postscript.h"
#include "image_fixtures.h"
#include "platform/debug_log.h"
#include "platform/file_output.h"
#include "support/value_testing.h"
#include "toolkit/surface.h"
#include "toolkit/surface_png.h"

namespace korvel {
namespace {

using testing::MadeCurrent;
using testing::makeRecord;
using testing::raisedBy;
using testing::ScratchDir;

struct Fault {
  const char* name;
  bool fullDevice;  // the file is /dev/full
  DiskFaultsForTests seam;
  int error;  // what the writer must report
};

const Fault kFaults[] = {
    {"a device that is always full", true, {}, ENOSPC},
    {"a disk with room for 10 bytes", false, {10, 0}, ENOSPC},
    {"a close that fails late", false, {-1, EIO}, EIO},
};

// The seam is on only while the write under test runs.
class SeamSet {
 public:
  explicit SeamSet(const DiskFaultsForTests& faults) { setDiskFaultsForTests(faults); }
  ~SeamSet() { setDiskFaultsForTests({}); }
  SeamSet(const SeamSet&) = delete;
  SeamSet& operator=(const SeamSet&) = delete;
};

// A write path: writes to `path` and gives the program's error number for what it reported (0
// when it reported nothing).
struct WritePath {
  const char* name;
  std::function<ErrorCode(const std::string& path, const Fault& fault)> run;
  bool closes;  // a close of its own follows its writes
};

ErrorCode asProgramError(int error) { return error == 0 ? 0 : fileErrorFromErrno(error); }

const std::string kJournalLine = "0 0 moveto 100 100 lineto stroke";

ErrorCode journalWrite(const std::string& path, const Fault& fault) {
  if (!openPostScriptJournal(path)) return -1;
  const SeamSet seam(fault.seam);
  const JournalOutcome line = writePostScriptLine(kJournalLine);
  const JournalOutcome closed = closePostScriptJournal();
  return asProgramError(line.error != 0 ? line.error : closed.error);
}

ErrorCode imageWrite(const char* format, const std::string& path, const Fault& fault) {
  const testing::Bytes record = makeRecord(8, 24, {}, std::vector<testing::Bytes>(8, testing::Bytes(24, 0x5A)));
  const SeamSet seam(fault.seam);
  return raisedBy([&] { writeImage(format, record, path); });
}

ErrorCode snapshotWrite(const std::string& path, const Fault& fault) {
  const Surface surface(8, 8);
  const SeamSet seam(fault.seam);
  return asProgramError(writeSurfacePng(surface, path));
}

// The low-level built-ins return a status instead of raising; their close reports nothing.
ErrorCode lowLevelWrite(const std::string& path, const Fault& fault) {
  const OpenResult opened = openProgramFile(0, path, 0, 0);
  if (opened.status != file_status::kSuccess) return -1;
  const std::string data(100, 'x');
  FileStatus status;
  {
    const SeamSet seam(fault.seam);
    status = writeProgramFile(opened.handle, 0, reinterpret_cast<const uint8_t*>(data.data()), 100);
  }
  closeProgramFile(opened.handle);
  return status == file_status::kSuccess ? 0 : kFileErrorBase + status;
}

const WritePath kPaths[] = {
    {"PostScript journal", journalWrite, true},
    {"BMP image file", [](const std::string& p, const Fault& f) { return imageWrite("MS BMP", p, f); }, true},
    {"PNG image file", [](const std::string& p, const Fault& f) { return imageWrite("PNG", p, f); }, true},
    {"window snapshot", snapshotWrite, true},
    {"low-level file write", lowLevelWrite, false},
};

TEST(WriteFailures, EveryPathReportsWhatTheDiskRefused) {
  for (const WritePath& path : kPaths) {
    for (const Fault& fault : kFaults) {
      if (!path.closes && fault.seam.closeError != 0) continue;
      ScratchDir dir;
      const std::string file = fault.fullDevice ? "/dev/full" : dir / "out";
      EXPECT_EQ(path.run(file, fault), fileErrorFromErrno(fault.error)) << path.name << " on " << fault.name;
    }
    // And without a fault, nothing is reported.
    ScratchDir dir;
    EXPECT_EQ(path.run(dir / "out", Fault{"no fault", false, {}, 0}), 0) << path.name;
  }
}

// The part that fit is on the disk: a write cut short is reported, not dropped.
TEST(WriteFailures, WhatFitBeforeTheDiskFilledIsKept) {
  ScratchDir dir;
  EXPECT_EQ(journalWrite(dir / "out.ps", kFaults[1]), 9006);
  EXPECT_EQ(dir.read("out.ps"), kJournalLine.substr(0, 10));
}

// A journal whose line could not be written stays open: the program was told and may go on.
TEST(WriteFailures, AJournalLineThatDidNotFitLeavesTheJournalOpen) {
  ScratchDir dir;
  ASSERT_TRUE(openPostScriptJournal(dir / "out.ps"));
  {
    const SeamSet seam({0, 0});
    EXPECT_EQ(writePostScriptLine("lost").error, ENOSPC);
  }
  EXPECT_TRUE(postScriptJournalling());
  EXPECT_EQ(writePostScriptLine("kept").error, 0);
  EXPECT_EQ(closePostScriptJournal().error, 0);
  EXPECT_EQ(dir.read("out.ps").substr(0, 5), "kept\n");
}

// A real full disk, where the test may mount one: a tmpfs of 64 KiB in a mount namespace of a
// child's own, so that nothing outside the child sees it. Unprivileged runs skip it (the seam
// above stands in for it). The child writes what went wrong to a pipe.
class SmallTmpfs {
 public:
  // Runs `checks` in a child with a tmpfs of `bytes` at `dir`; empty when every check held, else
  // what failed; nullopt when no tmpfs could be mounted.
  static std::optional<std::string> run(const std::string& dir, size_t bytes,
                                        const std::function<std::string()>& checks) {
    int fds[2];
    if (pipe(fds) != 0) return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
      close(fds[0]);
      const std::string options = "size=" + std::to_string(bytes);
      if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
          mount("tmpfs", dir.c_str(), "tmpfs", 0, options.c_str()) != 0) {
        _exit(kCannotMount);
      }
      const std::string failures = checks();
      if (!failures.empty() && write(fds[1], failures.data(), failures.size()) < 0) _exit(1);
      _exit(0);
    }
    close(fds[1]);
    std::string told;
    char buffer[512];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) told.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == kCannotMount) return std::nullopt;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return told + " (the child did not end normally)";
    return told;
  }

 private:
  static constexpr int kCannotMount = 77;
};

TEST(WriteFailures, OnAFullTmpfsEveryPathReportsTheFullDisk) {
  ScratchDir dir;
  const std::optional<std::string> failures = SmallTmpfs::run(dir.path(), 64 * 1024, [&] {
    std::string told;
    // Fills all but 4 bytes of the last page, then asks for 10 more: the disk takes 4.
    const std::string filler(64 * 1024 - 4, 'f');
    const OpenResult fill = openProgramFile(0, dir / "filler", 0, 0);
    const auto* bytes = reinterpret_cast<const uint8_t*>(filler.data());
    if (writeProgramFile(fill.handle, 0, bytes, static_cast<uint32_t>(filler.size())) != file_status::kSuccess) {
      told += "the filler did not fit; ";
    }
    if (writeProgramFile(fill.handle, static_cast<int32_t>(filler.size()), bytes, 10) != file_status::kDiskFull) {
      told += "10 bytes on a disk with room for 4 did not give status 6; ";
    }
    closeProgramFile(fill.handle);
    if (dir.read("filler").size() != filler.size() + 4) told += "the 4 bytes that fitted are not in the file; ";
    for (const WritePath& path : kPaths) {
      const ErrorCode error = path.run(dir / "out", Fault{"a full tmpfs", false, {}, ENOSPC});
      if (error != 9006) told += std::string(path.name) + " gave " + std::to_string(error) + "; ";
    }
    return told;
  });
  if (!failures) GTEST_SKIP() << "no tmpfs can be mounted here (it needs CAP_SYS_ADMIN)";
  EXPECT_EQ(*failures, "");
}

// The debug log raises nothing in the program; the developer who asked for it is told once.
TEST(WriteFailures, TheDebugLogSaysOnceThatItsLinesAreLost) {
  for (const Fault& fault : kFaults) {
    ScratchDir dir;
    if (fault.fullDevice) {
      ASSERT_EQ(symlink("/dev/full", (dir / "debug").c_str()), 0);
    } else {
      dir.write("debug", "");
    }
    const MadeCurrent current(dir.path());
    debugLogInit();
    ::testing::internal::CaptureStderr();
    {
      const SeamSet seam(fault.seam);
      DebugLog("first %d", 1);
      DebugLog("second %d", 2);
    }
    const std::string told = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(told, "debug log " + (dir / "debug") + ": " + std::strerror(fault.error) + "; its lines are lost\n")
        << fault.name;
  }
  // A log that can be written tells nothing.
  ScratchDir dir;
  dir.write("debug", "old");
  const MadeCurrent current(dir.path());
  debugLogInit();
  ::testing::internal::CaptureStderr();
  DebugLog("line");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(dir.read("debug"), "line\n");
  unlink("debug");
  debugLogInit();
}

}  // namespace
}  // namespace korvel

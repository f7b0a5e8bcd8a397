#include "builtins/files_lock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "builtins/files_ops.h"
#include "builtins/files_registry.h"
#include "builtins/scratch_dir.h"

namespace korvel {
namespace {

using testing::ScratchDir;
namespace fs = file_status;

// Opens the file in another process, tries to lock the range there and reports the status.
FileStatus lockInOtherProcess(const std::string& path, uint32_t offset, uint32_t length, int32_t access = 0) {
  int fds[2];
  if (pipe(fds) != 0) return 12345;
  pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    OpenResult r = openProgramFile(0, path, access, 2);
    FileStatus status = r.status == fs::kSuccess ? lockFileRange(r.handle, offset, length, false) : 10000 + r.status;
    ssize_t ignored = write(fds[1], &status, sizeof status);
    (void)ignored;
    _exit(0);
  }
  close(fds[1]);
  FileStatus status = 12346;
  if (read(fds[0], &status, sizeof status) != sizeof status) status = 12347;
  close(fds[0]);
  waitpid(child, nullptr, 0);
  return status;
}

class FileLocks : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.write("shared.dat", std::string(100, 'x'));
    handle = openProgramFile(0, path(), 0, 2).handle;
    ASSERT_GE(handle, 0);
  }
  void TearDown() override { closeProgramFile(handle); }
  std::string path() const { return dir / "shared.dat"; }

  ScratchDir dir;
  int32_t handle = -1;
};

TEST_F(FileLocks, AnotherProcessIsRefusedAtOnceUntilTheRangeIsUnlocked) {
  ASSERT_EQ(lockFileRange(handle, 10, 20, false), fs::kSuccess);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(lockInOtherProcess(path(), 25, 10), fs::kRangeLocked);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_EQ(lockInOtherProcess(path(), 0, 11), fs::kRangeLocked);
  EXPECT_EQ(lockInOtherProcess(path(), 0, 10), fs::kSuccess);          // ends where the range starts
  EXPECT_EQ(lockInOtherProcess(path(), 30, 70), fs::kSuccess);         // starts where it ends
  EXPECT_EQ(lockInOtherProcess(path(), 25, 10, 1), fs::kRangeLocked);  // a reader too

  EXPECT_EQ(lockFileRange(handle, 10, 20, true), fs::kSuccess);
  EXPECT_EQ(lockInOtherProcess(path(), 25, 10), fs::kSuccess);
}

TEST_F(FileLocks, ClosingTheHandleReleasesItsLocks) {
  ASSERT_EQ(lockFileRange(handle, 0, 50, false), fs::kSuccess);
  closeProgramFile(handle);
  EXPECT_EQ(lockInOtherProcess(path(), 0, 50), fs::kSuccess);
  EXPECT_EQ(lockFileRange(handle, 0, 50, false), fs::kNoSuchFile);
  // The handle is closed already, and -1 keeps TearDown from passing on a number that may have
  // been given out again.
  handle = -1;
}

// Classic fcntl record locks belong to the process and do not conflict inside it, so these results
// need locks that belong to the open file.
TEST_F(FileLocks, TwoHandlesOfOneProcessConflict) {
  int32_t second = openProgramFile(0, path(), 0, 2).handle;
  ASSERT_GE(second, 0);
  ASSERT_EQ(lockFileRange(handle, 0, 10, false), fs::kSuccess);
  EXPECT_EQ(lockFileRange(second, 5, 10, false), fs::kRangeLocked);
  EXPECT_EQ(lockFileRange(second, 10, 10, false), fs::kSuccess);
  closeProgramFile(second);
}

TEST_F(FileLocks, UnlockNeedsTheRangeThatWasLocked) {
  ASSERT_EQ(lockFileRange(handle, 10, 20, false), fs::kSuccess);
  EXPECT_EQ(lockFileRange(handle, 50, 5, true), fs::kCannotUnlock);
  // Bytes 10 to 19 are only part of the locked range, and a partial unlock is refused without
  // splitting the lock.
  EXPECT_EQ(lockFileRange(handle, 10, 10, true), fs::kCannotUnlock);
  EXPECT_EQ(lockFileRange(handle, 10, 20, true), fs::kSuccess);
  EXPECT_EQ(lockFileRange(handle, 10, 20, true), fs::kCannotUnlock);
}

TEST_F(FileLocks, OverlappingLocksOfOneHandleAreRefused) {
  ASSERT_EQ(lockFileRange(handle, 10, 20, false), fs::kSuccess);
  // Bytes 29 to 33 overlap the first range in its last byte, while a range from 30 merely touches
  // it.
  EXPECT_EQ(lockFileRange(handle, 29, 5, false), fs::kRangeLocked);
  EXPECT_EQ(lockFileRange(handle, 30, 5, false), fs::kSuccess);
  // Had the two merged, this unlock would free the second range too.
  EXPECT_EQ(lockFileRange(handle, 10, 20, true), fs::kSuccess);
  EXPECT_EQ(lockInOtherProcess(path(), 30, 1), fs::kRangeLocked);
}

TEST_F(FileLocks, RangesBeyondTheEndAndHighOffsets) {
  // The range ends at 0xFFFFFF00 + 0x100 = 0x100000000, which is 0 in 32 bits, so the end has to
  // be computed in a wider type.
  EXPECT_EQ(lockFileRange(handle, 0xFFFFFF00u, 0x100, false), fs::kSuccess);
  EXPECT_EQ(lockInOtherProcess(path(), 0xFFFFFFF0u, 4), fs::kRangeLocked);
  EXPECT_EQ(lockFileRange(handle, 0xFFFFFF00u, 0x100, true), fs::kSuccess);
  // Zero bytes lock nothing (to the kernel a zero length would mean "to the end and beyond").
  EXPECT_EQ(lockFileRange(handle, 0, 0, false), fs::kSuccess);
  EXPECT_EQ(lockInOtherProcess(path(), 0, 100), fs::kSuccess);
  EXPECT_EQ(lockFileRange(handle, 0, 0, true), fs::kSuccess);
}

TEST_F(FileLocks, AReadOnlyHandleLocksAgainstWriters) {
  int32_t reader = openProgramFile(0, path(), 1, 2).handle;
  ASSERT_GE(reader, 0);
  // An exclusive fcntl lock wants a descriptor open for writing, yet locking through a read-only
  // handle has to succeed and keep a writer out.
  EXPECT_EQ(lockFileRange(reader, 0, 10, false), fs::kSuccess);
  EXPECT_EQ(lockInOtherProcess(path(), 5, 1), fs::kRangeLocked);
  closeProgramFile(reader);
}

TEST(FileLocksHandle, ANameOfNoOpenFileGivesStatus3) {
  // Descriptors 0 and 2 are normally open in a test process, so being open on the host is not
  // enough to count as a handle.
  for (int32_t h : {-1, 0, 2, 4000}) {
    EXPECT_EQ(lockFileRange(h, 0, 1, false), fs::kNoSuchFile) << h;
    EXPECT_EQ(lockFileRange(h, 0, 1, true), fs::kNoSuchFile) << h;
  }
}

}  // namespace
}  // namespace korvel

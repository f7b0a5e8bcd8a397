#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <iterator>
#include <string>

#include "builtins/files_lock.h"
#include "builtins/files_ops.h"
#include "builtins/files_registry.h"
#include "builtins/files_status.h"
#include "builtins/scratch_dir.h"
#include "platform/file_output.h"
#include "platform/process_exit.h"
#include "platform/pseudo_terminal.h"

namespace korvel {
namespace {

using testing::ScratchDir;
namespace fs = file_status;

TEST(FileStatusFromErrno, MapsEachErrorGroup) {
  struct Case {
    int error;
    FileStatus status;
  } cases[] = {
      {EPERM, 1},   {EACCES, 1}, {EISDIR, 1}, {EROFS, 1},  {ENOENT, 3}, {ENODEV, 3},
      {ENOTDIR, 3}, {EEXIST, 4}, {ENOSPC, 6}, {EIO, 2},    {EBADF, 2},  {ENAMETOOLONG, 2},
      {EINVAL, 2},  {EMFILE, 2}, {EFBIG, 2},  {EDQUOT, 6},  // a quota used up is a full disk to the program
  };
  for (const Case& c : cases) EXPECT_EQ(fileStatusFromErrno(c.error), c.status) << c.error;
}

TEST(PreparedFileName, CutsAtZeroByteAndBuffer) {
  // The length 7 is given because the string_view would otherwise stop at the zero byte and the
  // cut would not be tested.
  EXPECT_EQ(preparedFileName(std::string_view("abc\0def", 7), 200), "abc");
  std::string longName(300, 'x');
  // A buffer of 200 holds 199 characters and the closing zero, which is why a buffer of 1 leaves
  // an empty name.
  EXPECT_EQ(preparedFileName(longName, 200), std::string(199, 'x'));
  EXPECT_EQ(preparedFileName(longName, 1), "");
}

TEST(PreparedFileName, KeepsTheNameForTheOperationsToTranslate) {
  EXPECT_EQ(preparedFileName("sub\\DATA.TXT", 200), "sub\\DATA.TXT");
}

// Opens through the built-ins' operation and closes the handle when the test is done.
class ProgramFile {
 public:
  ProgramFile(const std::string& name, int32_t access, int32_t create)
      : result_(openProgramFile(0, name, access, create)) {}
  ~ProgramFile() { closeProgramFile(result_.handle); }
  const OpenResult& result() const { return result_; }
  int32_t handle() const { return result_.handle; }

 private:
  OpenResult result_;
};

TEST(OpenProgramFile, StatusesOfEachCreateMode) {
  ScratchDir dir;
  dir.write("old.dat", "12345");
  dir.makeDir("folder");
  struct Case {
    int32_t kind;
    const char* name;
    int32_t access;
    int32_t create;
    int32_t size;
    bool opened;
    FileStatus status;
  } cases[] = {
      {1, "old.dat", 0, 0, 0, false, fs::kKindRefused},   {0, "missing", 0, 2, 0, false, fs::kNoSuchFile},
      {0, "old.dat", 0, 1, 0, false, fs::kAlreadyExists}, {0, "old.dat", 0, 2, 5, true, fs::kSuccess},
      {0, "old.dat", 1, 0, 5, true, fs::kSuccess},        {0, "old.dat", -1, 0, 5, true, fs::kSuccess},
      {0, "new0", 0, 0, 0, true, fs::kSuccess},           {0, "new1", 0, 1, 0, true, fs::kSuccess},
      {0, "old.dat", 0, 3, 0, false, fs::kOtherFailure},  {0, "folder", 0, 2, 0, false, fs::kAccessRefused},
      {0, "nodir/file", 0, 0, 0, false, fs::kNoSuchFile}, {0, "old.dat/file", 0, 0, 0, false, fs::kNoSuchFile},
  };
  for (const Case& c : cases) {
    OpenResult r = openProgramFile(c.kind, dir / c.name, c.access, c.create);
    EXPECT_EQ(r.status, c.status) << c.name << " create " << c.create;
    EXPECT_EQ(r.size, c.size) << c.name;
    EXPECT_EQ(r.handle >= 0, c.opened) << c.name;
    if (c.opened) {
      EXPECT_TRUE(isProgramFile(r.handle));
      EXPECT_EQ(lseek(r.handle, 0, SEEK_CUR), 0);
      EXPECT_NE(fcntl(r.handle, F_GETFD) & FD_CLOEXEC, 0);
    } else {
      EXPECT_EQ(r.handle, -1);
    }
    closeProgramFile(r.handle);
  }
  EXPECT_TRUE(dir.exists("new0"));
  EXPECT_FALSE(dir.exists("missing"));
}

TEST(OpenProgramFile, StarAtTheEndAsksForExecutePermission) {
  ScratchDir dir;
  // The umask belongs to the whole process, so it is fixed for the two creations and put back
  // directly after. With 022, a request for 0666 gives 0644 and one for 0777 gives 0755.
  mode_t old = umask(022);
  ProgramFile plain(dir / "plain", 0, 1);
  ProgramFile star(dir / "tool*", 0, 1);
  umask(old);
  struct stat st;
  ASSERT_EQ(stat((dir / "plain").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  // The star is not stripped: it stays part of the name on disk.
  ASSERT_EQ(stat((dir / "tool*").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);
}

TEST(OpenProgramFile, NamesTakeBackslashesAndAnyCase) {
  ScratchDir dir;
  dir.makeDir("Sub");
  dir.write("Sub/Data.txt", "abc");
  ProgramFile existing(dir.path() + "\\SUB\\data.TXT", 1, 2);
  EXPECT_EQ(existing.result().status, fs::kSuccess);
  EXPECT_EQ(existing.result().size, 3);
  ProgramFile created(dir.path() + "\\sub\\new.txt", 0, 1);
  EXPECT_EQ(created.result().status, fs::kSuccess);
  EXPECT_TRUE(dir.exists("Sub/new.txt"));
  EXPECT_EQ(renameProgramFile(dir.path() + "\\sub\\new.txt", dir.path() + "/SUB\\renamed.txt"), fs::kSuccess);
  EXPECT_TRUE(dir.exists("Sub/renamed.txt"));
  EXPECT_EQ(deleteProgramFile(dir.path() + "\\Sub\\RENAMED.TXT"), fs::kSuccess);
  EXPECT_FALSE(dir.exists("Sub/renamed.txt"));
  EXPECT_EQ(openProgramFile(0, "Q:\\x.txt", 0, 0).status, fs::kNoSuchFile) << "a drive without a directory";
  EXPECT_EQ(openProgramFile(0, "sub\\a:b", 0, 0).status, fs::kNoSuchFile) << "a colon past the drive";
  EXPECT_EQ(openProgramFile(0, "", 0, 0).status, fs::kNoSuchFile);
}

// The null device takes every write, reads as empty and leaves no file; it is no file to delete
// or rename onto.
TEST(DeviceFiles, NulTakesEverythingAndLeavesNoFile) {
  ScratchDir dir;
  testing::MadeCurrent current(dir.path());
  dir.write("keep", "k");
  for (const char* name : {"NUL", "nul.txt", "sub\\Nul"}) {
    ProgramFile nul(name, 0, 1);
    ASSERT_EQ(nul.result().status, fs::kSuccess) << name;
    EXPECT_EQ(nul.result().size, 0);
    EXPECT_EQ(writeProgramFile(nul.handle(), 0, reinterpret_cast<const uint8_t*>("data"), 4), fs::kSuccess);
    uint8_t buffer[4];
    EXPECT_EQ(readProgramFile(nul.handle(), 0, buffer, 4).count, 0);
  }
  EXPECT_EQ(deleteProgramFile("NUL"), fs::kAccessRefused);
  EXPECT_EQ(renameProgramFile("keep", "nul.dat"), fs::kAccessRefused);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);
}

// Replaces a standard descriptor with one end of a pipe for as long as it lives.
class StandardStream {
 public:
  explicit StandardStream(int standard) : standard_(standard), saved_(dup(standard)) {
    if (pipe(ends_) != 0) ends_[0] = ends_[1] = -1;
    dup2(standard == STDIN_FILENO ? ends_[0] : ends_[1], standard);
  }
  ~StandardStream() {
    dup2(saved_, standard_);
    close(saved_);
    for (int end : ends_) close(end);
  }
  StandardStream(const StandardStream&) = delete;
  StandardStream& operator=(const StandardStream&) = delete;
  int readEnd() const { return ends_[0]; }
  int writeEnd() const { return ends_[1]; }

 private:
  int standard_;
  int saved_;
  int ends_[2];
};

// The terminal: written to standard output, read from standard input, the offsets meaning nothing.
TEST(DeviceFiles, ConWritesStandardOutputAndReadsStandardInput) {
  StandardStream out(STDOUT_FILENO);
  StandardStream in(STDIN_FILENO);
  ProgramFile con("CON", 0, 0);
  ProgramFile input("con.txt", 1, 2);
  ASSERT_EQ(con.result().status, fs::kSuccess);
  ASSERT_EQ(input.result().status, fs::kSuccess);
  EXPECT_EQ(writeProgramFile(con.handle(), 100, reinterpret_cast<const uint8_t*>("shown"), 5), fs::kSuccess);
  char shown[8] = {};
  EXPECT_EQ(read(out.readEnd(), shown, sizeof shown), 5);
  EXPECT_STREQ(shown, "shown");
  ASSERT_EQ(write(in.writeEnd(), "typed", 5), 5);
  uint8_t typed[8] = {};
  ReadResult r = readProgramFile(con.handle(), 50, typed, 3);
  EXPECT_EQ(r.count, 3);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(typed), 3), "typ");
  r = readProgramFile(input.handle(), 0, typed, 8);
  EXPECT_EQ(r.count, 2);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(typed), 2), "ed");
}

// A serial port as a file is its line, raw: bytes go out as written and what has arrived is read
// at once.
TEST(DeviceFiles, ComPortsAreTheirSerialLines) {
  korvel::testing::PseudoTerminal line;
  ASSERT_TRUE(line.ok());
  korvel::testing::EnvironmentSetting com3("KORVEL_COM3", line.deviceName());
  ProgramFile port("com3:", 0, 0);
  ASSERT_EQ(port.result().status, fs::kSuccess);
  EXPECT_EQ(writeProgramFile(port.handle(), 7, reinterpret_cast<const uint8_t*>("AT\n"), 3), fs::kSuccess);
  EXPECT_EQ(line.received(3), "AT\n") << "no newline translation";
  uint8_t buffer[8];
  EXPECT_EQ(readProgramFile(port.handle(), 0, buffer, 8).count, 0) << "nothing has arrived: no wait";
  ASSERT_TRUE(line.send("OK\r\n"));
  ReadResult r = readProgramFile(port.handle(), 0, buffer, 8);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), static_cast<size_t>(r.count)), "OK\r\n");
  korvel::testing::EnvironmentSetting aux("KORVEL_COM1", line.deviceName());
  EXPECT_EQ(openProgramFile(0, "AUX", 0, 0).status, fs::kAccessRefused) << "the line is taken";
  korvel::testing::EnvironmentSetting missing("KORVEL_COM4", "/nonexistent/tty");
  EXPECT_EQ(openProgramFile(0, "COM4", 0, 0).status, fs::kNoSuchFile);
  EXPECT_EQ(openProgramFile(0, "COM9", 0, 0).status, fs::kNoSuchFile);
}

TEST(ProgramFileIo, WritesAndReadsAtAbsoluteOffsets) {
  ScratchDir dir;
  ProgramFile f(dir / "io.dat", 0, 0);
  const uint8_t data[] = "0123456789";
  // Writing at offset 4 of an empty file leaves bytes 0 to 3 as zeros. The next write fills two of
  // them, so two zeros remain in the expected text.
  EXPECT_EQ(writeProgramFile(f.handle(), 4, data, 10), fs::kSuccess);
  EXPECT_EQ(writeProgramFile(f.handle(), 0, data, 2), fs::kSuccess);
  // The literal is split because a digit directly after \0 would be read as part of the octal
  // escape. The length 14 keeps the zero bytes in the string.
  std::string expected(
      "01\0\0"
      "0123456789",
      14);
  EXPECT_EQ(dir.read("io.dat"), expected);

  uint8_t buffer[6] = {'a', 'b', 'c', 'd', 'e', 'f'};
  // The file has 14 bytes, so a read at 11 finds only the three bytes 11 to 13, and a short read
  // still counts as success.
  ReadResult r = readProgramFile(f.handle(), 11, buffer, 6);
  EXPECT_EQ(r.count, 3);
  EXPECT_EQ(r.status, fs::kSuccess);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 6), "789def");  // the rest keeps its bytes
  r = readProgramFile(f.handle(), 100, buffer, 6);
  EXPECT_EQ(r.count, 0);
  EXPECT_EQ(r.status, fs::kSuccess);
}

TEST(ProgramFileIo, FailuresGiveStatuses) {
  ScratchDir dir;
  dir.write("ro.dat", "abc");
  ProgramFile readOnly(dir / "ro.dat", 1, 2);
  const uint8_t data[] = "xy";
  uint8_t buffer[2];
  // Writing through a read-only handle gives the general failure, not refused access, and the file
  // keeps its bytes.
  EXPECT_EQ(writeProgramFile(readOnly.handle(), 0, data, 2), fs::kOtherFailure);
  EXPECT_EQ(dir.read("ro.dat"), "abc");
  EXPECT_EQ(readProgramFile(readOnly.handle(), -1, buffer, 2).status, fs::kOtherFailure);
  EXPECT_EQ(writeProgramFile(readOnly.handle(), -1, data, 2), fs::kOtherFailure);
  EXPECT_EQ(setProgramFileMode(readOnly.handle(), 0x8000), fs::kSuccess);
  // Descriptors that the built-ins did not open are no handles, whatever they are.
  for (int32_t handle : {-1, 0, 1, 2, 9999}) {
    // Even a write of no bytes fails here, so the handle is checked before the count can make the
    // call trivial.
    EXPECT_EQ(writeProgramFile(handle, 0, data, 0), fs::kOtherFailure) << handle;
    EXPECT_EQ(readProgramFile(handle, 0, buffer, 2).status, fs::kOtherFailure) << handle;
    EXPECT_EQ(setProgramFileMode(handle, 0), fs::kOtherFailure) << handle;
  }
  // The valid handle still reads after the failures above, so they have not harmed it.
  EXPECT_EQ(readProgramFile(readOnly.handle(), 0, buffer, 2).count, 2);
}

TEST(ProgramFileIo, DiskFullGivesStatus6) {
  ScratchDir dir;
  // On Linux, writes to /dev/full fail with ENOSPC although opening it succeeds.
  ProgramFile full("/dev/full", 0, 2);
  const uint8_t data[] = "0123456789";
  ASSERT_EQ(full.result().status, fs::kSuccess);
  EXPECT_EQ(writeProgramFile(full.handle(), 0, data, 10), fs::kDiskFull);

  // A file system that takes 4 of 10 bytes: the file size limit stands in for it, in a child so
  // that the limit does not stay with the tests.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Going over the file size limit raises SIGXFSZ, which ends the process by default. When it is
    // ignored, write returns an error instead.
    signal(SIGXFSZ, SIG_IGN);
    // The first write can take 4 bytes and the remaining 6 cannot follow. EFBIG on its own maps to
    // 2, so the expected kDiskFull has to come from the incomplete write.
    rlimit limit{4, 4};
    setrlimit(RLIMIT_FSIZE, &limit);
    OpenResult r = openProgramFile(0, dir / "small", 0, 0);
    // The status travels as the exit code, which carries 8 bits and is wide enough for these small
    // numbers.
    _exit(writeProgramFile(r.handle, 0, data, 10));
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), fs::kDiskFull);
  EXPECT_EQ(dir.read("small"), "0123");
}

TEST(DeleteAndRename, Statuses) {
  ScratchDir dir;
  dir.write("a", "first");
  dir.write("b", "second");
  dir.makeDir("d");
  // The host's rename would silently replace the target, so an existing one has to be detected and
  // left as it was.
  EXPECT_EQ(renameProgramFile(dir / "a", dir / "b"), fs::kAlreadyExists);
  EXPECT_EQ(dir.read("b"), "second");
  EXPECT_EQ(renameProgramFile(dir / "missing", dir / "c"), fs::kNoSuchFile);
  EXPECT_EQ(renameProgramFile(dir / "a", dir / "c"), fs::kSuccess);
  EXPECT_EQ(dir.read("c"), "first");
  EXPECT_FALSE(dir.exists("a"));
  EXPECT_EQ(deleteProgramFile(dir / "c"), fs::kSuccess);
  EXPECT_FALSE(dir.exists("c"));
  EXPECT_EQ(deleteProgramFile(dir / "c"), fs::kNoSuchFile);
  // A directory is not deleted as a file, and the attempt counts as refused access.
  EXPECT_EQ(deleteProgramFile(dir / "d"), fs::kAccessRefused);
}

TEST(ProgramFileRegistry, ClosesOnlyItsOwnDescriptors) {
  ScratchDir dir;
  OpenResult a = openProgramFile(0, dir / "a", 0, 0);
  OpenResult b = openProgramFile(0, dir / "b", 0, 0);
  int other = open((dir / "other").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
  ASSERT_GE(other, 0);
  std::vector<int> files = programFiles();
  EXPECT_NE(std::find(files.begin(), files.end(), a.handle), files.end());
  EXPECT_NE(std::find(files.begin(), files.end(), b.handle), files.end());
  EXPECT_EQ(std::find(files.begin(), files.end(), other), files.end());

  closeProgramFile(other);
  EXPECT_NE(fcntl(other, F_GETFD), -1);
  closeAllProgramFiles();
  EXPECT_TRUE(programFiles().empty());
  EXPECT_EQ(fcntl(a.handle, F_GETFD), -1);
  EXPECT_EQ(fcntl(b.handle, F_GETFD), -1);
  EXPECT_NE(fcntl(other, F_GETFD), -1);
  close(other);
}

// The close built-in has no result: a close that fails late, as a network file system's does when
// the disk filled, is told on standard error with the file's name, and the end exits with 74.
TEST(ProgramFileRegistry, AFailedCloseIsReportedAsLostOutput) {
  EXPECT_EXIT(
      {
        ScratchDir dir;
        OpenResult f = openProgramFile(0, dir / "late", 0, 0);
        setDiskFaultsForTests({-1, EIO});
        closeProgramFile(f.handle);
        setDiskFaultsForTests({});
        exitProcess(0);
      },
      ::testing::ExitedWithCode(kLostOutputExitCode),
      "^closing /[^ ]*/late failed: Input/output error; what was written to it may be lost\n$");
}

}  // namespace
}  // namespace korvel

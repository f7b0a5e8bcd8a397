/*
 * Checks how names written by a program become host paths, device kinds or error codes, and how
 * host paths are turned back into names for the program. Most cases run a table through
 * translateName by way of the fixture's path() and error(); others call programFormOf,
 * translatePattern, searchableName or changeCurrentDirectory. All of them depend on process-wide
 * state: the KORVEL_ environment settings, the working directory and what is remembered about each
 * drive. The fixture therefore puts that state in a known condition before each test and resets
 * the drives again afterwards.
 */
#include "platform/host_paths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "builtins/scratch_dir.h"
#include "platform/serial_device.h"
#include "support/scoped_environment.h"

namespace korvel {
namespace {

using testing::MadeCurrent;
using testing::ScratchDir;

using Setting = testing::ScopedEnvironment;

// Gives an empty string when getcwd fails, so a comparison with a real directory fails instead of
// reading an unset buffer.
std::string here() {
  char buffer[4096];
  return getcwd(buffer, sizeof buffer) ? buffer : "";
}

// With case resolution off, the expected paths do not depend on which files exist in the scratch
// directory.
constexpr NameRules kAsWritten{.resolveCase = false, .devices = true};

// Every case starts in a scratch directory of its own, with no drive settings and the drives
// fresh, and leaves them as it found them.
class HostPaths : public ::testing::Test {
 protected:
  // The members are built before this body runs, so the drives are reset with the settings already
  // cleared and the scratch directory already current.
  HostPaths() : current_(dir.path()) { resetDrives(); }
  ~HostPaths() override { resetDrives(); }

  // The checks are non-fatal and the path is returned regardless, so one bad row does not stop the
  // rest of a table.
  std::string path(std::string_view name, NameRules rules = kAsWritten) {
    HostName h = translateName(name, rules);
    EXPECT_EQ(h.error, 0) << name;
    EXPECT_EQ(h.device, DeviceKind::none) << name;
    return h.path;
  }
  int error(std::string_view name, NameRules rules = kAsWritten) { return translateName(name, rules).error; }

  // Declared before current_, which needs its path; destruction runs in reverse, so the directory
  // outlives current_.
  ScratchDir dir;
  // A test that declares its own Setting for one of these variables nests inside the fixture's,
  // since a local ends before the members do.
  Setting noC{"KORVEL_DRIVE_C", std::nullopt};
  Setting noD{"KORVEL_DRIVE_D", std::nullopt};
  Setting noE{"KORVEL_DRIVE_E", std::nullopt};
  Setting noStartDrive{"KORVEL_CURRENT_DRIVE", std::nullopt};
  Setting hostForm{"KORVEL_NAMES", std::nullopt};

 private:
  MadeCurrent current_;
};

// A relative name keeps each ".." that its own components cannot cancel: in a\..\..\..\x the first
// removes a and the other two stay, giving ../../x. A rooted name drops the surplus, so
// C:\..\..\etc is /etc.
TEST_F(HostPaths, BothSeparatorsDotsAndDotDots) {
  struct Case {
    const char* written;
    const char* host;
  } cases[] = {
      {"sub\\file1.txt", "sub/file1.txt"},
      {"sub/file1.txt", "sub/file1.txt"},
      {"sub\\\\inner//x", "sub/inner/x"},  // doubled separators count as one
      {".\\x", "x"},
      {"sub\\..\\x", "x"},
      {"missing\\..\\x", "x"},  // taken lexically, as the original takes it
      {"..\\x", "../x"},
      {"a\\..\\..\\..\\x", "../../x"},
      {"sub\\", "sub/"},
      {".", "."},
      {"C:", "."},
      {"C:x.txt", "x.txt"},  // the current drive: its directory is the current one
      {"C:\\x\\y", "/x/y"},  // without a setting the current drive is the host's root
      {"c:/x", "/x"},
      {"C:\\", "/"},
      {"C:\\..\\..\\etc", "/etc"},
      {"\\x\\y", "/x/y"},
      {"/x\\y", "/x/y"},
  };
  for (const Case& c : cases) EXPECT_EQ(path(c.written), c.host) << c.written;
}

TEST_F(HostPaths, DrivesWithoutASettingNameNothing) {
  for (const char* name : {"D:\\x", "d:x", "D:", "Q:\\sub\\file.txt"}) EXPECT_EQ(error(name), ENOENT) << name;
}

TEST_F(HostPaths, DrivesMapToTheirSettingsAndDotDotStopsAtTheirRoot) {
  dir.makeDir("d");
  // The trailing slash in the setting must not show up in results: D:\DATA.TXT has a single slash
  // after d, and a bare D: has none at the end.
  Setting d("KORVEL_DRIVE_D", dir / "d/");
  struct Case {
    const char* written;
    std::string host;
  } cases[] = {
      {"D:\\DATA.TXT", dir / "d/DATA.TXT"},
      {"d:/sub\\x", dir / "d/sub/x"},
      {"D:\\..\\..\\x", dir / "d/x"},
      {"D:sub\\x", dir / "d/sub/x"},  // a drive left alone: its current directory is its root
      {"D:", dir / "d"},
      {"D:\\", dir / "d"},
  };
  for (const Case& c : cases) EXPECT_EQ(path(c.written), c.host) << c.written;
}

// The leading separator decides: a backslash starts at the current drive's root, while a forward
// slash means a host path that the setting leaves alone.
TEST_F(HostPaths, ASettingForTheCurrentDriveMovesItsRootButNotHostPaths) {
  Setting c("KORVEL_DRIVE_C", dir.path());
  EXPECT_EQ(path("C:\\x"), dir / "x");
  EXPECT_EQ(path("\\x"), dir / "x");
  EXPECT_EQ(path("/x"), "/x");
  EXPECT_EQ(path("x"), "x");
}

TEST_F(HostPaths, TheStartUpDriveCanBeChosen) {
  Setting start("KORVEL_CURRENT_DRIVE", "e");
  // The constructor reset the drives before this setting existed, so they are reset again for it
  // to take effect. E then has the host's root, and C, no longer current and without a setting,
  // names nothing.
  resetDrives();
  EXPECT_EQ(path("E:\\x"), "/x");
  EXPECT_EQ(path("e:x"), "x");
  EXPECT_EQ(error("C:\\x"), ENOENT);
}

TEST_F(HostPaths, DeviceNamesWithAnyExtensionAndDirectory) {
  struct Case {
    const char* written;
    DeviceKind device;
    int32_t unit;
  } cases[] = {
      {"NUL", DeviceKind::nullDevice, 0},
      {"nul.txt", DeviceKind::nullDevice, 0},
      {"sub\\Nul.Dat", DeviceKind::nullDevice, 0},
      {"Q:\\x\\NUL", DeviceKind::nullDevice, 0},
      {"NUL:", DeviceKind::nullDevice, 0},
      {"CON", DeviceKind::console, 0},
      {"con.log", DeviceKind::console, 0},
      {"PRN", DeviceKind::printer, 0},
      {"prn.txt", DeviceKind::printer, 0},
      {"LPT1:", DeviceKind::printer, 1},
      {"lpt3", DeviceKind::printer, 3},
      {"AUX", DeviceKind::serialPort, 1},
      {"COM1:", DeviceKind::serialPort, 1},
      {"C:\\com8.txt", DeviceKind::serialPort, 8},
      {"nul.tar.gz", DeviceKind::nullDevice, 0},
  };
  // A device is recognised by the last component alone, so Q:\x\NUL succeeds although drive Q has
  // no setting.
  for (const Case& c : cases) {
    HostName h = translateName(c.written);
    EXPECT_EQ(h.error, 0) << c.written;
    EXPECT_EQ(h.device, c.device) << c.written;
    EXPECT_EQ(h.unit, c.unit) << c.written;
    if (c.device == DeviceKind::nullDevice) EXPECT_EQ(h.path, "/dev/null");
    if (c.device == DeviceKind::serialPort) EXPECT_EQ(h.path, serialDevicePath(c.unit));
  }
  // Numbers just past the supported units, as in LPT4 after lpt3 and COM9 after com8, are errors
  // and do not fall back to plain files.
  for (const char* reserved : {"LPT4", "COM9:", "lpt9.txt"}) EXPECT_EQ(error(reserved), ENOENT) << reserved;
  // A device name followed by a separator is a directory component, hence an ordinary name.
  for (const char* plain : {"NULL", "CONSOLE", "COM10", "LPT0", "xnul", "NUL\\x", "CON\\"}) {
    EXPECT_EQ(translateName(plain, kAsWritten).device, DeviceKind::none) << plain;
  }
}

TEST_F(HostPaths, WhereOnlyAFileWillDoADeviceNameIsRefused) {
  for (const char* name : {"NUL", "prn.txt", "sub\\COM1:"}) {
    EXPECT_EQ(error(name, NameRules{.resolveCase = true, .devices = false}), EACCES) << name;
  }
}

TEST_F(HostPaths, NamesThatNameNothingHereFailAsMissingFiles) {
  // The explicit length keeps the embedded NUL; built from the literal alone, the view would end
  // after "a".
  for (std::string_view name : {std::string_view(""), std::string_view("a\0b", 3),
                                std::string_view("\\\\server\\share\\x"), std::string_view("\\/server\\x"),
                                std::string_view("sub\\a:b"), std::string_view("ab:c"), std::string_view("C:\\x:y")}) {
    EXPECT_EQ(error(name), ENOENT) << name;
  }
  EXPECT_EQ(path("/tmp/a:b"), "/tmp/a:b") << "a host path may hold what the host allows";
}

TEST_F(HostPaths, ComponentsResolveWithoutRegardToCaseWhereAsked) {
  dir.makeDir("Sub");
  dir.write("Sub/Data.txt", "d");
  const NameRules resolved{.resolveCase = true, .devices = true};
  EXPECT_EQ(path("SUB\\DATA.TXT", resolved), "Sub/Data.txt");
  // The existing directory takes its real spelling, while a last component that matches nothing
  // stays as written, so new files can be named.
  EXPECT_EQ(path("sub\\new.TXT", resolved), "Sub/new.TXT");
  EXPECT_EQ(path("SUB\\DATA.TXT"), "SUB/DATA.TXT");
  Setting d("KORVEL_DRIVE_D", dir.path());
  EXPECT_EQ(path("d:\\sub\\data.txt", resolved), dir / "Sub/Data.txt");
}

TEST_F(HostPaths, EachDriveKeepsItsCurrentDirectory) {
  dir.makeDir("d");
  dir.makeDir("d/Reports");
  Setting d("KORVEL_DRIVE_D", dir / "d");
  // Taken before any change, because it is the directory drive C must still remember after D
  // becomes current.
  const std::string start = here();
  const NameRules rules{.resolveCase = true, .devices = true};
  ASSERT_EQ(changeCurrentDirectory("D:\\reports", rules), 0);
  EXPECT_EQ(here(), dir / "d/Reports");
  EXPECT_EQ(path("C:x.txt"), start + "/x.txt") << "the drive left keeps its directory";
  EXPECT_EQ(path("\\x"), dir / "d/x") << "the root of the current drive";
  // From d/Reports one ".." reaches the drive's root and the other two are dropped, leaving ../x.
  EXPECT_EQ(path("..\\..\\..\\x"), "../x") << "no higher than the drive's root";
  ASSERT_EQ(changeCurrentDirectory("C:", rules), 0);
  EXPECT_EQ(here(), start);
  EXPECT_EQ(path("D:y"), dir / "d/Reports/y");
  EXPECT_EQ(path("\\x"), "/x");

  EXPECT_EQ(changeCurrentDirectory("Q:\\", rules), ENOENT);
  EXPECT_EQ(changeCurrentDirectory("NUL", rules), EACCES);
  EXPECT_EQ(changeCurrentDirectory("D:\\missing", rules), ENOENT);
  EXPECT_EQ(here(), start);
  EXPECT_EQ(path("x"), "x") << "a failed change leaves the drive as it was";
  EXPECT_EQ(path("D:y"), dir / "d/Reports/y");
}

TEST_F(HostPaths, NamesHandedOutKeepTheHostFormUnlessTheDriveFormIsAsked) {
  dir.makeDir("d");
  EXPECT_EQ(programFormOf("/tmp/x"), "/tmp/x");
  Setting drive("KORVEL_NAMES", "drive");
  Setting d("KORVEL_DRIVE_D", dir / "d");
  struct Case {
    std::string host;
    std::string program;
  } cases[] = {
      {"/tmp/x", "C:\\tmp\\x"},
      {"/", "C:\\"},
      {dir / "d", "D:\\"},
      {dir / "d/Reports/a.txt", "D:\\Reports\\a.txt"},
      {"x", "x"},  // only whole paths lie on a drive
  };
  // The scratch paths lie under both C's root "/" and D's; the expected names use D, the deeper
  // root.
  for (const Case& c : cases) {
    EXPECT_EQ(programFormOf(c.host), c.program) << c.host;
    EXPECT_EQ(path(c.program), c.host) << "handed back, " << c.program << " names the same file";
  }
  EXPECT_EQ(programFormOf(dir / "dx").substr(0, 3), "C:\\") << "a name that only starts like D's root";
}

// The program's names are in its code page (Windows-1252 here), the host's in UTF-8; a host name
// that is no UTF-8 is handed out as its bytes.
TEST_F(HostPaths, NamesAreUtf8OnTheHostAndInTheCodePageInTheProgram) {
  // handedBack is separate from program because the host form is in force: a backslash written by
  // the program returns as a forward slash.
  const struct {
    std::string program;
    std::string host;
    std::string handedBack;
  } cases[] = {
      {"caf\xE9 \x80.txt", "caf\xC3\xA9 \xE2\x82\xAC.txt", "caf\xE9 \x80.txt"},
      // an undefined byte comes back as itself
      {"\x93q\x94\\\x81", "\xE2\x80\x9Cq\xE2\x80\x9D/\xC2\x81", "\x93q\x94/\x81"},
      {"plain.txt", "plain.txt", "plain.txt"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(path(c.program), c.host);
    EXPECT_EQ(programFormOf(c.host), c.handedBack);
  }
  EXPECT_EQ(programFormOf("latin\xE9"), "latin\xE9");
  // The three UTF-8 bytes are one character, so they give one question mark.
  EXPECT_EQ(programNameBytes("\xE6\x97\xA5.txt"), "?.txt") << "a character the code page cannot hold";
}

TEST_F(HostPaths, HostFormIsTheOnlyFormWhereNoDriveHoldsThePath) {
  Setting drive("KORVEL_NAMES", "drive");
  Setting c("KORVEL_DRIVE_C", dir.path());
  EXPECT_EQ(programFormOf("/usr/lib"), "/usr/lib");
  // The name starts with a forward slash, so it remains a host path outside C's root, yet the
  // backslash after it still separates components.
  EXPECT_EQ(path(programFormOf("/usr/lib") + "\\x"), "/usr/lib/x");
}

TEST_F(HostPaths, PatternsTranslateTheirDirectoryOnly) {
  struct Case {
    const char* written;
    const char* directory;
    const char* pattern;
  } cases[] = {
      {"sub\\*.txt", "sub/", "*.txt"}, {"*.*", "", "*.*"}, {"C:*.TXT", "./", "*.TXT"}, {"\\*.*", "/", "*.*"},
      {"a/b\\c?.d", "a/b/", "c?.d"},
  };
  // The directory keeps its final separator, so directory and pattern can be joined directly; it
  // is empty when the pattern stands alone.
  for (const Case& c : cases) {
    HostPattern p = translatePattern(c.written, kAsWritten);
    EXPECT_EQ(p.error, 0) << c.written;
    EXPECT_EQ(p.directory, c.directory) << c.written;
    EXPECT_EQ(p.namePattern, c.pattern) << c.written;
  }
  EXPECT_EQ(translatePattern("Q:\\*.*", kAsWritten).error, ENOENT);
}

TEST_F(HostPaths, ProgramsAndLibrariesNamedByPathAreFoundWhereThePathLeads) {
  EXPECT_EQ(searchableName("tool.exe"), "tool.exe");
  EXPECT_EQ(searchableName("libm.so.6"), "libm.so.6");
  // Unlike path(), which reduces .\x to x, this keeps the "./": a name without a slash would be
  // looked up along the search path instead.
  EXPECT_EQ(searchableName(".\\tool.exe"), "./tool.exe");
  EXPECT_EQ(searchableName("..\\bin\\tool.exe"), "../bin/tool.exe");
  EXPECT_EQ(searchableName("C:\\bin\\tool.exe"), "/bin/tool.exe");
  EXPECT_EQ(searchableName("Q:\\tool.exe"), std::nullopt);
  EXPECT_EQ(searchableName("sub\\NUL"), std::nullopt);
}

}  // namespace
}  // namespace korvel

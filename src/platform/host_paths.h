// Names as programs for the original platform write them, and what they name on this host. Every
// built-in that hands a name to the system translates it here, once:
// - "\" and "/" both separate components; doubled separators count as one, "." and ".." are
//   taken as the original takes them, lexically, and ".." never climbs above a drive's root.
// - "X:\REST" is REST on drive X, "X:REST" is REST in drive X's current directory, "\REST" is REST
//   on the current drive. Drive X is the directory that KORVEL_DRIVE_X names; without a setting
//   the start-up drive (KORVEL_CURRENT_DRIVE, else C) is "/" and every other drive names nothing.
// - "/REST" is the host's own absolute path, so that a name the run-time gave out in the host's
//   form comes back to the same file.
// - A last component that is a device name, with any extension ("NUL", "nul.txt", "COM1:"), is
//   that device: NUL, CON, PRN, AUX (COM1), COM1 to COM9 and LPT1 to LPT9.
// - A name that can name nothing here (empty, holding a zero byte, "\\SERVER\SHARE", a ":" past
//   the drive, a drive without a directory) fails as a missing file would (ENOENT), so that each
//   operation reports its own "no such file" and no file of a surprising name is ever made.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korvel {

enum class DeviceKind { none, nullDevice, console, printer, serialPort };

struct HostName {
  int error = 0;     // 0, or the errno that the system gives for a name like this
  std::string path;  // the host path; for the null device and serial ports the device's node
  DeviceKind device = DeviceKind::none;
  int32_t unit = 0;  // a serial port's number (1 to 8); a printer's: 0 for PRN, n for LPTn
  bool failed() const { return error != 0; }
};

struct NameRules {
  // Components resolved without regard to case against the entries that exist (as the low-level
  // file built-ins want); false: used as written (as the file-system service wants).
  bool resolveCase = true;
  // Device names name their devices; false where only a file or directory will do (delete,
  // rename, directories), where a device name is refused with EACCES.
  bool devices = true;
};

HostName translateName(std::string_view name, NameRules rules = {});

// A program to start or a library to load, for the system's search: a bare name (no separator,
// no drive) stays as written, to be searched for; any other is translated as a file and stays a
// path ("./TOOL.EXE", not "TOOL.EXE"), so that the search does not take it. None when the name
// names nothing here or names a device.
std::optional<std::string> searchableName(std::string_view name);

// A listing pattern: its directory part translated as a directory name ("" for the current
// directory, else ending in "/"), its last component kept as the pattern.
struct HostPattern {
  int error = 0;
  std::string directory;
  std::string namePattern;
};
HostPattern translatePattern(std::string_view pattern, NameRules rules);

// Makes the directory `name` names current: 0, or the errno of the failure. A name on another
// drive makes that drive current, and the drive left keeps its current directory for names like
// "C:DATA.TXT".
int changeCurrentDirectory(std::string_view name, NameRules rules);

// A host path as names are handed to the program (the current directory, dialog answers, the
// program's own path): as it stands, or with KORVEL_NAMES=drive in the drive form "C:\DIR\NAME"
// of the drive whose directory holds it (the host's form when none does). Either form, handed
// back, names the same file.
std::string programFormOf(const std::string& hostPath);

// File names are UTF-8 on the host, as on every current Linux system, and in the programs' code
// page in the program: a name goes to the host as UTF-8 and comes back in the code page. A host
// name that is no UTF-8 comes back as its bytes; a character the code page cannot hold comes
// back as "?", and such a name cannot be opened again by what the program was given.
std::string hostNameBytes(std::string_view programBytes);
std::string programNameBytes(std::string_view hostBytes);

// Starts the drives afresh: the start-up drive is read again and every drive's current directory
// is its root. For tests.
void resetDrives();

}  // namespace korvel

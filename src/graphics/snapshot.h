// Window snapshots for headless runs: when KORVEL_SNAPSHOT_DIR names a directory, the program's
// end, however it ends, writes the surface of every output window that has been shown there as
// window-N.png.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korvel {

inline constexpr const char* kSnapshotDirVariable = "KORVEL_SNAPSHOT_DIR";

struct SnapshotFailure {
  std::string path;
  int error;  // errno value
};

struct SnapshotsWritten {
  int written = 0;
  std::vector<SnapshotFailure> failures;
};

// Writes the snapshots into `directory`; a window whose file cannot be written is left out and
// named among the failures.
SnapshotsWritten writeWindowSnapshots(const std::string& directory);

// The snapshots that KORVEL_SNAPSHOT_DIR asks for; nothing when it is unset, empty or names no
// directory. Installed as the process's final output, written once at every end while the windows
// are still whole; a snapshot that cannot be written is lost output of the process.

// Writes the surface of the window `index` as the PNG file `path` now. False when the window is
// not in use or has no surface, or the file cannot be written.
bool writeWindowSnapshot(int32_t index, const std::string& path);

void writeEndSnapshots();

}  // namespace korvel

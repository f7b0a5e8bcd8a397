// Window snapshots for headless runs: when KORVEL_SNAPSHOT_DIR names a directory, the program's
// end, however it ends, writes the surface of every output window that has been shown there as
// window-N.png.
#pragma once

#include <cstdint>
#include <string>

namespace korvel {

inline constexpr const char* kSnapshotDirVariable = "KORVEL_SNAPSHOT_DIR";

// Writes the snapshots into `directory`; returns how many were written. A window whose file
// cannot be written is left out.
int writeWindowSnapshots(const std::string& directory);

// Writes the surface of the window `index` as the PNG file `path` now. False when the window is
// not in use or has no surface, or the file cannot be written.
bool writeWindowSnapshot(int32_t index, const std::string& path);

// The snapshots that KORVEL_SNAPSHOT_DIR asks for; nothing when it is unset or empty. Installed
// as the process's final output, written once at every end while the windows are still whole.
void writeEndSnapshots();

}  // namespace korvel

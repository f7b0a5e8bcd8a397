/*
 * Turns slots of the window table into PNG files of their surfaces. At the program's end the path
 * runs from the environment variable through writeWindowSnapshots, where a failed file does not
 * stop the rest, to one lost-output report for each failure. writeWindowSnapshot serves a single
 * window and also takes one that was never shown.
 */
#include "graphics/snapshot.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

#include "graphics/output_window.h"
#include "platform/process_exit.h"
#include "toolkit/surface_png.h"
#include "toolkit/toolkit_object.h"

namespace korvel {

namespace {
bool isDirectory(const char* path) {
  struct stat status;
  // stat follows symbolic links, so a link to a directory counts; an empty path makes it fail.
  return stat(path, &status) == 0 && S_ISDIR(status.st_mode);
}
}  // namespace

bool writeWindowSnapshot(int32_t index, const std::string& path) {
  if (index < 0 || index >= kWindowTableSize) return false;
  const WindowRecord& record = windowRecord(index);
  if (record.slot != SlotState::kInUse) return false;
  Drawable* drawable = drawableOf(record.toolkitWindow);
  return drawable != nullptr && writeSurfacePng(drawable->surfaceToRead(), path) == 0;
}

SnapshotsWritten writeWindowSnapshots(const std::string& directory) {
  SnapshotsWritten result;
  for (int32_t i = 0; i < kWindowTableSize; ++i) {
    const WindowRecord& record = windowRecord(i);
    if (record.slot != SlotState::kInUse || !record.everShown) continue;
    Drawable* drawable = drawableOf(record.toolkitWindow);
    if (drawable == nullptr) continue;
    std::string path = directory + "/window-" + std::to_string(i) + ".png";
    if (int error = writeSurfacePng(drawable->surfaceToRead(), path); error != 0) {
      result.failures.push_back({std::move(path), error});
    } else {
      ++result.written;
    }
  }
  return result;
}

void writeEndSnapshots() {
  const char* directory = std::getenv(kSnapshotDirVariable);
  if (directory == nullptr || !isDirectory(directory)) return;
  // The range binds to a member of the temporary result, which keeps the whole temporary alive for
  // the loop.
  for (const SnapshotFailure& failure : writeWindowSnapshots(directory).failures) {
    reportLostOutput("window snapshot " + failure.path + ": " + std::strerror(failure.error));
  }
}

}  // namespace korvel

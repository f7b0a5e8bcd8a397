#include "graphics/snapshot.h"

#include <cstdlib>

#include "graphics/output_window.h"
#include "toolkit/surface_png.h"
#include "toolkit/toolkit_object.h"

namespace korvel {

bool writeWindowSnapshot(int32_t index, const std::string& path) {
  if (index < 0 || index >= kWindowTableSize) return false;
  const WindowRecord& record = windowRecord(index);
  if (record.slot != SlotState::kInUse) return false;
  Drawable* drawable = drawableOf(record.toolkitWindow);
  return drawable != nullptr && writeSurfacePng(drawable->surface(), path);
}

int writeWindowSnapshots(const std::string& directory) {
  int written = 0;
  for (int32_t i = 0; i < kWindowTableSize; ++i) {
    if (!windowRecord(i).everShown) continue;
    if (writeWindowSnapshot(i, directory + "/window-" + std::to_string(i) + ".png")) ++written;
  }
  return written;
}

void writeEndSnapshots() {
  const char* directory = std::getenv(kSnapshotDirVariable);
  if (directory != nullptr && *directory != '\0') writeWindowSnapshots(directory);
}

}  // namespace korvel

#include "graphics/snapshot.h"

#include <cstdlib>

#include "graphics/output_window.h"
#include "toolkit/surface_png.h"
#include "toolkit/toolkit_object.h"

namespace korvel {

int writeWindowSnapshots(const std::string& directory) {
  int written = 0;
  for (int32_t i = 0; i < kWindowTableSize; ++i) {
    const WindowRecord& record = windowRecord(i);
    if (record.slot != SlotState::kInUse || !record.everShown) continue;
    Drawable* drawable = drawableOf(record.toolkitWindow);
    if (drawable == nullptr) continue;
    std::string path = directory + "/window-" + std::to_string(i) + ".png";
    if (writeSurfacePng(drawable->surfaceToRead(), path)) ++written;
  }
  return written;
}

void writeEndSnapshots() {
  const char* directory = std::getenv(kSnapshotDirVariable);
  if (directory != nullptr && *directory != '\0') writeWindowSnapshots(directory);
}

}  // namespace korvel

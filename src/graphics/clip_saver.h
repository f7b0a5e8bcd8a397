// Drawing that sets a clip of its own puts the window's clip back when it is done, on the window
// and on its backing pixmap alike: both then clip as the window did.
#pragma once

#include "graphics/output_window.h"
#include "toolkit/draw.h"

namespace korvel {

class ClipSaver {
 public:
  explicit ClipSaver(WindowRecord& record) : record_(record) { xp_dwin_get_clip(record.toolkitWindow, &saved_); }
  ~ClipSaver() {
    drawOnWindowAndPixmap(record_, [&](ToolkitObject* target) { xp_dwin_set_clip(target, &saved_); });
  }
  ClipSaver(const ClipSaver&) = delete;
  ClipSaver& operator=(const ClipSaver&) = delete;

 private:
  WindowRecord& record_;
  Rect saved_;
};

}  // namespace korvel

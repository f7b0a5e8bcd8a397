/*
 * Keeps one splash picture in a function-local state and paints it from a window event handler.
 * showSplash reads the file, fills the state and creates the window; splashEvent then draws from
 * that state. A click and dismissSplash both work by destroying the window, and the destroy event
 * clears the state.
 */
#include "graphics/splash_window.h"

#include <cstdint>
#include <optional>
#include <vector>

#include "base/errors.h"
#include "graphics/box_show.h"
#include "graphics/image_files.h"
#include "toolkit/application.h"
#include "toolkit/window.h"
#include "toolkit/window_operations.h"

namespace korvel {

namespace {

// The toolkit's style word for the splash picture, and the raster mode that copies it.
constexpr uint32_t kSplashStyle = 1024;
constexpr int32_t kCopyMode = 3;

struct Splash {
  ToolkitObject* window = nullptr;
  std::vector<uint8_t> image;  // the picture's image string
  int32_t height = 0;
};

Splash& splash() {
  static Splash state;
  return state;
}

std::optional<ImageRecord> readQuietly(const std::string& fileName) {
  setImageQuietMode(true);
  std::optional<ImageRecord> record;
  try {
    record = readImage("MS BMP", fileName, false, 0);
  } catch (const RuntimeError&) {
    record.reset();
  }
  // Reached after a RuntimeError too, as the catch swallows it; quiet mode ends off whatever it
  // was before.
  setImageQuietMode(false);
  return record;
}

int32_t splashEvent(ToolkitObject* window, const ToolkitEvent& event) {
  Splash& s = splash();
  switch (event.type) {
    case ToolkitEventKind::create:
    case ToolkitEventKind::update: showImage(window, 0, s.height - 1, s.image, kCopyMode); break;
    case ToolkitEventKind::mouseUp: xp_vobj_destroy(window); break;
    case ToolkitEventKind::destroy: s = Splash{}; break;
    default: break;
  }
  return 0;
}

}  // namespace

bool showSplash(const std::string& fileName) {
  std::optional<ImageRecord> record = readQuietly(fileName);
  if (!record) return false;
  const ImageHeader header = record->header();
  const int32_t width = header.width;
  // A BMP may give a negative height for rows stored top down; -200 counts as 200 here.
  const int32_t height = header.height < 0 ? -header.height : header.height;
  Splash& s = splash();
  // The picture and its height are set before the window is created, so that a create event
  // arriving during that call can already paint.
  s.image = stringBytesOf(*record);
  s.height = height;
  WindowDef def;
  def.type = ObjectKind::plainWindow;
  // On a screen 1024 pixels wide, a picture of width 400 gets left = 512 - 200 = 312 and right =
  // 712.
  def.rect.left = appMetric(AppAttribute::screenWidth) / 2 - width / 2;
  def.rect.top = appMetric(AppAttribute::screenHeight) / 2 - height / 2;
  def.rect.right = def.rect.left + width;
  def.rect.bottom = def.rect.top + height + appMetric(AppAttribute::smallCaption);
  def.flags = kSplashStyle;
  s.window = xp_win_create_def(def, taskWindow(), false, splashEvent, 0);
  if (s.window == nullptr) {
    s = Splash{};
    return false;
  }
  return true;
}

void dismissSplash() {
  if (isLiveObject(splash().window)) xp_vobj_destroy(splash().window);
}

ToolkitObject* splashWindow() { return splash().window; }

}  // namespace korvel

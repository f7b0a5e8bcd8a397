#include "toolkit/pixmap.h"

#include <memory>

#include "toolkit/draw_access.h"
#include "toolkit/toolkit_object.h"

namespace korvel {

namespace {
class PixmapSurface : public Drawable {
 public:
  PixmapSurface(ToolkitObject& owner, int width, int height) : owner_(owner), surface_(width, height) {}
  // A window that mirrors the pixmap takes its pixels before they go.
  ~PixmapSurface() override { endMirror(); }
  PixmapSurface(const PixmapSurface&) = delete;
  PixmapSurface& operator=(const PixmapSurface&) = delete;
  Surface& surface() override {
    beforeDrawing();
    return surface_;
  }
  const Surface& surfaceToRead() override { return surface_; }
  Surface& storedSurface() override { return surface_; }
  DrawTools& toolsRecord() override { return owner_.tools; }
  // Nothing shows a pixmap until it is copied somewhere; a window that mirrors it is told later.
  void changed(const Rect& area) override { noteDrawnForBoth(area); }

 private:
  // The drawing tools live in the owning object, which must outlast this surface.
  ToolkitObject& owner_;
  Surface surface_;
};
}  // namespace

ToolkitObject* xp_pmap_create(int32_t width, int32_t height) {
  // Beyond a gigabyte of pixels the answer is no memory, without asking the allocator for it.
  constexpr int64_t kMostPixels = int64_t{1} << 28;
  if (width < 1 || height < 1 || int64_t{width} * height > kMostPixels) {
    reportToolkitError("xp_pmap_create", "pmap", ToolkitErrorCode::insufficientMemory);
    return nullptr;
  }
  ToolkitObject* pixmap = newToolkitObject(ObjectKind::pixmap);
  auto drawable = std::make_unique<PixmapSurface>(*pixmap, width, height);
  if (drawable->storedSurface().width() != width || drawable->storedSurface().height() != height) {
    freeToolkitObject(pixmap);
    reportToolkitError("xp_pmap_create", "pmap", ToolkitErrorCode::insufficientMemory);
    return nullptr;
  }
  pixmap->drawable = std::move(drawable);
  pixmap->pixelWidth = width;
  pixmap->pixelHeight = height;
  return pixmap;
}

void xp_pmap_destroy(ToolkitObject* pixmap) {
  // Liveness is tested first, so the type is not read from a dead pointer.
  if (!isLiveObject(pixmap) || pixmap->type != ObjectKind::pixmap) {
    reportToolkitError("xp_pmap_destroy", "pmap", ToolkitErrorCode::illegalWindow);
    return;
  }
  freeToolkitObject(pixmap);
}

}  // namespace korvel

// Deferred drawing on a window that keeps a backing pixmap. Once the pixmap has been copied onto
// the whole window (a repaint), the window's pixels stand for the top left part of the pixmap's,
// and drawing that the caller does alike on both, first on the pixmap and then on the window, is
// painted on the pixmap alone: the window's part only keeps its drawing state, and the window
// takes the pixels it was left when they are next needed (shown, read, drawn on alone). What each
// of them holds at those moments is what drawing on both would have given, at half the cost.
//
// The mirror ends, with the window's pixels brought up to date, when either is drawn on alone,
// resized or destroyed. Drawing may be deferred only where every pixel's new value depends on
// nothing but the drawing, the tools and that pixel (lines, shapes, text, images from strings),
// so that the pixmap's pixels inside the window are what the window's would be; the operations
// that may be drawn so leave a deferring window's pixels alone (Drawable::paintingDeferred), and
// any other drawing on a deferring window is an internal error.
#pragma once

#include "toolkit/drawable.h"

namespace korvel {

struct ToolkitObject;

// One drawing done alike on a pixmap and then on the window that mirrors it.
class MirroredDrawing {
 public:
  // Deferred when the window mirrors the pixmap and both would draw alike: the same tools, pen
  // position and font, the same clip inside the window, the same resolution.
  MirroredDrawing(ToolkitObject* window, ToolkitObject* pixmap);
  // The window is told what changed, and takes it from the pixmap later.
  ~MirroredDrawing();
  MirroredDrawing(const MirroredDrawing&) = delete;
  MirroredDrawing& operator=(const MirroredDrawing&) = delete;

  bool deferred() const { return window_ != nullptr; }
  // The pixmap's part is done; the window's follows, its painting left out.
  void beginWindowPart();

 private:
  Drawable* window_ = nullptr;
  Drawable* pixmap_ = nullptr;
};

// The pixmap is about to be copied onto the whole of the window, unmoved: the pixels that the
// window was left by it need not be taken first.
void forgetDeferredPixels(Drawable& window, const Drawable& pixmap);
// The pixmap was just copied onto the whole of the window, unmoved: the window mirrors it from now
// on (ending any mirror either took part in). A pixmap smaller than the window is not mirrored.
void mirrorPixmap(Drawable& window, Drawable& pixmap);

}  // namespace korvel

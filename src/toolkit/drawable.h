// What the drawing operations draw on: every drawable toolkit object (window, pixmap, print page)
// is a Drawable with its own surface and its own set of drawing tools.
#pragma once

#include <cstdint>
#include <string>

#include "toolkit/draw_state.h"
#include "toolkit/surface.h"

namespace korvel {

// A line of text as it was drawn on a surface: the start of its baseline, its single-byte text,
// its font and the clip it was drawn in.
struct DrawnText {
  int32_t x = 0, baseline = 0;
  std::string text;  // the program's bytes, in its code page
  std::shared_ptr<const NativeFont> font;
  Rect clip;
};

class Drawable {
 public:
  virtual ~Drawable();
  // The surface with its pixels up to date, to draw on (or read).
  virtual Surface& surface() = 0;
  // The surface with its pixels up to date, to read only; reading leaves a window's deferred
  // drawing (below) in place.
  virtual const Surface& surfaceToRead() { return surface(); }
  // The surface as it stands, for its size and resolution: a window's pixels may lag behind.
  virtual Surface& storedSurface() { return surface(); }
  // The tools record, to read; editTools() to change it.
  const DrawTools& tools() { return toolsRecord(); }
  // Drawing changed `area` of the surface: a window schedules a repaint of it.
  virtual void changed(const Rect& area) = 0;

  // Marks `area` for repainting without erasing it. Only windows and the screen take part in
  // repainting; everything else answers false and the caller reports an illegal window.
  virtual bool invalidate(const Rect& area) {
    (void)area;
    return false;
  }
  // Text was drawn on the surface. A print page keeps it, so that its document holds the text as
  // text too, which can be searched and copied; other drawables need only the pixels.
  virtual void textDrawn(const DrawnText& text) { (void)text; }
  // Selecting a font gives a window a caret as tall as the font; other drawables have none.
  virtual void createCaret(int width, int height) {
    (void)width;
    (void)height;
  }

  // The realised pen and brush, the selected font, clip and pen position; kept here so that every
  // drawable has them without implementing anything.
  const DrawState& drawState() const { return drawState_; }

  // Every change of the tools record or of the drawing state goes through these two, which give
  // the state a new number: what was worked out from the state earlier (that the tools are
  // realised, that a window and its pixmap draw alike) holds while the number stays the same.
  DrawTools& editTools() {
    noteStateChange();
    return toolsRecord();
  }
  DrawState& editDrawState() {
    noteStateChange();
    return drawState_;
  }
  // The number of the tools and drawing state as they stand; no two states of any drawables
  // have the same number.
  uint64_t stateNumber() const { return stateNumber_; }

  // Whether the native pen and brush, the text and background colours and the drawing mode are
  // what realiseDrawTools() made from the tools record as it stands, nothing having changed since.
  bool toolsRealised() const { return realisedState_ == stateNumber_; }
  void noteToolsRealised() { realisedState_ = stateNumber_; }

  // Deferred drawing (toolkit/draw_mirror.h): whether this is a window whose drawing goes to the
  // pixmap it mirrors for now, so that drawing operations leave its pixels alone.
  bool paintingDeferred() const { return mirror_.deferring; }

 protected:
  // The record itself, which the toolkit object holds.
  virtual DrawTools& toolsRecord() = 0;

  // For the surface accessors of windows and pixmaps, which take part in deferred drawing: before
  // the surface is drawn on, a window drawn on alone takes the pixels left to its pixmap and stops
  // mirroring it, and a pixmap drawn on alone first lets its window take them; before it is read,
  // a window takes them.
  void beforeDrawing();
  void beforeReading();
  // What a drawing for both changed on the pixmap, for the window to take later.
  void noteDrawnForBoth(const Rect& area);
  // Leaves the window of a mirror with its pixels up to date and ends the mirror.
  void endMirror();

 private:
  friend class MirroredDrawing;
  friend void mirrorPixmap(Drawable& window, Drawable& pixmap);
  friend void forgetDeferredPixels(Drawable& window, const Drawable& pixmap);

  // Brings the pixels that drawing left to the pixmap onto this window.
  void takeDeferredPixels();

  void noteStateChange() { stateNumber_ = ++lastStateNumber_; }
  // The window's side of a mirror: whether drawing on it and on `pixmap` gives the same pixels
  // inside the window.
  bool drawsAlikeWith(Drawable& pixmap);

  // A window whose pixels stand for the top left part of a pixmap's (the pixmap was copied onto
  // all of it), and the pixmap so mirrored: drawing done alike on both may go to the pixmap alone.
  struct Mirror {
    Drawable* pixmap = nullptr;   // the window's side: the pixmap it mirrors
    Drawable* window = nullptr;   // the pixmap's side: the window that mirrors it
    Rect stale;                   // the window's side: its pixels left to the pixmap
    Rect drawnForBoth;            // the pixmap's side: what its part of a drawing for both changed
    bool deferring = false;       // the window's side: inside its part of a drawing for both
    bool drawingForBoth = false;  // the pixmap's side: inside its part of one
    // The window's side: the state numbers of both, and the window's size, when they were last
    // found to draw alike (0: not since the mirror began).
    uint64_t alikeWindowState = 0;
    uint64_t alikePixmapState = 0;
    int alikeWidth = 0;
    int alikeHeight = 0;
  };

  // Drawing runs on one thread, the toolkit's.
  inline static uint64_t lastStateNumber_ = 0;

  DrawState drawState_;
  uint64_t stateNumber_ = ++lastStateNumber_;
  uint64_t realisedState_ = 0;
  Mirror mirror_;
};

}  // namespace korvel

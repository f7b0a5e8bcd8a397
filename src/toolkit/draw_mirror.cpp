#include "toolkit/draw_mirror.h"

#include <cstring>
#include <limits>

#include "base/errors.h"
#include "toolkit/surface_host.h"
#include "toolkit/toolkit_object.h"

namespace korvel {

namespace {

Rect boundsOf(Surface& surface) { return Rect{0, 0, surface.width(), surface.height()}; }

// The part of `within` that the clip leaves to drawing.
Rect clipWithin(const DrawState& state, const Rect& within) {
  constexpr int kMost = std::numeric_limits<int>::max();
  constexpr int kLeast = std::numeric_limits<int>::min();
  return intersect(state.clip.value_or(Rect{kLeast, kLeast, kMost, kMost}), within);
}

bool sameResolution(const Surface& a, const Surface& b) {
  return a.dotsPerMeterX() == b.dotsPerMeterX() && a.dotsPerMeterY() == b.dotsPerMeterY();
}

// Whether the window's and the pixmap's tools and drawing states give the same pixels inside the
// window. The palette is left out: it is kept for the program to read back, and no drawing looks
// at it.
bool statesAlike(Drawable& window, Drawable& pixmap) {
  const DrawState& a = window.drawState();
  const DrawState& b = pixmap.drawState();
  const Rect inside = boundsOf(window.storedSurface());
  return a.pen == b.pen && a.brush == b.brush && a.mode == b.mode && a.textColour == b.textColour &&
         a.backColour == b.backColour && a.font == b.font && a.penPosition == b.penPosition &&
         window.tools() == pixmap.tools() && clipWithin(a, inside) == clipWithin(b, inside);
}

}  // namespace

Drawable::~Drawable() {
  // A window or pixmap ends its mirror in its own destructor, while its pixels are still there;
  // this only keeps the other side from pointing at a drawable that has gone.
  if (mirror_.pixmap != nullptr) mirror_.pixmap->mirror_.window = nullptr;
  if (mirror_.window != nullptr) mirror_.window->mirror_.pixmap = nullptr;
}

void Drawable::takeDeferredPixels() {
  if (mirror_.pixmap == nullptr || mirror_.stale.isEmpty()) return;
  Surface& own = storedSurface();
  const Surface& from = mirror_.pixmap->storedSurface();
  const Rect area = intersect(intersect(mirror_.stale, boundsOf(own)), boundsOf(mirror_.pixmap->storedSurface()));
  mirror_.stale = Rect{};
  if (area.isEmpty()) return;
  const auto bytes = static_cast<size_t>(area.width()) * sizeof(uint32_t);
  for (int y = area.top; y < area.bottom; y++) {
    std::memcpy(own.bits() + static_cast<ptrdiff_t>(y) * own.stride() + area.left,
                from.bits() + static_cast<ptrdiff_t>(y) * from.stride() + area.left, bytes);
  }
}

void Drawable::endMirror() {
  Drawable* window = mirror_.pixmap != nullptr ? this : mirror_.window;
  if (window == nullptr) return;
  window->takeDeferredPixels();
  window->mirror_.pixmap->mirror_.window = nullptr;
  window->mirror_.pixmap = nullptr;
}

void Drawable::beforeDrawing() {
  if (mirror_.deferring) FatalError("Internal error: a window was drawn on while its drawing was deferred");
  if (mirror_.pixmap != nullptr || (mirror_.window != nullptr && !mirror_.drawingForBoth)) endMirror();
}

void Drawable::beforeReading() { takeDeferredPixels(); }

void Drawable::noteDrawnForBoth(const Rect& area) {
  if (mirror_.drawingForBoth) mirror_.drawnForBoth = unite(mirror_.drawnForBoth, area);
}

void forgetDeferredPixels(Drawable& window, const Drawable& pixmap) {
  if (window.mirror_.pixmap == &pixmap) window.mirror_.stale = Rect{};
}

void mirrorPixmap(Drawable& window, Drawable& pixmap) {
  if (&window == &pixmap) return;
  window.endMirror();
  pixmap.endMirror();
  const Rect inside = boundsOf(window.storedSurface());
  if (intersect(inside, boundsOf(pixmap.storedSurface())) != inside) return;
  window.mirror_.pixmap = &pixmap;
  window.mirror_.stale = Rect{};
  window.mirror_.alikeWindowState = 0;
  window.mirror_.alikePixmapState = 0;
  pixmap.mirror_.window = &window;
}

// Every drawing for both asks this, and most find both as they were the last time: the states are
// compared again only when either has changed since, or the window's size has.
bool Drawable::drawsAlikeWith(Drawable& pixmap) {
  Mirror& m = mirror_;
  Surface& shown = storedSurface();
  if (!sameResolution(shown, pixmap.storedSurface())) return false;
  if (m.alikeWindowState == stateNumber_ && m.alikePixmapState == pixmap.stateNumber_ &&
      m.alikeWidth == shown.width() && m.alikeHeight == shown.height()) {
    return true;
  }
  if (!statesAlike(*this, pixmap)) return false;
  m.alikeWindowState = stateNumber_;
  m.alikePixmapState = pixmap.stateNumber_;
  m.alikeWidth = shown.width();
  m.alikeHeight = shown.height();
  return true;
}

MirroredDrawing::MirroredDrawing(ToolkitObject* windowObject, ToolkitObject* pixmapObject) {
  Drawable* window = drawableOf(windowObject);
  Drawable* pixmap = drawableOf(pixmapObject);
  if (window == nullptr || pixmap == nullptr || window->mirror_.pixmap != pixmap || !window->drawsAlikeWith(*pixmap))
    return;
  window_ = window;
  pixmap_ = pixmap;
  pixmap_->mirror_.drawingForBoth = true;
  pixmap_->mirror_.drawnForBoth = Rect{};
}

void MirroredDrawing::beginWindowPart() {
  if (window_ == nullptr) return;
  pixmap_->mirror_.drawingForBoth = false;
  window_->mirror_.deferring = true;
}

MirroredDrawing::~MirroredDrawing() {
  if (window_ == nullptr) return;
  pixmap_->mirror_.drawingForBoth = false;
  window_->mirror_.deferring = false;
  const Rect drawn = intersect(pixmap_->mirror_.drawnForBoth, boundsOf(window_->storedSurface()));
  pixmap_->mirror_.drawnForBoth = Rect{};
  // Nothing in the drawing draws on either alone, which would have ended the mirror.
  if (drawn.isEmpty() || window_->mirror_.pixmap != pixmap_) return;
  window_->mirror_.stale = unite(window_->mirror_.stale, drawn);
  window_->changed(drawn);
}

}  // namespace korvel

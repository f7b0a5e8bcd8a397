// Operations on the surface as a whole: clearing, clipping, invalidating, scrolling and copying
// pixmaps. They work on the host image with the painter, which copies blocks exactly.
#include <QPainter>
#include <cstring>

#include "toolkit/draw.h"
#include "toolkit/draw_access.h"
#include "toolkit/draw_mirror.h"
#include "toolkit/surface_host.h"
#include "toolkit/toolkit_object.h"

namespace korvel {

namespace {
QRect toQRect(const Rect& r) { return QRect(r.left, r.top, r.width(), r.height()); }

// The rectangle moved by (dx, dy), or empty when the move takes it out of the coordinate range.
Rect shifted(const Rect& r, int64_t dx, int64_t dy) {
  const int64_t left = r.left + dx;
  const int64_t top = r.top + dy;
  const int64_t right = r.right + dx;
  const int64_t bottom = r.bottom + dy;
  constexpr int64_t kLimit = INT32_MAX;
  if (left < -kLimit || top < -kLimit || right > kLimit || bottom > kLimit) return Rect{};
  return Rect{static_cast<int>(left), static_cast<int>(top), static_cast<int>(right), static_cast<int>(bottom)};
}
// A copy without stretching, the repaint of a window from its backing pixmap: `part` of the
// source moved by (dx, dy), where it lands inside `area`, row by row. Rows are taken in the order
// that reads each source row before it is overwritten when a surface is copied onto itself.
void copyUnstretched(Drawable& from, Drawable& to, const Rect& part, int64_t dx, int64_t dy, const Rect& area) {
  const Rect moved = shifted(part, dx, dy);
  const Rect target = intersect(moved, area);
  if (target.isEmpty()) return;
  const Surface& sourceSurface = from.surfaceToRead();
  Surface& destinationSurface = to.surface();
  const uint32_t* source = sourceSurface.bits();
  uint32_t* destination = destinationSurface.bits();
  const ptrdiff_t sourceStride = sourceSurface.stride();
  const ptrdiff_t destinationStride = destinationSurface.stride();
  const auto bytes = static_cast<size_t>(target.width()) * 4;
  const int first = dy > 0 ? target.bottom - 1 : target.top;
  const int step = dy > 0 ? -1 : 1;
  for (int i = 0, y = first; i < target.height(); i++, y += step) {
    const uint32_t* row = source + (y - dy) * sourceStride + (target.left - dx);
    std::memmove(destination + y * destinationStride + target.left, row, bytes);
  }
  to.changed(target);
}

}  // namespace

void xp_dwin_clear(ToolkitObject* object, Colour colour) {
  Drawable* drawable = drawableFor(object, "xp_dwin_clear");
  if (drawable == nullptr) return;
  const Rect area = clipArea(*drawable);
  if (area.isEmpty()) return;
  QPainter painter(&drawable->surface().host().image);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.fillRect(toQRect(area), QColor::fromRgb(0xFF000000 | colour));
  painter.end();
  drawable->changed(area);
}

void xp_dwin_set_clip(ToolkitObject* object, const Rect* rect) {
  Drawable* drawable = drawableFor(object, "xp_dwin_set_clip");
  if (drawable == nullptr) return;
  if (rect == nullptr) {
    drawable->editDrawState().clip.reset();
  } else {
    drawable->editDrawState().clip = normalised(*rect);
  }
}

void xp_dwin_get_clip(ToolkitObject* object, Rect* rect) {
  Drawable* drawable = drawableFor(object, "xp_dwin_get_clip");
  if (drawable == nullptr) return;
  if (rect == nullptr) return reportInvalidParameter("xp_dwin_get_clip");
  *rect = drawable->drawState().clip.value_or(surfaceRect(*drawable));
}

void xp_dwin_invalidate_rect(ToolkitObject* object, const Rect* rect) {
  Drawable* drawable = drawableFor(object, "xp_dwin_invalidate_rect");
  if (drawable == nullptr) return;
  const Rect area = rect != nullptr ? intersect(normalised(*rect), surfaceRect(*drawable)) : surfaceRect(*drawable);
  if (!drawable->invalidate(area))
    reportToolkitError("xp_dwin_invalidate_rect", "dwin", ToolkitErrorCode::illegalWindow);
}

void xp_dwin_scroll_rect(ToolkitObject* object, const Rect* rect, int32_t dx, int32_t dy) {
  Drawable* drawable = drawableFor(object, "xp_dwin_scroll_rect");
  if (drawable == nullptr) return;
  if (rect == nullptr) return reportInvalidParameter("xp_dwin_scroll_rect");
  const Rect area = intersect(normalised(*rect), surfaceRect(*drawable));
  if (area.isEmpty()) return;
  // Pixels move only within the rectangle; what moves out is lost.
  const Rect target = intersect(shifted(area, dx, dy), area);
  if (!target.isEmpty()) {
    QImage& image = drawable->surface().host().image;
    const QImage moved = image.copy(toQRect(shifted(target, -int64_t{dx}, -int64_t{dy})));
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPoint(target.left, target.top), moved);
  }
  // What the move uncovered: the rows above or below the target and the columns beside it.
  const Rect rows = target.isEmpty() ? area
                    : dy > 0         ? Rect{area.left, area.top, area.right, target.top}
                                     : Rect{area.left, target.bottom, area.right, area.bottom};
  const Rect columns = target.isEmpty() ? Rect{}
                       : dx > 0         ? Rect{area.left, target.top, target.left, target.bottom}
                                        : Rect{target.right, target.top, area.right, target.bottom};
  for (const Rect& exposed : {rows, columns}) {
    if (!exposed.isEmpty()) drawable->invalidate(exposed);
  }
  drawable->changed(area);
}

void xp_dwin_draw_pmap(ToolkitObject* object, ToolkitObject* pixmap, const Rect* destination, const Rect* source) {
  Drawable* drawable = drawableFor(object, "xp_dwin_draw_pmap");
  if (drawable == nullptr) return;
  Drawable* from = isLiveObject(pixmap) && pixmap->type == ObjectKind::pixmap ? drawableOf(pixmap) : nullptr;
  if (from == nullptr) {
    reportToolkitError("xp_dwin_draw_pmap", "dwin", ToolkitErrorCode::illegalWindow);
    return;
  }
  if (destination == nullptr || source == nullptr) return reportInvalidParameter("xp_dwin_draw_pmap");
  const Rect to = normalised(*destination);
  const Rect whole = normalised(*source);
  const Rect part = intersect(whole, surfaceRect(*from));
  const Rect area = intersect(to, clipArea(*drawable));
  if (part.isEmpty() || area.isEmpty()) return;
  // Sizes in 64 bits: a rectangle may span the whole 32-bit range.
  auto extent = [](int64_t from, int64_t to) { return to - from; };
  if (extent(to.left, to.right) == extent(whole.left, whole.right) &&
      extent(to.top, to.bottom) == extent(whole.top, whole.bottom)) {
    const int64_t dx = int64_t{to.left} - whole.left;
    const int64_t dy = int64_t{to.top} - whole.top;
    // A window repainted from a pixmap all over, unmoved, mirrors it until it is drawn on alone.
    const bool repaint =
        dx == 0 && dy == 0 && isWindowKind(object->type) && intersect(part, area) == surfaceRect(*drawable);
    if (repaint) forgetDeferredPixels(*drawable, *from);
    copyUnstretched(*from, *drawable, part, dx, dy, area);
    if (repaint) mirrorPixmap(*drawable, *from);
    return;
  }
  // Only the part of the source inside the pixmap is copied, to where the stretch puts it; a
  // copy first, so that a pixmap drawn onto itself reads its pixels as they were.
  const double sx = (double{1.0} * to.right - to.left) / (double{1.0} * whole.right - whole.left);
  const double sy = (double{1.0} * to.bottom - to.top) / (double{1.0} * whole.bottom - whole.top);
  const QRectF target(to.left + (part.left - double{1.0} * whole.left) * sx,
                      to.top + (part.top - double{1.0} * whole.top) * sy, part.width() * sx, part.height() * sy);
  const QImage pixels = from->surfaceToRead().host().image.copy(toQRect(part));
  QPainter painter(&drawable->surface().host().image);
  painter.setClipRect(toQRect(area));
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.drawImage(target, pixels);
  painter.end();
  drawable->changed(area);
}

}  // namespace korvel

#include "toolkit/text_ink.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <climits>

namespace korvel {

namespace {

constexpr QRgb kUncovered = 0xFF000000;
constexpr QRgb kCovered = 0xFFFFFFFF;
// Beyond this many pixels a text's scratch image costs more than the painter's own drawing.
constexpr int64_t kMostScratchPixels = int64_t{1} << 20;

// The text drawn in white on black, the cell's top left `margin` pixels in from the image's.
QImage drawnOnScratch(const TextDrawing& drawing, int margin) {
  QImage image(drawing.width + 2 * margin, drawing.height + 2 * margin, QImage::Format_RGB32);
  image.fill(kUncovered);
  QPainter painter(&image);
  painter.setFont(*drawing.font);
  painter.setPen(QColor::fromRgb(kCovered));
  if (drawing.layout != nullptr) {
    painter.drawStaticText(QPointF(margin, margin), *drawing.layout);
  } else {
    painter.drawText(QPoint(margin, margin + drawing.ascent), *drawing.text);
  }
  painter.end();
  return image;
}

// The covered pixels of the scratch image, if it holds only the two colours and nothing touches
// its edge (where the glyphs may have gone on beyond it).
std::optional<TextInk> inkOnScratch(const QImage& image, int margin) {
  Rect bounds{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
  for (int y = 0; y < image.height(); y++) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); x++) {
      if (row[x] == kUncovered) continue;
      if (row[x] != kCovered) return std::nullopt;
      bounds = Rect{std::min(bounds.left, x), std::min(bounds.top, y), std::max(bounds.right, x + 1), y + 1};
    }
  }
  TextInk ink;
  if (bounds.isEmpty()) return ink;
  if (bounds.left == 0 || bounds.top == 0 || bounds.right == image.width() || bounds.bottom == image.height()) {
    return std::nullopt;
  }
  ink.box = Rect{bounds.left - margin, bounds.top - margin, bounds.right - margin, bounds.bottom - margin};
  ink.covered.reserve(static_cast<size_t>(bounds.width()) * static_cast<size_t>(bounds.height()));
  for (int y = bounds.top; y < bounds.bottom; y++) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = bounds.left; x < bounds.right; x++) ink.covered.push_back(row[x] == kCovered ? 1 : 0);
  }
  return ink;
}

}  // namespace

std::optional<TextInk> inkOf(const TextDrawing& drawing) {
  // Glyphs reach out of their cell by a part of a line at most (italics, accents, a low hook);
  // a margin of a line height on every side holds them.
  const int margin = std::max(drawing.height, 1);
  const int64_t pixels = (int64_t{drawing.width} + 2 * margin) * (int64_t{drawing.height} + 2 * margin);
  if (drawing.width < 0 || drawing.height <= 0 || pixels > kMostScratchPixels) return std::nullopt;
  return inkOnScratch(drawnOnScratch(drawing, margin), margin);
}

Rect paintInk(Surface& surface, const Rect& area, const TextInk& ink, Point at, Colour colour) {
  const Rect placed{at.x + ink.box.left, at.y + ink.box.top, at.x + ink.box.right, at.y + ink.box.bottom};
  const Rect visible = intersect(placed, area);
  if (visible.isEmpty()) return Rect{};
  const uint32_t word = 0xFF000000 | colour;
  uint32_t* bits = surface.bits();
  const ptrdiff_t stride = surface.stride();
  const auto width = static_cast<size_t>(ink.box.width());
  const int count = visible.width();
  for (int y = visible.top; y < visible.bottom; y++) {
    const uint8_t* covered =
        ink.covered.data() + static_cast<size_t>(y - placed.top) * width + (visible.left - placed.left);
    uint32_t* row = bits + static_cast<ptrdiff_t>(y) * stride + visible.left;
    for (int i = 0; i < count; i++) row[i] = covered[i] != 0 ? word : row[i];
  }
  return visible;
}

}  // namespace korvel

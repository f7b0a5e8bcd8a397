// The drawing state a drawable holds besides its DrawTools record: the native pen and brush made
// from the tools (which the stock pens and brushes can replace without touching the record), the
// selected font and palette, the clip rectangle and the pen position.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "toolkit/draw_tools.h"

namespace korvel {

// Half-open: it covers left <= x < right and top <= y < bottom.
struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  int width() const { return right - left; }
  int height() const { return bottom - top; }
  bool isEmpty() const { return right <= left || bottom <= top; }
  bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
  bool operator==(const Rect&) const = default;
};

inline Rect intersect(const Rect& a, const Rect& b) {
  const Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
               std::min(a.bottom, b.bottom)};
  return r.isEmpty() ? Rect{} : r;
}
// The smallest rectangle holding both; an empty one adds nothing.
inline Rect unite(const Rect& a, const Rect& b) {
  if (a.isEmpty()) return b.isEmpty() ? Rect{} : b;
  if (b.isEmpty()) return a;
  return Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

struct Point {
  int x = 0;
  int y = 0;
  bool operator==(const Point&) const = default;
};

// A point as the toolkit's callers store it: two 16-bit words, vertical first.
struct ToolkitPoint {
  int16_t v = 0;
  int16_t h = 0;
};

// A point packed in one 32-bit word: horizontal in the high 16 bits, vertical in the low 16 bits.
inline Point pointFromWord(uint32_t word) {
  return Point{static_cast<int16_t>(word >> 16), static_cast<int16_t>(word & 0xFFFF)};
}
inline uint32_t pointWord(int x, int y) {
  return (static_cast<uint32_t>(static_cast<uint16_t>(x)) << 16) | static_cast<uint16_t>(y);
}
inline Point toPoint(const ToolkitPoint& p) { return Point{p.h, p.v}; }

enum class PenDash { kSolid, kDotted, kDashed, kAlternate };

struct Pen {
  bool hollow = false;
  int width = 1;
  PenDash dash = PenDash::kSolid;
  Colour colour = kBlack;
  bool operator==(const Pen&) const = default;
};

struct Brush {
  bool hollow = false;
  int hatch = 0;  // 0 solid, else the brush pattern 3 to 8
  Colour colour = kWhite;
  bool operator==(const Brush&) const = default;
};

struct NativeFont;  // toolkit/font_host.h

struct DrawState {
  Pen pen;
  Brush brush;
  DrawingMode mode = DrawingMode::kCopy;
  Colour textColour = kBlack;
  Colour backColour = kWhite;
  std::shared_ptr<const NativeFont> font;  // none: the toolkit's default font
  // A copy of the selected palette's colours: callers free a palette right after selecting it.
  std::shared_ptr<const std::vector<Colour>> palette;
  std::optional<Rect> clip;  // none: the whole surface
  Point penPosition;
};

}  // namespace korvel

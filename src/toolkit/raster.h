// The rasterizer behind lines, ellipses, arcs, pies and polygons. It follows the classic
// device-context pixel rules, which the host's painter does not: a 1-pixel line leaves out its last
// pixel, a rectangle or ellipse covers left <= x < right and top <= y < bottom. Primitives first
// collect the pixels they cover in a Coverage, as runs of pixels per row (so that no pixel is drawn
// twice, which would undo itself in the XOR modes), then paintCoverage() applies the drawing mode
// to the surface a run at a time.
//
// Every primitive works only on the rows and columns of its coverage's area, which callers clip to
// the surface, so huge or inverted coordinates cost no more than the visible part, and the work is
// in proportion to the runs and pixels a shape covers, never to its bounding box.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "toolkit/draw_state.h"
#include "toolkit/surface.h"

namespace korvel {

// A rectangle in 64-bit coordinates, half-open like Rect, so that insetting or growing a shape
// given in 32-bit coordinates cannot overflow.
struct Box {
  int64_t left = 0;
  int64_t top = 0;
  int64_t right = 0;
  int64_t bottom = 0;

  static Box of(const Rect& r) { return Box{r.left, r.top, r.right, r.bottom}; }
  Box inset(int64_t by) const { return Box{left + by, top + by, right - by, bottom - by}; }
  bool isEmpty() const { return right <= left || bottom <= top; }
};

// A run of pixels in one row: left <= x < right.
struct Span {
  int64_t left = 0;
  int64_t right = 0;
  bool isEmpty() const { return right <= left; }
};

// A run of pixels inside a coverage's area: row y, left <= x < right.
struct RowSpan {
  int32_t y = 0;
  int32_t left = 0;
  int32_t right = 0;
};

// Which pixels of an area a primitive covers, as runs per row. Runs may be added in any order and
// may overlap; spans() gives them sorted by row and column, merged and disjoint.
class Coverage {
 public:
  explicit Coverage(const Rect& area);

  const Rect& area() const { return area_; }
  // The smallest rectangle holding every pixel ever set (clearing pixels does not shrink it).
  const Rect& bounds() const { return bounds_; }

  bool covers(int x, int y) const;
  // Pixels outside the area are ignored.
  void set(int64_t x, int64_t y) { setSpan(y, Span{x, x + 1}); }
  void clear(int x, int y);
  void setSpan(int64_t y, Span span);
  // A run already inside the area: left < right, both within it, y one of its rows.
  void addRun(int y, int left, int right);

  std::span<const RowSpan> spans() const;
  // Replaces the runs by `runs`, which must be sorted, merged and inside the area.
  void replaceSpans(std::vector<RowSpan> runs);

 private:
  void normalise() const;

  Rect area_;
  Rect bounds_;
  mutable std::vector<RowSpan> spans_;
  mutable bool normalised_ = true;
};

// A filled shape described row by row.
class Shape {
 public:
  virtual ~Shape() = default;
  virtual Span row(int64_t y) const = 0;
  // Rows first to end - 1 appended to `rows`, each the same as row(y); a shape may find them
  // faster together than one by one.
  virtual void appendRows(int64_t first, int64_t end, std::vector<Span>& rows) const;
};

class RectShape : public Shape {
 public:
  explicit RectShape(const Box& box) : box_(box) {}
  Span row(int64_t y) const override;

 private:
  Box box_;
};

// The ellipse inscribed in the box: a pixel belongs to it when its centre lies inside the ellipse
// whose axes are the box's width and height.
class EllipseShape : public Shape {
 public:
  explicit EllipseShape(const Box& box) : box_(box) {}
  Span row(int64_t y) const override;
  void appendRows(int64_t first, int64_t end, std::vector<Span>& rows) const override;

 private:
  // The span of row y whose widest doubled offset from the centre, before the rules for thin
  // ellipses and the parity of the width, is m.
  Span spanOfWidest(int64_t y, int64_t m) const;

  Box box_;
};

// A rectangle whose corners are quarters of a corner-width by corner-height ellipse.
class RoundRectShape : public Shape {
 public:
  RoundRectShape(const Box& box, int64_t cornerWidth, int64_t cornerHeight);
  Span row(int64_t y) const override;

 private:
  Box box_;
  int64_t cornerWidth_;
  int64_t cornerHeight_;
};

// The rows first to end - 1 of a shape, each computed once: outlines look at every row three
// times. Rows outside the range are asked of the shape itself.
class ShapeRows : public Shape {
 public:
  ShapeRows(const Shape& shape, int64_t first, int64_t end);
  Span row(int64_t y) const override;

 private:
  const Shape& shape_;
  int64_t first_;
  std::vector<Span> rows_;
};

void fillShape(Coverage& coverage, const Shape& shape);
// The 1-pixel outline of row y of the shape (below): the run at its left end and the run at its
// right end; the pixels between them are the inside.
struct OutlineRuns {
  Span left;
  Span right;
};
OutlineRuns outlineRuns(const Shape& shape, int64_t y);
// The 1-pixel boundary of the shape: in each row the end pixels, widened just enough to join the
// rows above and below, so that the outline is 8-connected and no thicker than needed.
void outlineShape(Coverage& coverage, const Shape& shape);
// The outline of the shape in `box` in a dash pattern.
void dashedOutline(Coverage& coverage, const Shape& shape, const Box& box, PenDash dash);
// The pixels of `outer` that are not in `inner`: a wide pen drawn inside the shape's frame.
void bandShape(Coverage& coverage, const Shape& outer, const Shape& inner);

// Whether pixel `step` of a stroke is drawn in the dash pattern.
bool dashCovers(PenDash dash, int64_t step);

// A 1-pixel line from `from` to `to`; `phase` counts the steps of the stroke so far and carries a
// dash pattern on across the segments of a polyline. The last pixel is left out unless asked for.
void strokeLine(Coverage& coverage, Point from, Point to, PenDash dash, int64_t& phase, bool withLast = false);
// A line `width` pixels wide with round ends.
void strokeWideLine(Coverage& coverage, Point from, Point to, int width);

struct PointF {
  double x = 0;
  double y = 0;
};

// Fills the polygon with the alternate (even-odd) rule. A pixel is inside when its point is: the
// polygon's left and top edges are inside, its right and bottom edges outside, the same rule as
// rectangles.
void fillPolygon(Coverage& coverage, std::span<const PointF> points);
// The same pixels as runs inside `area`, row by row from the top, each row's runs from the left.
using PolygonRun = std::function<void(int y, int left, int right)>;
void forEachPolygonRun(const Rect& area, std::span<const PointF> points, const PolygonRun& run);

// Keeps the pixels that lie counter-clockwise from the radial from `centre` through `start` to the
// radial through `end` and clears the others; equal radials keep everything. The radials are
// the lines a pie draws, so that its fill meets them without a gap.
void keepSector(Coverage& coverage, Point centre, Point start, Point end);
// Whether the pixel (x, y) is kept by keepSector() with these radials.
bool sectorKeeps(Point centre, Point start, Point end, int x, int y);
// Where the radial through `towards` meets the ellipse's 1-pixel outline.
Point ellipsePointTowards(const Box& box, Point towards);
Point ellipseCentre(const Box& box);

// The colour a pixel gets when `colour` is drawn over `destination` in the drawing mode.
Colour applyDrawingMode(DrawingMode mode, Colour colour, Colour destination);
DrawingMode drawingModeOf(int32_t mode);
// Whether a brush with hatch pattern 3 to 8 paints the pixel; the hatch is aligned to the surface
// origin, every eighth line.
bool hatchCovers(int hatch, int x, int y);

// Draws every pixel of `coverage` (except those in `except`) in `colour`, with the hatch when it is
// not 0. The coverage's area must lie on the surface.
void paintCoverage(Surface& surface, const Coverage& coverage, Colour colour, DrawingMode mode, int hatch = 0,
                   const Coverage* except = nullptr);

// Paints every pixel of the rectangle inside `area` (which must lie on the surface) in one colour by
// the drawing mode. Returns the rectangle of the pixels painted.
Rect paintFilledRect(Surface& surface, const Rect& area, const Rect& rect, Colour colour, DrawingMode mode);

// Paints a rectangle straight onto the surface: its 1-pixel frame with `pen` and the inside with
// `brush` (the whole of it when there is no pen), either of them none for hollow; the pixels
// inside `area` only, which must lie on the surface. Returns the rectangle of the pixels painted.
Rect paintFramedRect(Surface& surface, const Rect& area, const Rect& rect, const Pen* pen, const Brush* brush,
                     DrawingMode mode);

// Paints a shape straight onto the surface, a row at a time: its 1-pixel outline (as
// outlineShape() finds it) with `pen` and the inside with `brush` (the whole of it when there is no
// pen), either of them none for hollow; the pixels inside `area` only, which must lie on the
// surface. Returns the rectangle of the pixels painted.
Rect paintOutlinedShape(Surface& surface, const Rect& area, const Shape& shape, const Pen* pen, const Brush* brush,
                        DrawingMode mode);

// Paints the pixels of a 1-pixel line straight onto the surface: a line never covers a pixel
// twice. `area` must lie on the surface. Returns the rectangle of the pixels painted.
Rect paintLine(Surface& surface, const Rect& area, Point from, Point to, PenDash dash, Colour colour, DrawingMode mode);

// Whether the mode gives a pixel a colour that does not depend on the pixel, so that painting it
// twice in one colour is painting it once.
bool replacesPixels(DrawingMode mode);

// Paints a polygon straight onto the surface, in a mode that replaces pixels: its inside by the
// alternate rule (fillPolygon()) with `brush`, then the 1-pixel solid outline along `path` with
// `pen` (each segment without its last pixel, as strokeLine() draws it), either of them none for
// hollow; the pixels inside `area` only, which must lie on the surface. Where the outline crosses
// itself or the inside, the second colour a pixel gets is the one it would get alone. Returns the
// rectangle of the pixels painted.
Rect paintPolygon(Surface& surface, const Rect& area, std::span<const PointF> corners, std::span<const Point> path,
                  const Pen* pen, const Brush* brush, DrawingMode mode);

}  // namespace korvel

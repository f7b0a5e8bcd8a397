// The pixels a text's glyphs cover, found once by letting the painter draw the text on a scratch
// image. The fonts are drawn without antialiasing, so the painter gives each pixel either the
// pen's colour or leaves it as it was, whatever was under it; and text drawn at whole pixels
// covers the same pixels wherever it is, moved. So the covered pixels, kept, paint the text again
// anywhere, in any colour, with the painter's own pixels, at a fraction of its cost. Included by
// the toolkit's text files only.
#pragma once

#include <QFont>
#include <QStaticText>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "toolkit/draw_state.h"
#include "toolkit/surface.h"

namespace korvel {

struct TextInk {
  Rect box;                      // the covered pixels' bounds, from the text's place (below)
  std::vector<uint8_t> covered;  // a byte a pixel of the box, row by row: 1 where covered
};

// How the painter draws a text: from its kept layout at the top left of its cell, or laid out
// afresh at the start of its baseline (`ascent` above it).
struct TextDrawing {
  const QFont* font = nullptr;
  const QStaticText* layout = nullptr;  // none: laid out afresh
  const QString* text = nullptr;
  int32_t width = 0;  // the cell's
  int32_t height = 0;
  int32_t ascent = 0;
};

// The pixels the text covers, placed relative to the top left of its cell; none when the painter
// drew it in more than the pen's colour or further out than a text can reach, or when the text is
// too long to be worth keeping, and the painter must draw it itself.
std::optional<TextInk> inkOf(const TextDrawing& drawing);

// Paints the covered pixels in `colour`, the cell's top left at `at`, inside `area` (on the
// surface). Returns the rectangle of the pixels painted.
Rect paintInk(Surface& surface, const Rect& area, const TextInk& ink, Point at, Colour colour);

}  // namespace korvel

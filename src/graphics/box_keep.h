// Box keep: a rectangle of a window copied into an image string, in the pixel format of the
// display's colour class, so that box show can put it back and the image-file built-ins can write
// it as a file.
#pragma once

#include <cstdint>
#include <vector>

#include "toolkit/draw_tools.h"
#include "values/string_value.h"

namespace korvel {

struct ToolkitObject;

// The pixel format of a kept box: bits per pixel and the entries of its colour table.
struct BoxFormat {
  uint16_t bitsPerPixel = 32;
  uint32_t colours = 0;
  bool operator==(const BoxFormat&) const = default;
};

// From the display's colour class (toolkit attribute 10): class 0 1 bit and 2 colours, classes 1
// and 2 4 bits and 16 colours, 3 and 4 8 bits and 256 colours, class 5 the device's own depth and
// no colour table (`deviceBitsPerPixel`, which must be 16, 24 or 32). Any other class is taken as
// a 256-colour one, as the ColourTable takes it.
BoxFormat boxFormatFor(intptr_t colourClass, int32_t deviceBitsPerPixel);

// The format box keep uses on this display. Our surfaces hold 32-bit RGB, so on a true-colour
// display boxes are kept with 32 bits per pixel.
BoxFormat displayBoxFormat();

// The colour table a kept box of that format gets: the first entries of the system palette, as
// many as the table has and the ColourTable's highest colour number + 1 allows; the rest black.
std::vector<Colour> boxTableColours(const BoxFormat& format);

// The image record of the rectangle x1..x2 by y1..y2, corners included, read from `source` (a
// drawable toolkit object) whatever its clip: width x2 + 1 - x1, height y2 + 1 - y1, rows stored
// bottom-up, the colour table and the pixels in `format`, indexed pixels taking the nearest colour
// of the table. Pixels of the rectangle off the surface are black, or index 0. The record is
// 64 + table + pixel bytes long, with nothing after the pixels. A rectangle of no width or height
// gives no bytes at all (no image); one whose record would pass kMostImageBytes raises 5000.
std::vector<uint8_t> keepBox(ToolkitObject* source, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                             const BoxFormat& format);

// Built-in 58 on the current window: reads its backing pixmap when it keeps one, else the window,
// and stores the record in the string of `result` (the empty string for no image).
void keepBoxOfCurrentWindow(int32_t x1, int32_t y1, int32_t x2, int32_t y2, StringSlot* result);

}  // namespace korvel

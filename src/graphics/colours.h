// The colours of the drawing built-ins: the colour mode and the ColourTable it loads, single
// entries of the tables, the current window's drawing colours, and the colour number that best
// names a pixel read back.
#pragma once

#include <cstdint>

#include "base/errors.h"
#include "graphics/window_table.h"
#include "toolkit/draw_tools.h"

namespace korvel {

namespace err {
// The library checks colour numbers before it calls the drawing built-ins; a number that still
// reaches them names no entry of either table and is refused with the run-time's colour error
// rather than read or written outside the tables.
inline constexpr ErrorCode kBadColourNumber = -11251;
inline constexpr ErrorCode kEmptyRectangle = -11271;  // "RECTANGLE minimum = maximum."
}  // namespace err

// Surfaces hold 32-bit RGB whatever the screen shows, so every device the drawing reads back has
// this depth.
inline constexpr int32_t kSurfaceDepth = 32;

// 0 to the highest colour number, and -1 to -15 for the fixed colours.
bool isColourNumber(int32_t number);

// The toolkit colour of a colour number; any other number raises kBadColourNumber.
Colour checkedColour(int32_t number);

struct Rgb {
  int32_t red = 0;
  int32_t green = 0;
  int32_t blue = 0;
  bool operator==(const Rgb&) const = default;
};
Rgb componentsOf(Colour colour);

// 1 at start. Modes 2 to 5 load the ColourTable from one of the toolkit's palettes (showing
// "Oops!" and keeping the table when there is none), any other mode reloads the 16 default
// colours. Windows keep the tools they have.
int32_t colourMode();
void setColourMode(int32_t mode);

// The colour-table entry built-in: fixed colour |index| (which must be 0 to 15), and the colour of
// a colour number; both raise kBadColourNumber for a number no table has.
Rgb fixedColourComponents(int32_t index);
Rgb colourNumberComponents(int32_t number);

// Gives colour number `number` the colour (red, green, blue), each masked to 8 bits, for the
// current window: matched to the device when the window asks for nearest colours; windows whose
// pen or brush use the number get them again, and the current window's background follows when it
// is that number.
void setColourNumber(int32_t number, Rgb rgb);

// Set drawing colour: the background colour number of the window (nothing is redrawn), or its
// foreground colour number, which the pen, the brush and the foreground colour all take.
void setBackgroundColourNumber(WindowRecord& record, int32_t number);
void setForegroundColourNumber(WindowRecord& record, int32_t number);

// The first colour number from 0 to the highest whose entry shows `colour` on a device of `depth`
// bits per pixel: exactly on palette and true-colour devices, within 4 of each component on 15-
// and 16-bit ones (which drop the low bits). -1 when none does.
int32_t nearestColourNumber(Colour colour, int32_t depth);

}  // namespace korvel

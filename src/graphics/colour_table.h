// The colours shared by all output windows. A colour number n >= 0 selects entry n of the
// ColourTable, a colour number n < 0 entry |n| of the fixed colour table. Toolkit colours are
// 0x00RRGGBB; a colour matched to the device carries the tag colour number + 16 in bits 24 to 31,
// which the toolkit ignores.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace korvel {

using ColourTable = std::vector<uint32_t>;
using SixteenColours = std::array<uint32_t, 16>;

inline constexpr size_t kMinimumColourTableSize = 16;

uint32_t toolkitColour(int red, int green, int blue);
uint32_t tagColour(uint32_t colour, int32_t tag);

// The start values: entry 0 of the fixed table is never reached, so -1 is black and -2 white.
const SixteenColours& initialFixedColours();
const SixteenColours& initialDefaultColours();
const SixteenColours& twoColourDefaults();

// From the display's colour class (toolkit attribute 10) and the size of the toolkit's default
// palette.
int32_t highestColourNumberFor(intptr_t colourClass, int32_t paletteEntries);

// max(highest + 1, 16) entries: the 16 defaults, or the two-colour defaults when the display has
// at most two colours; then [highest] black and [highest - 1] white, untagged.
ColourTable buildColourTable(int32_t highest, const SixteenColours& defaults);

// The shared tables: the default window makes them and the drawing built-ins
// change them.
ColourTable& colourTable();
SixteenColours& fixedColours();
SixteenColours& defaultColours();
int32_t highestColourNumber();
void setHighestColourNumber(int32_t highest);

// The toolkit colour of a colour number; numbers outside both tables give black.
uint32_t colourOfNumber(int32_t colourNumber);

// The nearest colour the window's device can show. Surfaces hold 32-bit RGB, so every colour is
// shown as it is.
uint32_t nearestDeviceColour(uint32_t colour);

}  // namespace korvel

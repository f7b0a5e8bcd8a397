/*
 * Holds the colour tables that the windows share and turns a colour number into a packed
 * 0x00RRGGBB value. A table is built from the highest colour number and a set of sixteen defaults;
 * lookups then go by sign, negative numbers to the fixed colours and the others to the shared
 * table. The shared table starts empty, so until it is filled a number from 0 up reads as black.
 */
#include "graphics/colour_table.h"

#include <algorithm>

namespace korvel {

namespace {

// Components must already be 0 to 255: nothing is masked here, so a larger one would spill into
// its neighbour's bits.
constexpr uint32_t rgb(int red, int green, int blue) {
  return (static_cast<uint32_t>(red) << 16) | (static_cast<uint32_t>(green) << 8) | static_cast<uint32_t>(blue);
}

constexpr uint32_t kBlackColour = rgb(0, 0, 0);
constexpr uint32_t kWhiteColour = rgb(255, 255, 255);

ColourTable sharedTable;
int32_t highest = 15;

}  // namespace

uint32_t toolkitColour(int red, int green, int blue) { return rgb(red, green, blue); }

uint32_t tagColour(uint32_t colour, int32_t tag) { return (colour & 0x00FFFFFF) | (static_cast<uint32_t>(tag) << 24); }

const SixteenColours& initialFixedColours() {
  static constexpr SixteenColours colours = {
      kBlackColour,     kBlackColour,     kWhiteColour,     rgb(170, 0, 0),   rgb(0, 170, 0), rgb(0, 0, 170),
      rgb(0, 170, 170), rgb(170, 0, 170), rgb(255, 255, 0), rgb(170, 170, 0), kBlackColour,   kBlackColour,
      kBlackColour,     kBlackColour,     kBlackColour,     kBlackColour,
  };
  return colours;
}

const SixteenColours& initialDefaultColours() {
  static constexpr SixteenColours colours = {
      rgb(0, 0, 0),     rgb(0, 0, 170),     rgb(0, 170, 0),   rgb(0, 170, 170),   rgb(170, 0, 0), rgb(170, 0, 170),
      rgb(170, 170, 0), rgb(170, 170, 170), rgb(85, 85, 85),  rgb(0, 0, 255),     rgb(0, 255, 0), rgb(0, 255, 255),
      rgb(255, 0, 0),   rgb(255, 0, 255),   rgb(255, 255, 0), rgb(255, 255, 255),
  };
  return colours;
}

const SixteenColours& twoColourDefaults() {
  static constexpr SixteenColours colours = {kWhiteColour};  // then black throughout
  return colours;
}

int32_t highestColourNumberFor(intptr_t colourClass, int32_t paletteEntries) {
  switch (colourClass) {
    case 0: return 1;
    case 1:
    case 2: return 15;
    case 3:
    case 4: return 255;
    case 5: return paletteEntries - 1 > 0 ? paletteEntries - 1 : 256;
    default: return 255;
  }
}

ColourTable buildColourTable(int32_t highestNumber, const SixteenColours& defaults) {
  size_t size = std::max(static_cast<size_t>(highestNumber) + 1, kMinimumColourTableSize);
  ColourTable table(size, kBlackColour);
  const SixteenColours& first = highestNumber > 1 ? defaults : twoColourDefaults();
  std::copy(first.begin(), first.end(), table.begin());
  // These two writes come after the copy because they can replace defaults: with highest 15, entry
  // 15 turns from white to black and entry 14 from yellow to white. The highest number must be at
  // least 1, or the second index would wrap below 0.
  table[static_cast<size_t>(highestNumber)] = kBlackColour;
  table[static_cast<size_t>(highestNumber - 1)] = kWhiteColour;
  return table;
}

ColourTable& colourTable() { return sharedTable; }

SixteenColours& fixedColours() {
  static SixteenColours colours = initialFixedColours();
  return colours;
}

SixteenColours& defaultColours() {
  static SixteenColours colours = initialDefaultColours();
  return colours;
}

int32_t highestColourNumber() { return highest; }
void setHighestColourNumber(int32_t number) { highest = number; }

uint32_t colourOfNumber(int32_t colourNumber) {
  if (colourNumber < 0) {
    // Widening to 64 bits before negating keeps the lowest int32_t from overflowing: it becomes
    // 2147483648, lies past the table and gives black, while -3 gives entry 3.
    size_t entry = static_cast<size_t>(-static_cast<int64_t>(colourNumber));
    return entry < fixedColours().size() ? fixedColours()[entry] : kBlackColour;
  }
  size_t entry = static_cast<size_t>(colourNumber);
  return entry < sharedTable.size() ? sharedTable[entry] : kBlackColour;
}

uint32_t nearestDeviceColour(uint32_t colour) { return colour & 0x00FFFFFF; }

}  // namespace korvel

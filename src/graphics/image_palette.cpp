/*
 * Collects the colours of an image record and hands them to a toolkit palette. Depths up to 8 bits
 * take the table entries as they stand, repeats included, while deeper images are scanned until
 * enough distinct colours have turned up. Both paths read through one RecordPixels, so the layout
 * passed in must belong to the record.
 */
#include "graphics/image_palette.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "graphics/image_pixels.h"

namespace korvel {

namespace {
constexpr int32_t kStartupSystemPalette = 5;

std::vector<Colour> tableColours(const RecordPixels& pixels, const ImageHeader& header, const PixelLayout& layout) {
  // A 4-bit image with coloursUsed 0 names 1 << 4 = 16 colours; if its table holds 10 entries, the
  // minimum is 10 and tableColour stays inside the table.
  const uint64_t named = header.info.coloursUsed != 0 ? header.info.coloursUsed : uint64_t{1} << layout.bitsPerPixel;
  const uint32_t count = static_cast<uint32_t>(std::min<uint64_t>(named, layout.tableColours));
  std::vector<Colour> colours;
  for (uint32_t i = 0; i < count; i++) colours.push_back(pixels.tableColour(i));
  return colours;
}

// The distinct colours of the pixels in the order they are first met, row by row from the top.
std::vector<Colour> pixelColours(const RecordPixels& pixels) {
  std::vector<Colour> colours;
  std::unordered_set<Colour> seen;
  for (int32_t y = 0; y < pixels.height(); y++) {
    for (int32_t x = 0; x < pixels.width(); x++) {
      const Colour c = pixels.at(x, y);
      if (!seen.insert(c).second) continue;
      colours.push_back(c);
      if (colours.size() == kMostPixelColours) return colours;
    }
  }
  return colours;
}
}  // namespace

PalettePtr makeImagePalette(const ImageRecord& record, const PixelLayout& layout) {
  const RecordPixels pixels(record.bytes(), layout);
  const std::vector<Colour> colours =
      layout.bitsPerPixel <= 8 ? tableColours(pixels, record.header(), layout) : pixelColours(pixels);
  PalettePtr palette(xp_palet_create(kStartupSystemPalette));
  if (!colours.empty()) xp_palet_set_colors(palette.get(), colours.data(), static_cast<int32_t>(colours.size()));
  return palette;
}

}  // namespace korvel

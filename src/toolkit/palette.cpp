/*
 * Creates, reads, extends and frees colour tables, and attaches them to drawables. A palette
 * starts as a copy of one of four tables and belongs to the caller until xp_palet_destroy. It can
 * only grow afterwards, since colours are appended and not replaced. A drawable receives its own
 * snapshot, so it doesn't depend on the palette staying alive.
 */
#include "toolkit/palette.h"

#include <algorithm>
#include <memory>

#include "toolkit/draw_access.h"

namespace korvel {

namespace {
// Packs to 0xRRGGBB: rgb(255, 100, 2) is 0xFF6402. The parts are not masked, so each must be at
// most 255.
constexpr Colour rgb(uint32_t red, uint32_t green, uint32_t blue) { return red << 16 | green << 8 | blue; }

constexpr size_t kTableSize = 256;

// The toolkit's 16 colours, then a 6 × 6 × 6 colour cube and 24 greys between black and white.
std::vector<Colour> standard256() {
  std::vector<Colour> table = standardColours();
  for (uint32_t r = 0; r < 6; r++) {
    for (uint32_t g = 0; g < 6; g++) {
      // Steps of 51 reach exactly 255 at 5. The colour for r, g, b lands at 16 + 36r + 6g + b: 1,
      // 2, 3 is entry 67, rgb(51, 102, 153).
      for (uint32_t b = 0; b < 6; b++) table.push_back(rgb(r * 51, g * 51, b * 51));
    }
  }
  // 16 + 216 entries are in place, so i runs from 1 to 24 and the greys from 10 to 240.
  for (uint32_t i = 1; table.size() < kTableSize; i++) table.push_back(rgb(i * 10, i * 10, i * 10));
  return table;
}

std::vector<Colour> alternate256() {
  std::vector<Colour> table;
  for (uint32_t i = 0; i < kTableSize; i++) {
    // The index is split into bits 7-5 for red, 4-2 for green and 1-0 for blue, each scaled to
    // 0-255 with the fraction dropped. Index 100 has parts 3, 1 and 0, giving rgb(109, 36, 0).
    table.push_back(rgb((i >> 5) * 255 / 7, ((i >> 2) & 7) * 255 / 7, (i & 3) * 255 / 3));
  }
  return table;
}

// The display is a true-colour one, which reports no palette: the system palette is the 20 static
// colours of the classic palette display, the rest of its 256 entries black.
std::vector<Colour> systemPalette() {
  std::vector<Colour> table = {
      rgb(0, 0, 0),       rgb(128, 0, 0),     rgb(0, 128, 0),     rgb(128, 128, 0),   rgb(0, 0, 128),
      rgb(128, 0, 128),   rgb(0, 128, 128),   rgb(192, 192, 192), rgb(192, 220, 192), rgb(166, 202, 240),
      rgb(255, 251, 240), rgb(160, 160, 164), rgb(128, 128, 128), rgb(255, 0, 0),     rgb(0, 255, 0),
      rgb(255, 255, 0),   rgb(0, 0, 255),     rgb(255, 0, 255),   rgb(0, 255, 255),   rgb(255, 255, 255),
  };
  table.resize(kTableSize, rgb(0, 0, 0));
  return table;
}

bool checkPalette(const ToolkitPalette* palette, const void* colours, int32_t count, const char* operation) {
  // The colour pointer must be non-null even when the count is 0.
  if (palette != nullptr && colours != nullptr && count >= 0) return true;
  reportToolkitError(operation, "palet", ToolkitErrorCode::invalidParameter);
  return false;
}
}  // namespace

const std::vector<Colour>& standardColours() {
  // Built once, on the first call, and shared from then on; the palettes take copies of it.
  static const std::vector<Colour> colours = {
      rgb(255, 255, 255), rgb(0, 0, 0),    rgb(187, 187, 187), rgb(119, 119, 119), rgb(51, 51, 51), rgb(251, 242, 5),
      rgb(255, 100, 2),   rgb(220, 8, 6),  rgb(241, 8, 132),   rgb(70, 0, 164),    rgb(0, 0, 211),  rgb(2, 170, 234),
      rgb(31, 182, 20),   rgb(0, 100, 17), rgb(85, 44, 5),     rgb(144, 112, 57),
  };
  return colours;
}

ToolkitPalette* xp_palet_create(int32_t kind) {
  auto palette = std::make_unique<ToolkitPalette>();
  // Any number may be cast here, as the enumeration has a fixed underlying type; unknown kinds
  // land in the default case.
  switch (static_cast<PaletteKind>(kind)) {
    case PaletteKind::standard256: palette->colours = standard256(); break;
    case PaletteKind::standard16: palette->colours = standardColours(); break;
    case PaletteKind::alternate256: palette->colours = alternate256(); break;
    case PaletteKind::system:
    default: palette->colours = systemPalette(); break;
  }
  return palette.release();
}

void xp_palet_destroy(ToolkitPalette* palette) {
  if (palette == nullptr) return reportToolkitError("xp_palet_destroy", "palet", ToolkitErrorCode::invalidParameter);
  delete palette;
}

int32_t xp_palet_get_colors(const ToolkitPalette* palette, Colour* colours, int32_t count) {
  if (!checkPalette(palette, colours, count, "xp_palet_get_colors")) return 0;
  // A larger count is no error: asking 300 of a 256-entry palette copies 256 and leaves the rest
  // of the buffer untouched.
  const size_t read = std::min(palette->colours.size(), static_cast<size_t>(count));
  std::copy_n(palette->colours.begin(), read, colours);
  return static_cast<int32_t>(read);
}

int32_t xp_palet_set_colors(ToolkitPalette* palette, const Colour* colours, int32_t count) {
  if (!checkPalette(palette, colours, count, "xp_palet_set_colors")) return 0;
  int32_t appended = 0;
  for (int32_t i = 0; i < count; i++) {
    // The top byte is dropped before the comparison, so 0x01FFFFFF counts as white.
    const Colour colour = colours[i] & 0xFFFFFF;
    // The search includes colours appended earlier in this call, so a colour repeated in the input
    // is added once. There is no upper limit on entries; the palette may pass 256.
    if (std::find(palette->colours.begin(), palette->colours.end(), colour) != palette->colours.end()) continue;
    palette->colours.push_back(colour);
    appended++;
  }
  return appended;
}

void xp_vobj_set_palet(ToolkitObject* object, const ToolkitPalette* palette) {
  Drawable* drawable = drawableFor(object, "xp_vobj_set_palet", "vobj");
  if (drawable == nullptr) return;
  if (palette == nullptr) return reportInvalidParameter("xp_vobj_set_palet", "vobj");
  // The colours are copied into a new shared table, so later changes to the palette don't reach
  // the drawable until it is set again.
  drawable->editDrawState().palette = std::make_shared<const std::vector<Colour>>(palette->colours);
}

}  // namespace korvel
